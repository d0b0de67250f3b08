#!/usr/bin/env bash
# nodeapp.exe under Wine in tmux: Wine's console turns the terminal's keys into console key
# events. An application loaded with Ctrl F5 and cleared with Ctrl F8, a whole one typed with the
# editing keys, the help opened and closed, saved with Ctrl F10; the file must be byte for byte
# the one the Linux build saves from the same keys.
# The Windows build runs in a window of 80 x 24 and in a folder whose name is not ASCII, and
# names its file at the end in the console as it is. Before, both programs start in a window too small for the screen: the
# console's notice must be the terminal's, broken at the same blanks.
# Usage: journey.sh NODEAPP.EXE LINUX-NODEAPP (WINEPREFIX and WINEDEBUG from the environment).
. "$(dirname "$0")/../e2e/lib.sh"

LINUX=$(readlink -f "$2")
command -v wine >/dev/null || skip "no wine"
[ -x "$LINUX" ] || skip "no Linux build at $2"

# Waits for the first screen, however long Wine takes to start (its first start in a prefix
# makes the prefix).
wait_first_screen() {
  local i
  for i in $(seq 1 3000); do
    if screen_text | grep -qF "Vardenholm"; then return 0; fi
    sleep 0.1
  done
  fail "no first screen after 300 s"
}

# Home and End as xterm sends them: Wine's console takes no other form (tmux's own is ESC [ 1 ~).
home() { tmx send-keys -t t -H 1b 5b 48; }
end() { tmx send-keys -t t -H 1b 5b 46; }

# The same keys for both programs.
type_application() {
  pass_notices
  wait_for "Tarvex Node Application Form"
  # The folder's only application loads at once; PgDn and PgUp go to the last field and back,
  # Ctrl F8 clears the form again.
  keys C-F5
  wait_for "ALICE ALPHA" "the application was not loaded"
  wait_for "1-555-555-0101" "the loaded phone number is not shown"
  keys NPage PPage C-F8
  for i in $(seq 1 200); do screen_text | grep -q "ALICE ALPHA" || break; sleep 0.05; done
  screen_text | grep -q "ALICE ALPHA" && fail "Ctrl F8 did not clear the form"
  # Name, with the editing keys (over-typing, as the editor starts): JHN SMIH.
  keys -l "JOHN SMXTH"; keys Left Left BSpace; keys -l "I"; home; keys Delete; keys -l "J"
  end; keys Enter
  keys -l "42"; keys Enter
  keys -l "123199"; keys Enter
  keys -l "12223331993"; keys Enter
  keys -l "1 Main Street"; keys Enter
  keys -l "Apt 2"; keys Enter
  keys -l "The Board"; keys Enter
  keys -l "15554443333"; keys Enter
  # Ctrl Backspace, which a terminal sends as Ctrl H, erases the field.
  keys -l "WRONG"; keys C-h; keys -l "Maximus 2.01"; keys Enter
  keys -l "FrontDoor"; keys Enter
  keys -l "YES"; keys Enter
  keys -l "US Robotics"; keys Enter
  keys -l "14400"; keys Enter
  keys -l "YES"; keys Enter
  keys -l "24 hours"; keys Enter
  keys -l "9101"; keys Enter
  keys -l "250"; keys Enter
  keys -l "NO"; keys Enter
  keys -l "1:234/5"; keys Enter
  keys -l "VardNet 9:99/1"
  # Back up to the first field and over the name's first letter again.
  keys Up Up; home; keys Insert; keys -l "X"; keys Insert; keys Left Delete
  keys F1
  wait_for "KEYBOARD HELP"
  keys c
  for i in $(seq 1 100); do screen_text | grep -q "KEYBOARD HELP" || break; sleep 0.05; done
  # Alt 1 stands in for F1.
  keys M-1
  wait_for "KEYBOARD HELP"
  keys c
  for i in $(seq 1 100); do screen_text | grep -q "KEYBOARD HELP" || break; sleep 0.05; done
  wait_for "1-555-444-3333" "BBS phone not shown as typed"
  answer_save y
  wait_for "QUIT Application:"
  keys y
  pass_notices
  wait_for "Coding by:"
  local status
  status=$(wait_exit)
  [ "$status" = 0 ] || fail "exit status $status"
}

windows_dir="$WORK/Müller dir"
mkdir "$WORK/linux" "$windows_dir"
write_app ALPHA.APP "ALICE ALPHA" "1-555-555-0101" "ALICE BBS"
cp "$WORK/ALPHA.APP" "$WORK/linux/" && mv "$WORK/ALPHA.APP" "$windows_dir/"
# The size notice, in a window of 50 x 20; Esc ends the program there.
COLS=50 ROWS=20 start "\"$LINUX\"" "$WORK/linux"
wait_for "nodeapp"
linux_notice=$(screen_text)
keys Escape
[ "$(wait_exit)" = 1 ] || fail "Esc at the notice did not end the Linux build with status 1"
new_server
COLS=50 ROWS=20 start "wine \"$BIN\"" "$windows_dir"
for i in $(seq 1 3000); do
  [ "$(screen_text)" = "$linux_notice" ] && break
  sleep 0.1
done
[ "$(screen_text)" = "$linux_notice" ] || fail "the console's notice is not the terminal's:
$linux_notice"
keys Escape
[ "$(wait_exit)" = 1 ] || fail "Esc at the notice did not end the Windows build with status 1"
new_server

start "\"$LINUX\"" "$WORK/linux"
wait_first_screen
type_application
new_server

# In a window of 80 x 24, where the console shows rows 1 to 24 of the screen.
ROWS=24 start "wine \"$BIN\"" "$windows_dir"
wait_first_screen
type_application
check_restored
# The message about the save, in the console the program was started in.
# The path holds a blank: in double quotes, as cmd and PowerShell read it.
screen_text | grep -qF 'nodeapp: saved "Z:' || fail "no message about the save"
screen_text | grep -qF "\\Müller dir\\JHN1993.APP\"" || fail "the folder's name is not shown as it is"

linux_files=$(cd "$WORK/linux" && ls)
windows_files=$(cd "$windows_dir" && ls)
saved=$WORK/linux/JHN1993.APP
[ -f "$saved" ] || fail "the Linux build saved no JHN1993.APP: $linux_files"
[ "$linux_files" = "$windows_files" ] || fail "files differ: Linux '$linux_files', Windows '$windows_files'"
# Every field was typed: the last, and the name as the editing keys left it.
grep -q "VardNet 9:99/1" "$saved" || fail "the last field was not saved"
grep -q "^Maximus 2.01" "$saved" || fail "Ctrl Backspace did not erase the field: $(grep -A1 SOFTWARE "$saved")"
grep -q "^JHN SMIH" "$saved" || fail "the name was not edited as typed: $(sed -n 2p "$saved")"
for f in $linux_files; do
  cmp "$WORK/linux/$f" "$windows_dir/$f" || { cat -A "$windows_dir/$f" >&2; fail "$f differs"; }
done
echo "windows journey: ok"
