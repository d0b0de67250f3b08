#!/usr/bin/env bash
# Two saved applications in the working directory: Ctrl F5 lists them, Right, Enter loads the second.
. "$(dirname "$0")/lib.sh"

write_app ALPHA.APP "ALICE ALPHA" "1-555-555-0101" "ALICE BBS"
write_app beta.app "BOB BETA" "1-555-555-0202" "BOB BBS"

start_wrapped
pass_notices
wait_for "Tarvex Node Application Form"
keys C-F5
wait_for "*.APP"
wait_for "ALPHA.APP" "ALPHA.APP not listed"
wait_for "BETA.APP" "BETA.APP not listed"
title=$(screen_text | grep -F "*.APP")
echo "$title" | grep -qF 'C:\' || fail "title does not show the directory: $title"
keys Right
keys Enter
wait_for "BOB BETA"
wait_for "1-555-555-0202" "phone of the loaded file not shown"
screen_text | grep -q "ALICE" && fail "values of the first file shown"

quit_and_check n
echo "load: ok"
