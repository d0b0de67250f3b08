# Helpers for driving the real binary in tmux: a private server, 80 x 25, no escape delay.
set -euo pipefail

BIN=$(readlink -f "$1")
export LANG=C.UTF-8 LC_ALL=C.UTF-8
SOCK="nodeapp-e2e-$$-$RANDOM"
# WORK is the program's folder; CTL holds the pane's own files, out of the program's sight.
WORK=$(mktemp -d)
CTL=$(mktemp -d)
# A journey that cannot run exits with this; ctest reports it as skipped (SKIP_RETURN_CODE).
SKIP=77

# Runs when the journey ends, however it ends. A journey may add steps with on_exit.
EXIT_STEPS=()
cleanup() {
  local step
  for step in "${EXIT_STEPS[@]}"; do eval "$step" || true; done
  tmux -L "$SOCK" kill-server 2>/dev/null || true
  # Folders made read-only by a journey come away too, for root and others alike.
  chmod -R u+rwX "$WORK" "$CTL" 2>/dev/null || true
  rm -rf "$WORK" "$CTL"
}
trap cleanup EXIT
on_exit() { EXIT_STEPS=("$1" "${EXIT_STEPS[@]}"); }

skip() {
  echo "$(basename "$0" .sh): skipped ($*)"
  exit "$SKIP"
}

tmx() { tmux -L "$SOCK" -f /dev/null "$@"; }

# Ends the tmux server and takes a fresh one for the next start: the old one may still be going
# down, and would take a session started on it along.
new_server() {
  tmx kill-server 2>/dev/null || true
  SOCK="$SOCK-x"
}

# Starts a shell command in a fresh 80 x 25 session ($COLS x $ROWS where they are set), in $WORK
# or the folder given second.
# A small shell in the pane runs it, records the terminal modes before and after, and writes how
# it ended to $EXITED ("N", or "signal N"), then lingers so the pane's flags can still be read.
# Nothing waits on tmux to see the end: tmux 3.3a now and then never reaps a pane's process.
# Everything the pane shows also goes to $OUTPUT, so that a screen that stands only a moment
# (the credits) is seen even when a loaded machine polls too slowly to catch it. The command
# starts once the options and that pipe are in place.
# Each start has its own files, so a pane of an earlier start cannot write into this one's.
STARTS=0
start() {
  STARTS=$((STARTS + 1))
  local n=$STARTS
  STTY_BEFORE="$CTL/stty.before.$n" STTY_AFTER="$CTL/stty.after.$n" EXITED="$CTL/exited.$n"
  OUTPUT="$CTL/output.$n"
  cat >"$CTL/pane.$n.sh" <<PANE
trap : INT QUIT
while [ ! -e "$CTL/go.$n" ]; do sleep 0.01; done
stty -g >"$STTY_BEFORE"
env -u COLORTERM -u NO_COLOR $1
st=\$?
stty -g >"$STTY_AFTER"
if [ \$st -gt 128 ]; then echo "signal \$((st - 128))"; else echo \$st; fi >"$EXITED.new"
mv "$EXITED.new" "$EXITED"
exec sleep 600
PANE
  tmx new-session -d -s t -x "${COLS:-80}" -y "${ROWS:-25}" -c "${2:-$WORK}" "sh $CTL/pane.$n.sh"
  tmx set -g escape-time 0
  tmx set -g remain-on-exit on
  tmx set -g status off
  : >"$OUTPUT"
  tmx pipe-pane -t t "cat >>'$OUTPUT'"
  touch "$CTL/go.$n"
}

# The binary itself, with nothing around it but the pane's shell.
start_wrapped() { start "\"$BIN\""; }

# The pid of the program, the pane's command or (under strace or setpriv) its child, once it
# runs as itself.
program_pid() {
  local i shell name pid parent grandparent
  shell=$(pane_flag pane_pid)
  name=$(basename "$BIN" | cut -c1-15)
  for i in $(seq 1 100); do
    for pid in $(pgrep -x "$name"); do
      parent=$(ps -o ppid= -p "$pid" 2>/dev/null | tr -d ' ') || continue
      grandparent=$(ps -o ppid= -p "$parent" 2>/dev/null | tr -d ' ') || continue
      if [ "$parent" = "$shell" ] || [ "$grandparent" = "$shell" ]; then echo "$pid"; return 0; fi
    done
    sleep 0.05
  done
  fail "program not found"
}

screen_text() { tmx capture-pane -p -t t; }
screen_ansi() { tmx capture-pane -p -e -t t; }

fail() {
  echo "FAIL: $*" >&2
  echo "--- screen ---" >&2
  screen_text >&2 || true
  exit 1
}

# Waits (up to 20 s) until the screen shows a text; fails with the message given second, if any.
# A window's animation draws it step by step, so what is below it comes back a moment later.
wait_for() {
  local text=$1 what=${2:-} i
  for i in $(seq 1 400); do
    if screen_text | grep -qF -- "$text"; then return 0; fi
    sleep 0.05
  done
  fail "${what:+$what: }timed out waiting for: $text"
}

# Waits (up to 20 s) until the screen no longer shows a text.
wait_for_gone() {
  local i
  for i in $(seq 1 400); do
    screen_text | grep -qF -- "$1" || return 0
    sleep 0.05
  done
  fail "timed out waiting for this to go: $1"
}

# Waits until the command in the pane has ended; prints its exit status, or "signal N".
wait_exit() {
  wait_file "$EXITED"
  cat "$EXITED"
}

keys() { tmx send-keys -t t "$@"; }

pane_flag() { tmx display -p -t t "#{$1}"; }

# Runs through the two notices shown at start and at exit.
pass_notices() {
  wait_for "(C)ontinue"
  sleep 0.2
  keys c
  wait_for "Please make payments payable to:"
  # The payment notice covers the first prompt, so this is its own.
  wait_for "(C)ontinue"
  sleep 0.2
  keys C
}

# Waits (up to 20 s) until the screen shows a text, or the pane has sent the second text (words
# without blanks, as blanks may go as cursor moves) at some moment since the start.
wait_for_seen() {
  local text=$1 sent=$2 i
  for i in $(seq 1 400); do
    if screen_text | grep -qF -- "$text" || grep -qaF -- "$sent" "$OUTPUT"; then return 0; fi
    sleep 0.05
  done
  fail "timed out waiting for: $text"
}

wait_file() {
  local i
  for i in $(seq 1 400); do
    [ -s "$1" ] && return 0
    sleep 0.05
  done
  fail "timed out waiting for file $1"
}

# The program has ended: terminal modes as before, normal screen, cursor shown, no mouse mode,
# automatic wrap on, cursor keys normal.
check_restored() {
  wait_file "$STTY_AFTER"
  cmp -s "$STTY_BEFORE" "$STTY_AFTER" || fail "terminal modes not restored"
  [ "$(pane_flag alternate_on)" = 0 ] || fail "still on the alternate screen"
  [ "$(pane_flag cursor_flag)" = 1 ] || fail "cursor left hidden"
  [ "$(pane_flag mouse_any_flag)" = 0 ] || fail "mouse reporting left on"
  [ "$(pane_flag mouse_standard_flag)" = 0 ] || fail "mouse reporting left on"
  [ "$(pane_flag mouse_sgr_flag)" = 0 ] || fail "SGR mouse reports left on"
  [ "$(pane_flag wrap_flag)" = 1 ] || fail "automatic wrap left off"
  [ "$(pane_flag keypad_cursor_flag)" = 0 ] || fail "cursor keys left in application mode"
}

# A whole application file: file, name (printf escapes allowed, for bytes of the code page),
# phone, BBS name; age 33, born 01/02/60, the rest blank.
write_app() {
  {
    printf '%s\r\n' "***** NAME: *****"
    printf '%b\r\n' "$2"
    printf '%s\r\n' "***** AGE: *****" "33" "***** BIRTH DATA: *****" "01/02/60" \
      "***** VOICE PHONE: *****" "$3" "***** ADDRESS: *****" "" "" "***** BBS NAME: *****" "$4"
    for h in "BBS PHONE" "BBS SOFTWARE" "MAILER" "CRASH MAIL SUPPORT" "MODEM BRAND" "MAX BAUD" \
      "MNP SUPPORT" "HOURS" "SYSTEM RUNNING" "USERS" "APPLY FOR HUB" "HUB TARVEX ADDRESS" "OTHER ADDRESS"; do
      printf '%s\r\n' "***** $h: *****" ""
    done
  } >"$WORK/$1"
}

# The first four fields of John Smith's application, typed from the first field.
type_john() {
  keys -l "JOHN SMITH"; keys Enter
  keys -l "42"; keys Enter
  keys -l "123199"; keys Enter
  keys -l "12223331993"; keys Enter
}

# Ctrl F10 and the answer to the save prompt.
answer_save() {
  keys C-F10
  wait_for "SAVE Application:"
  keys "$1"
}

# The answer to the question a save asks before it replaces a file that the run neither loaded
# nor saved (another applicant's, or one left by an earlier run).
answer_replace() {
  wait_for "REPLACE File:"
  keys "$1"
}

# Makes the folder $1, which the user cannot write, holding an old JOHN1993.APP that the user
# can; $WORK opens to others, so that user 65534 reaches the folder.
read_only_folder_with_john() {
  mkdir "$1"
  printf 'an old application, longer than nothing\r\n' >"$1/JOHN1993.APP"
  chmod 0666 "$1/JOHN1993.APP"
  chmod 0555 "$1"
  chmod 0755 "$WORK"
}

# Sets RUN, the command for start that runs the binary without privileges: as root (which
# passes through permission bits) through setpriv as user 65534, from a copy that user can
# reach (the build folder may be under /root, as in CI); as anyone else the binary itself.
unprivileged_run() {
  RUN="\"$BIN\""
  [ "$(id -u)" -eq 0 ] || return 0
  command -v setpriv >/dev/null || skip "no setpriv"
  local copy
  copy="$WORK/bin/$(basename "$BIN")"
  mkdir -p "$WORK/bin"
  cp "$BIN" "$copy"
  chmod 0755 "$WORK/bin" "$copy"
  setpriv --reuid=65534 --regid=65534 --clear-groups test -x "$copy" ||
    skip "the binary is out of reach of user 65534 even from $WORK"
  RUN="setpriv --reuid=65534 --regid=65534 --clear-groups \"$copy\""
}

# Y to the quit prompt, the closing notices; then the program must end with status 0 and the
# terminal as it was.
quit_yes_and_check() {
  wait_for "QUIT Application:"
  keys y
  pass_notices
  # The credits stand 3 s, then the program ends.
  wait_for_seen "Coding by:" "Coding"
  local status
  status=$(wait_exit)
  [ "$status" = 0 ] || fail "exit status $status"
  check_restored
}

# From the notices on: John's fields saved with Y over an old file that is not this run's
# (replaced after a second Y), then quit as quit_yes_and_check does.
save_john_over_old_and_quit() {
  pass_notices
  wait_for "Tarvex Node Application Form"
  type_john
  answer_save y
  answer_replace y
  quit_yes_and_check
}

# Ctrl F10, the answer to the save prompt, then quit as quit_yes_and_check does.
quit_and_check() {
  answer_save "$1"
  quit_yes_and_check
}

# The values of John Smith's whole application, field by field; the masked fields only their
# digits.
WHOLE_APPLICATION=("JOHN SMITH" 42 123199 12223331993 "1 Main Street" "Apt 2" "The Board" 15556667777
  "Maximus 3.01" BinkleyTerm YES "US Robotics" 14400 YES "24 hours" 9306 250 NO "1:234/5" "99:99/0")

# Types fields FROM to TO (1-based) of the whole application, Enter after each.
type_whole_application() {
  local k
  for k in $(seq "$1" "$2"); do
    keys -l "${WHOLE_APPLICATION[$((k - 1))]}"; keys Enter
  done
}

# The file given is the whole application, byte for byte.
check_whole_application() {
  [ -f "$1" ] || fail "$(basename "$1") not written: $(ls "$(dirname "$1")")"
  printf '%s\r\n' "***** NAME: *****" "JOHN SMITH" "***** AGE: *****" "42" \
    "***** BIRTH DATA: *****" "12/31/99" "***** VOICE PHONE: *****" "1-222-333-1993" \
    "***** ADDRESS: *****" "1 Main Street" "Apt 2" "***** BBS NAME: *****" "The Board" \
    "***** BBS PHONE: *****" "1-555-666-7777" "***** BBS SOFTWARE: *****" "Maximus 3.01" \
    "***** MAILER: *****" "BinkleyTerm" "***** CRASH MAIL SUPPORT: *****" "YES" \
    "***** MODEM BRAND: *****" "US Robotics" "***** MAX BAUD: *****" "14400" \
    "***** MNP SUPPORT: *****" "YES" "***** HOURS: *****" "24 hours" \
    "***** SYSTEM RUNNING: *****" "93/06" "***** USERS: *****" "250" \
    "***** APPLY FOR HUB: *****" "NO" "***** HUB TARVEX ADDRESS: *****" "1:234/5" \
    "***** OTHER ADDRESS: *****" "99:99/0" >"$CTL/expected"
  cmp -s "$CTL/expected" "$1" || { diff <(cat -A "$CTL/expected") <(cat -A "$1") >&2; fail "saved file differs"; }
}

# A DOOR.SYS for John Smith of Halifax, as a BBS writes it (52 lines, CR LF; the sysop's lines
# name someone else); his time left is given second, in minutes.
write_door_sys() {
  local n
  {
    printf '%s\r\n' COM0: 38400 8 3 38400 Y Y Y Y "John Smith" "Halifax, NS" "902 555-0147" \
      "902 555-0199" SECRET 30 12 01/01/27 1800 "$2" GR 25 N "" 01/01/28 12 Y 0 0 0 0 01/01/27 \
      0 0 0 0 "Pat Q. Doe" JOHNNY 14:00 Y N Y 7 0 01/01/27 14:00 14:00 32768 0 0 0 "" 0 0
    for n in 1 2; do printf '\r\n'; done
  } >"$1"
}

# The session folders a door made in the incoming folder $1 since $CTL/before was made.
session_folders() { find "$1" -mindepth 1 -maxdepth 1 -type d -name "2*" -newer "$CTL/before" | sort; }
