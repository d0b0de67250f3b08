#!/usr/bin/env bash
# A loaded file whose first value is JOHN, LF, blank: the editor trims it to JOHN and LF, the
# save keeps it loadable, and it loads again with the same values.
. "$(dirname "$0")/lib.sh"

write_app JOHN1993.APP "JOHN\n " "1-222-333-1993" "The Board"

start_wrapped
pass_notices
wait_for "Tarvex Node Application Form"
keys C-F5            # the only application file: loaded at once
wait_for "The Board"
wait_for "JOHN" "loaded name not shown"

keys C-F10           # saved over the file it came from
wait_for "SAVE Application:"
keys y
wait_for "QUIT Application:"
keys n
wait_for "MM/DD/YY"
line2=$(sed -n 2p "$WORK/JOHN1993.APP" | od -An -c | tr -s ' ')
[ "$line2" = " J O H N \n" ] || fail "the saved name line is not JOHN and LF: $line2"
[ "$(tr -cd '\r' <"$WORK/JOHN1993.APP" | wc -c)" = 39 ] || fail "not 39 CR LF lines"

keys C-F5
wait_for "The Board"
screen_text | grep -q "Input past end of file" && fail "the saved file did not load"
wait_for "1-222-333-1993" "phone of the reloaded file not shown"
wait_for "JOHN" "name of the reloaded file not shown"

quit_and_check n
echo "john_lf: ok"
