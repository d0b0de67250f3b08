#!/usr/bin/env bash
# The door on a pty, as most BBSes run it: the caller's name, location and phone from DOOR.SYS
# fill the form's fields; Ctrl F5 lists none of the other callers' applications in the incoming
# folder; the save lands in a folder of the session's own beside another caller's JOHN0147.APP,
# which stays as it was; the end is status 0, the modes given back, and the file named on
# standard error (a log here), not on the caller's screen.
. "$(dirname "$0")/lib.sh"

inc="$WORK/incoming"
other="$inc/20260101-000000-node1-AAAAAA"
mkdir -p "$other"
printf 'another caller\r\n' >"$inc/JOHN0147.APP"
printf 'another caller\r\n' >"$other/JOHN0147.APP"
write_door_sys "$CTL/DOOR.SYS" 30
touch "$CTL/before"

start "\"$BIN\" --door \"$CTL/DOOR.SYS\" --charset utf-8 --save-dir \"$inc\" --node 3 2>\"$CTL/log\""
pass_notices
wait_for "Tarvex Node Application Form"
wait_for "Your Name: John Smith" "the caller's name is not in the form"
wait_for "Address: Halifax, NS" "the caller's location is not in the form"
wait_for "Voice Phone Number:  -902-555-0147" "the caller's phone is not in the form"
# No application of this session yet: the other callers' are not listed.
keys C-F5
wait_for "No match found!"
keys Enter
wait_for_gone "No match found!"
keys Down; keys -l "42"
answer_save y
wait_for "QUIT Application:"
screen_text | grep -q "REPLACE File:" && fail "asked to replace another caller's file"
quit_yes_and_check

folders=$(session_folders "$inc")
[ "$(echo "$folders" | wc -l)" = 1 ] && [ -n "$folders" ] || fail "not one session folder: '$folders'"
case "$folders" in */20*-node3-*) ;; *) fail "the session folder is not named by date and node: $folders" ;; esac
saved="$folders/JOHN0147.APP"
[ "$(sed -n 2p "$saved" | tr -d '\r')" = "John Smith" ] || fail "the caller's file does not hold his name"
[ "$(sed -n 4p "$saved" | tr -d '\r')" = "42" ] || fail "the caller's file does not hold his age"
for f in "$inc/JOHN0147.APP" "$other/JOHN0147.APP"; do
  [ "$(cat "$f")" = "$(printf 'another caller\r\n')" ] || fail "another caller's file was changed: $f"
done
grep -qF "nodeapp: saved $saved" "$CTL/log" || fail "the save is not named in the log: $(cat "$CTL/log")"

# Without a log the messages would go to the caller's screen: none do.
new_server
start "\"$BIN\" --door \"$CTL/DOOR.SYS\" --charset utf-8 --save-dir \"$inc\""
pass_notices
wait_for "Tarvex Node Application Form"
answer_save y
quit_yes_and_check
screen_text | grep -qF "nodeapp:" && fail "a message on the caller's screen"
echo "door: ok"
