#!/usr/bin/env bash
# Under LC_ALL=C the terminal gets no UTF-8: frames in DEC line drawing, text in ASCII; typed
# text still lands. Then TERM=dumb is refused with a message and nothing sent.
. "$(dirname "$0")/lib.sh"

REAL_BIN=$BIN
# The keypad in application mode before the program starts: it must find it so at the end.
cat >"$WORK/c.sh" <<WRAP
printf '\033='
exec env LC_ALL=C LANG=C "$REAL_BIN"
WRAP
chmod +x "$WORK/c.sh"
BIN="$WORK/c.sh"

start_wrapped
wait_for "(C)ontinue"
pass_notices
wait_for "Tarvex Node Application Form"
# The frame's corner and edge: tmux keeps DEC graphics cells as such (l, q with the line set).
top=$(screen_text | sed -n 2p)
[ "${top:2:2}" = "lq" ] || fail "frame not in line drawing: '$top'"
screen_ansi | sed -n 2p | grep -q $'\016lq' || fail "frame not drawn with the line-drawing set"
screen_ansi | LC_ALL=C grep -q $'[\x80-\xff]' && fail "an 8-bit byte reached the terminal"
keys J O
wait_for "Your Name: JO"
[ "$(pane_flag keypad_flag)" = 1 ] || fail "the keypad's own mode changed"
[ "$(pane_flag keypad_cursor_flag)" = 1 ] || fail "cursor keys not in application mode"
quit_and_check n
[ "$(pane_flag keypad_flag)" = 1 ] || fail "the keypad's own mode not left as it was"
[ "$(pane_flag keypad_cursor_flag)" = 0 ] || fail "cursor keys left in application mode"

# TERM=dumb: a message on standard error, status 1, no alternate screen, no escape sequence.
new_server
start "TERM=dumb \"$REAL_BIN\" >\"$CTL/dumb.out\" 2>\"$CTL/dumb.err\""
status=$(wait_exit)
[ "$status" = 1 ] || fail "TERM=dumb: exit status $status"
grep -q "full-screen terminal" "$CTL/dumb.err" || fail "TERM=dumb: no message: $(cat "$CTL/dumb.err")"
[ -s "$CTL/dumb.out" ] && fail "TERM=dumb: something written to standard output"
[ "$(pane_flag alternate_on)" = 0 ] || fail "TERM=dumb: alternate screen"
[ "$(pane_flag keypad_flag)" = 0 ] || fail "TERM=dumb: keypad mode sent"
screen_text | grep -q . && fail "TERM=dumb: something shown on the terminal"
echo "locale: ok"
