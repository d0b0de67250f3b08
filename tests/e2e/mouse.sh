#!/usr/bin/env bash
# The message dialogue asks for the mouse only while it is open; a click on "Okay" closes it,
# a click elsewhere does not.
. "$(dirname "$0")/lib.sh"

# An SGR mouse report of the left button at a 1-based column and row, pressed (M) or released (m).
click() {
  local col=$1 row=$2 hex=""
  for what in M m; do
    hex="$hex $(printf '\e[<0;%d;%d%s' "$col" "$row" "$what" | od -An -tx1)"
  done
  # shellcheck disable=SC2086
  keys -H $hex
}

start_wrapped
pass_notices
wait_for "Tarvex Node Application Form"
[ "$(pane_flag mouse_sgr_flag)" = 0 ] || fail "mouse reporting on at the form"
keys C-F5
wait_for "No match found!"
[ "$(pane_flag mouse_sgr_flag)" = 1 ] || fail "mouse reporting off in the dialogue"
click 5 5
sleep 0.3
screen_text | grep -q "No match found!" || fail "a click outside the button closed the dialogue"
click 38 14
for i in $(seq 1 100); do screen_text | grep -q "No match found!" || break; sleep 0.05; done
screen_text | grep -q "No match found!" && fail "a click on Okay did not close the dialogue"
[ "$(pane_flag mouse_sgr_flag)" = 0 ] || fail "mouse reporting left on after the dialogue"
wait_for "Your Name:"
quit_and_check n
echo "mouse: ok"
