#!/usr/bin/env bash
# Two saved applications in the working directory: Ctrl F5 lists them, Right, Enter loads the second.
. "$(dirname "$0")/lib.sh"

write_app() {  # file, name, phone
  {
    printf '%s\r\n' "***** NAME: *****" "$2" "***** AGE: *****" "33" "***** BIRTH DATA: *****" "01/02/60" \
      "***** VOICE PHONE: *****" "$3" "***** ADDRESS: *****" "Somewhere" "" "***** BBS NAME: *****" "$2 BBS"
    for h in "BBS PHONE" "BBS SOFTWARE" "MAILER" "CRASH MAIL SUPPORT" "MODEM BRAND" "MAX BAUD" \
      "MNP SUPPORT" "HOURS" "SYSTEM RUNNING" "USERS" "APPLY FOR HUB" "HUB TARVEX ADDRESS" "OTHER ADDRESS"; do
      printf '%s\r\n' "***** $h: *****" ""
    done
  } >"$WORK/$1"
}
write_app ALPHA.APP "ALICE ALPHA" "1-555-555-0101"
write_app beta.app "BOB BETA" "1-555-555-0202"

start_wrapped
pass_notices
wait_for "Tarvex Node Application Form"
keys C-F5
wait_for "*.APP"
screen_text | grep -q "ALPHA.APP" || fail "ALPHA.APP not listed"
screen_text | grep -q "BETA.APP" || fail "BETA.APP not listed"
title=$(screen_text | grep -F "*.APP")
echo "$title" | grep -qF 'C:\' || fail "title does not show the directory: $title"
keys Right
keys Enter
wait_for "BOB BETA"
screen_text | grep -q "1-555-555-0202" || fail "phone of the loaded file not shown"
screen_text | grep -q "ALICE" && fail "values of the first file shown"

quit_and_check n
echo "load: ok"
