#!/usr/bin/env bash
# Pasted text is typed, never taken as keys: a pasted ° is no Ctrl F10 and a pasted line end
# moves to the next field, as Enter does.
. "$(dirname "$0")/lib.sh"

start_wrapped
pass_notices
wait_for "Tarvex Node Application Form"
keys Down Down Down Down
printf '12 Main St, 45°N\nFlat 3' | tmx load-buffer -
tmx paste-buffer -p -t t
wait_for "Flat 3"
wait_for "Address: 12 Main St, 45N" "pasted address not typed"
screen_text | grep -q "SAVE Application:" && fail "a pasted character acted as Ctrl F10"
quit_and_check n
echo "paste: ok"
