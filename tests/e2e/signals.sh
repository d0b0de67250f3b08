#!/usr/bin/env bash
# The terminal is given back when the program is ended from outside, and without a terminal it
# says so and exits 1.
. "$(dirname "$0")/lib.sh"

for sig in TERM HUP INT; do
  rm -f "$WORK/status" "$WORK/stty.after" "$WORK/stty.before"
  tmx kill-server 2>/dev/null || true
  start_wrapped
  wait_for "Vardenholm"
  wrapper=$(pane_flag pane_pid)
  pid=$(pgrep -P "$wrapper" -x "$(basename "$BIN")") || fail "program not found"
  kill -"$sig" "$pid"
  wait_file "$WORK/status"
  check_restored
done

out=$(setsid -w "$BIN" </dev/null 2>&1 >/dev/null) && fail "ran without a terminal"
[ -n "$out" ] || fail "no message without a terminal"
echo "signals: ok"
