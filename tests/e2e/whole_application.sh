#!/usr/bin/env bash
# Every field typed, saved and quit: the saved file holds exactly what was typed. With a second
# argument the file is also copied there, so that the files saved by builds for different
# machines can be compared (the program may be a wrapper that runs it under an emulator).
. "$(dirname "$0")/lib.sh"
copy_to=${2:+$(readlink -f "$2")}

start_wrapped
pass_notices
wait_for "Tarvex Node Application Form"
# Field by field, Enter after each; the masked fields get only their digits.
for value in "JOHN SMITH" 42 123199 12223331993 "1 Main Street" "Apt 2" "The Board" 15556667777 \
  "Maximus 3.01" BinkleyTerm YES "US Robotics" 14400 YES "24 hours" 9306 250 NO "1:234/5" \
  "99:99/0"; do
  keys -l "$value"; keys Enter
done
wait_for "99:99/0"
quit_and_check y

f="$WORK/JOHN1993.APP"
[ -f "$f" ] || fail "JOHN1993.APP not written: $(ls "$WORK")"
printf '%s\r\n' "***** NAME: *****" "JOHN SMITH" "***** AGE: *****" "42" \
  "***** BIRTH DATA: *****" "12/31/99" "***** VOICE PHONE: *****" "1-222-333-1993" \
  "***** ADDRESS: *****" "1 Main Street" "Apt 2" "***** BBS NAME: *****" "The Board" \
  "***** BBS PHONE: *****" "1-555-666-7777" "***** BBS SOFTWARE: *****" "Maximus 3.01" \
  "***** MAILER: *****" "BinkleyTerm" "***** CRASH MAIL SUPPORT: *****" "YES" \
  "***** MODEM BRAND: *****" "US Robotics" "***** MAX BAUD: *****" "14400" \
  "***** MNP SUPPORT: *****" "YES" "***** HOURS: *****" "24 hours" \
  "***** SYSTEM RUNNING: *****" "93/06" "***** USERS: *****" "250" \
  "***** APPLY FOR HUB: *****" "NO" "***** HUB TARVEX ADDRESS: *****" "1:234/5" \
  "***** OTHER ADDRESS: *****" "99:99/0" >"$WORK/expected"
cmp -s "$WORK/expected" "$f" || { diff <(cat -A "$WORK/expected") <(cat -A "$f") >&2; fail "saved file differs"; }
[ -z "$copy_to" ] || cp "$f" "$copy_to"
echo "whole_application: ok"
