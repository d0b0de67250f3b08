#!/usr/bin/env bash
# A whole run without saving: titles, notices, form, quit, closing screens, terminal restored.
. "$(dirname "$0")/lib.sh"

start_wrapped
wait_for "Vardenholm"
# The diagonal of titles: row r starts at column 2r+1.
wait_for_count "Vardenholm" 21
line=$(screen_text | sed -n 23p)
[ "${line:46:10}" = "Vardenholm" ] || fail "row 23 title not at column 47: '$line'"
screen_ansi | head -1 | grep -q '44m' || fail "screen is not blue"

pass_notices
wait_for "Tarvex Node Application Form"
top=$(screen_text | sed -n 2p)
[ "${top:2:1}" = "╔" ] || fail "form frame corner missing: '$top'"
screen_text | sed -n 23p | grep -q "Ctrl F10 to quit/save" || fail "bottom hint missing"
screen_text | sed -n 4p | grep -q "Your Name:" || fail "label missing"

keys C-F10
wait_for "SAVE Application:"
keys n
wait_for "QUIT Application:"
keys y
pass_notices
wait_for "Coding by:"
wait_file "$WORK/status"
[ "$(cat "$WORK/status")" = 0 ] || fail "exit status $(cat "$WORK/status")"
check_restored
ls "$WORK"/*.APP >/dev/null 2>&1 && fail "a file was saved though the answer was No"
echo "first_run: ok"
