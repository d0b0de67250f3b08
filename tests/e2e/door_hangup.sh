#!/usr/bin/env bash
# A caller who hangs up ends the door at once: on SIGHUP in the middle of the form, and on
# SIGHUP in the middle of a save (by strace, as the save enters its rename, which it makes fail),
# the program ends by the signal with the pty's modes given back, nothing saved, no temporary
# file and no session folder left in the incoming folder.
. "$(dirname "$0")/lib.sh"

inc="$WORK/incoming"
mkdir -p "$inc"
write_door_sys "$CTL/DOOR.SYS" 30
touch "$CTL/before"
door="\"$BIN\" --door \"$CTL/DOOR.SYS\" --charset utf-8 --save-dir \"$inc\" 2>\"$CTL/log\""

nothing_left() {
  [ -z "$(ls -A "$inc")" ] || fail "$1: left in the incoming folder: $(find "$inc")"
}

start "$door"
pass_notices
wait_for "Your Name: John Smith"
keys Down; keys -l "42"
wait_for "Your Age: 42"
kill -HUP "$(program_pid)"
[ "$(wait_exit)" = "signal 1" ] || fail "not ended by the hang-up: $(cat "$EXITED")"
check_restored
nothing_left "a hang-up at the form"

command -v strace >/dev/null || skip "no strace"
new_server
start "env ASAN_OPTIONS=detect_leaks=0 strace -f -qq -o /dev/null -e trace=rename,renameat,renameat2 -e inject=rename,renameat,renameat2:error=EINTR:signal=SIGHUP $door"
pass_notices
wait_for "Your Name: John Smith"
answer_save y
[ "$(wait_exit)" = "signal 1" ] || fail "not ended by the hang-up in the save: $(cat "$EXITED")"
check_restored
nothing_left "a hang-up in the save"
echo "door_hangup: ok"
