#!/usr/bin/env bash
# A whole run without saving: titles, notices, form, quit, closing screens, terminal restored.
. "$(dirname "$0")/lib.sh"

# The pane as a tmux client draws it, colours included. capture-pane leaves out erased cells
# after a line's last character (the writer erases runs of blanks), which a client draws in
# their colour: a read-only client in a second server, whose pane is captured.
drawn_ansi() {
  local view="$SOCK-view" i
  printf 'set -g status off\n' >"$CTL/view.conf"
  tmux -L "$view" -f "$CTL/view.conf" new-session -d -x 80 -y 26 \
    "tmux -L $SOCK -f /dev/null attach -r -t t"
  # Until the client has drawn what the pane holds (a fixed pause is too short under load).
  for i in $(seq 200); do
    [ "$(tmux -L "$view" capture-pane -p | head -25)" = "$(screen_text)" ] && break
    [ "$i" = 200 ] && fail "the read-only client never drew the pane"
    sleep 0.1
  done
  tmux -L "$view" capture-pane -p -e -N
  tmux -L "$view" kill-server 2>/dev/null || true
}
on_exit 'tmux -L "$SOCK-view" kill-server 2>/dev/null'

start_wrapped
wait_for "Vardenholm"
# The diagonal of titles: row r starts at column 2r+1. All 21 stand together for a few seconds
# only, until the first notice covers some; the last one stays until the form.
for i in $(seq 1 400); do
  [ "$(grep -aoF Vardenholm "$OUTPUT" | wc -l)" -ge 21 ] && break
  sleep 0.05
done
[ "$(grep -aoF Vardenholm "$OUTPUT" | wc -l)" -ge 21 ] || fail "not 21 titles drawn"
# Under the first notice, those it does not cover still stand where they were drawn.
wait_for "(C)ontinue"
for row in 3 18 19 20 21 22 23; do
  line=$(screen_text | sed -n "${row}p")
  [ "${line:$((2 * row)):10}" = "Vardenholm" ] || fail "row $row title not at column $((2 * row + 1)): '$line'"
done
drawn_ansi | head -1 | grep -q '44m' || fail "screen is not blue"

pass_notices
wait_for "Tarvex Node Application Form"
top=$(screen_text | sed -n 2p)
[ "${top:2:1}" = "╔" ] || fail "form frame corner missing: '$top'"
wait_for "Ctrl F10 to quit/save" "bottom hint missing"
screen_text | sed -n 23p | grep -q "Ctrl F10 to quit/save" || fail "bottom hint not on row 23"
wait_for "Your Name:" "label missing"
screen_text | sed -n 4p | grep -q "Your Name:" || fail "label not on row 4"
# Colours: the title light cyan (96) on red (41) in the cyan frame (36); the shadow below the
# window black (40) on columns 4 to 78 of row 24, with the blue screen on either side.
drawn=$(drawn_ansi)
before_title=$(echo "$drawn" | sed -n 2p | sed 's/Tarvex Node Application Form.*//')
for code in 36 96 41; do
  echo "$before_title" | grep -Eq $'\e\\[([0-9]+;)*'"$code"'[;m]' || fail "frame row lacks SGR $code"
done
shadow=$(echo "$drawn" | sed -n 24p | sed $'s/\e\\[[0-9;]*m//g')
[ "${shadow:3:75}" = "$(printf '%75s' '')" ] || fail "shadow row not blank: '$shadow'"
echo "$drawn" | sed -n 24p | grep -q '40m' || fail "shadow row not black"

quit_and_check n
ls "$WORK"/*.APP >/dev/null 2>&1 && fail "a file was saved though the answer was No"
echo "first_run: ok"
