#!/usr/bin/env bash
# Fill in the form, open the help, save, refuse to quit, then quit without saving again.
. "$(dirname "$0")/lib.sh"

start_wrapped
pass_notices
wait_for "Tarvex Node Application Form"
type_john
keys -l "1 Main Street"; keys Down
keys -l "Apt 2"; keys Down
keys -l "The Board"
keys F1
wait_for "KEYBOARD HELP"
keys x C-F10
sleep 0.3
screen_text | grep -q "KEYBOARD HELP" || fail "help closed on a key other than C"
keys c
for i in $(seq 1 100); do screen_text | grep -q "KEYBOARD HELP" || break; sleep 0.05; done
wait_for "12/31/99" "birth date not shown as typed"
wait_for "1-222-333-1993" "phone not shown as typed"

answer_save y
wait_for "QUIT Application:"
keys n
wait_for "MM/DD/YY"   # the form was reset after the save
quit_and_check n

f="$WORK/JOHN1993.APP"
[ -f "$f" ] || fail "JOHN1993.APP not written: $(ls "$WORK")"
[ "$(tr -cd '\n' <"$f" | wc -c)" = 39 ] || fail "not 39 lines"
[ "$(tr -cd '\r' <"$f" | wc -c)" = 39 ] || fail "not CR LF line ends"
sed -n '2p;4p;6p;8p;10p;11p;13p' "$f" | tr -d '\r' >"$WORK/values"
printf '%s\n' "JOHN SMITH" "42" "12/31/99" "1-222-333-1993" "1 Main Street" "Apt 2" "The Board" \
  | cmp -s - "$WORK/values" || { cat -A "$f" >&2; fail "values in the file differ"; }
head -1 "$f" | tr -d '\r' | grep -qx '\*\*\*\*\* NAME: \*\*\*\*\*' || fail "first header wrong"
echo "save_and_quit: ok"
