#!/usr/bin/env bash
# The terminal is given back when the program is ended from outside, and without a terminal it
# says so and exits 1.
. "$(dirname "$0")/lib.sh"

for sig in TERM HUP INT; do
  new_server
  start_wrapped
  wait_for "Vardenholm"
  pid=$(program_pid)
  kill -"$sig" "$pid"
  status=$(wait_exit)
  [ "$status" = "signal $(kill -l "$sig")" ] || fail "SIG$sig: the program ended with $status, not by the signal"
  check_restored
done

out=$(setsid -w "$BIN" </dev/null 2>&1 >/dev/null) && fail "ran without a terminal"
[ -n "$out" ] || fail "no message without a terminal"
echo "signals: ok"
