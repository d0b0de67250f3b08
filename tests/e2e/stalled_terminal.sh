#!/usr/bin/env bash
# A terminal that stops reading (the tmux server frozen, as a frozen SSH session would be) while
# the program has frames to send: SIGTERM still ends it (its last write gives up after a moment;
# how long it took is printed, not judged, as a loaded machine stretches it), with the tty modes of
# before. The screen itself cannot be given back: the terminal takes no more bytes.
. "$(dirname "$0")/lib.sh"

start_wrapped
pass_notices
wait_for "Tarvex Node Application Form"
pid=$(program_pid)
server=$(tmx display -p '#{pid}')

kill -STOP "$server"
on_exit 'kill -CONT "$server" 2>/dev/null' 
# Each resize makes the program draw the whole screen again, until the terminal is full.
for i in $(seq 1 60); do
  kill -WINCH "$pid"
  sleep 0.02
done
state="$(ps -o wchan= -p "$pid") $(cut -d" " -f1-4 /proc/$pid/syscall)"

start_ns=$(date +%s%N)
kill -TERM "$pid"
ended=""
for i in $(seq 1 2000); do
  if [ ! -d "/proc/$pid" ] || [ "$(ps -o stat= -p "$pid" | cut -c1)" = Z ]; then
    ended=$(( ($(date +%s%N) - start_ns) / 1000000 ))
    break
  fi
  sleep 0.01
done
kill -CONT "$server"
[ -n "$ended" ] || fail "SIGTERM did not end the program (it was in $state)"
echo "stalled_terminal: ended ${ended} ms after SIGTERM (was in $state)"
wait_file "$STTY_AFTER"
cmp -s "$STTY_BEFORE" "$STTY_AFTER" || fail "terminal modes not restored"
echo "stalled_terminal: ok"
