#!/usr/bin/env bash
# The program killed in the middle of a save (held inside its rename by strace): the old file is
# whole, and the next save replaces it and leaves no temporary file behind.
. "$(dirname "$0")/lib.sh"

command -v strace >/dev/null || skip "no strace"
old='the old application\r\n'
printf "$old" >"$WORK/JOHN1993.APP"

fill_and_save() {
  pass_notices
  wait_for "Tarvex Node Application Form"
  type_john
  answer_save y
  answer_replace y
}

# Every rename is held for a minute before it runs.
start "strace -f -qq -o /dev/null -e trace=rename,renameat,renameat2 -e inject=rename,renameat,renameat2:delay_enter=60000000 $BIN"
fill_and_save
for i in $(seq 1 200); do
  compgen -G "$WORK/.nodeapp-save-*" >/dev/null && break
  sleep 0.05
done
compgen -G "$WORK/.nodeapp-save-*" >/dev/null || fail "the save did not start"
sleep 0.3  # written and flushed, waiting in the rename
pid=$(program_pid)
tracer=$(ps -o ppid= -p "$pid" | tr -d ' ')
kill -KILL "$pid"
# strace holds the dying program until its own delay is over: it goes too. The program is past
# its rename's entry by then, on its way out, so the rename never runs.
sleep 0.2
kill -KILL "$tracer" 2>/dev/null || true  # it may have gone with the program already
gone() { [ ! -d "/proc/$pid" ] || [ "$(ps -o stat= -p "$pid" | cut -c1)" = Z ]; }
for i in $(seq 1 200); do
  gone && break
  sleep 0.05
done
gone || fail "the killed program is still there: $(ps -o stat=,wchan= -p "$pid")"
cmp -s <(printf "$old") "$WORK/JOHN1993.APP" || fail "the old file was changed by the killed save"
compgen -G "$WORK/.nodeapp-save-*" >/dev/null || fail "no temporary file: the kill came too late to test anything"

new_server
start_wrapped
save_john_over_old_and_quit
[ "$(sed -n 2p "$WORK/JOHN1993.APP" | tr -d '\r')" = "JOHN SMITH" ] || fail "the second save did not replace the file"
[ "$(ls -A "$WORK")" = "JOHN1993.APP" ] || fail "left in the folder: $(ls -A "$WORK")"
echo "kill_during_save: ok"
