#!/usr/bin/env bash
# Keys as terminals send them: characters that are no commands, st's Delete and Ctrl Delete
# outside keypad mode, Esc 0 for Ctrl F10, a phone number typed on an application keypad;
# cursor key mode on while the program runs and off after it.
. "$(dirname "$0")/lib.sh"

{
  printf '%s\r\n' "***** NAME: *****" "ALICE ALPHA" "***** AGE: *****" "33"
} >"$WORK/ONLY.APP"

# st's TERM: the decoder reads st's keys as the other terminals' (no family of its own).
cat >"$WORK/st.sh" <<WRAP
exec env TERM=st-256color "$BIN"
WRAP
chmod +x "$WORK/st.sh"
BIN="$WORK/st.sh"

hex() { tmx send-keys -t t -H "$@"; }

start_wrapped
pass_notices
wait_for "Tarvex Node Application Form"
# The keypad stays numeric (in application mode st's keypad arrows would send digits).
[ "$(pane_flag keypad_cursor_flag)" = 1 ] || fail "cursor keys not in application mode"
[ "$(pane_flag keypad_flag)" = 0 ] || fail "keypad put in application mode"

# µ ° ± ¸ are typed characters: the name field rejects them, and none loads, saves or clears.
keys x y
tmx send-keys -t t -l 'µ'
keys z
tmx send-keys -t t -l '°±¸'
wait_for "Your Name: xyz "
sleep 0.3
screen_text | grep -q "ALICE" && fail "a typed µ loaded the application file"
screen_text | grep -q "SAVE Application:" && fail "a typed ° asked to save"
screen_text | grep -q "Your Name: xyz " || fail "the name changed"

# st outside keypad mode: Delete is CSI P. Left onto the z, then Delete.
keys Left
hex 1b 5b 50
wait_for "Your Name: xy "
screen_text | grep -q "Tarvex Node Application Form" || fail "CSI P opened something"
# st's Ctrl Delete, CSI M, does nothing and takes none of the keys typed after it.
hex 1b 5b 4d
sleep 0.2
keys -l "ab"
wait_for "Your Name: xyab "

# The phone number on a keypad its user has set to application mode, SS3 p..y: 1 555 555 0101.
keys Enter Enter Enter
hex 1b 4f 71 1b 4f 75 1b 4f 75 1b 4f 75 1b 4f 75 1b 4f 75 1b 4f 75 1b 4f 70 1b 4f 71 1b 4f 70 1b 4f 71
wait_for "Voice Phone Number: 1-555-555-0101"

# Esc 0 stands in for Ctrl F10.
hex 1b 30
wait_for "SAVE Application:"
keys n
quit_yes_and_check
[ "$(pane_flag keypad_flag)" = 0 ] || fail "keypad left in application mode"
[ "$(pane_flag keypad_cursor_flag)" = 0 ] || fail "cursor keys left in application mode"
ls "$WORK"/*.APP | grep -vq ONLY.APP && fail "a file was saved though the answer was No"
echo "keyboard: ok"
