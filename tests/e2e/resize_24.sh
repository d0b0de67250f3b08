#!/usr/bin/env bash
# A terminal that goes from 80 x 25 to 80 x 24 and back in the middle of the form goes on without
# the size notice, shows the form on its 24 rows, and takes every key: the file saved is the
# whole application.
. "$(dirname "$0")/lib.sh"

start_wrapped
pass_notices
wait_for "Tarvex Node Application Form"
type_whole_application 1 7
wait_for "The Board"
tmx resize-window -t t -x 80 -y 24
wait_for "Tarvex Node Application Form"
[ "$(screen_text | wc -l)" = 24 ] || fail "the pane is not 24 rows high"
screen_text | grep -q "needs a terminal" && fail "the size notice at 80 x 24"
# The form's bottom frame line stands on row 23 and its shadow on row 24.
[ "$(screen_text | sed -n 23p | grep -c "Ctrl F10 to quit/save")" = 1 ] || fail "the form's bottom line is not on row 23"
type_whole_application 8 14
wait_for "US Robotics"
tmx resize-window -t t -x 80 -y 25
wait_for "US Robotics"
screen_text | grep -q "needs a terminal" && fail "the size notice at 80 x 25"
type_whole_application 15 20
wait_for "99:99/0"
quit_and_check y
check_whole_application "$WORK/JOHN1993.APP"
echo "resize_24: ok"
