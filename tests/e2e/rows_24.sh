#!/usr/bin/env bash
# 80 x 24, the size most terminals open at: a whole application typed, its help looked at, saved
# and quit through the closing screens, once at 80 x 25 and once at 80 x 24. The file saved is
# the same, and at each step the 24 rows show what the first 24 of the 25 rows show.
. "$(dirname "$0")/lib.sh"

# The screen as text, blinking prompts taken out (they blink in software, so a capture may fall
# in either phase), only the rows given; with COLOURS set, with its colours, where nothing blinks.
steady_text() {
  if [ -n "${COLOURS:-}" ]; then
    screen_ansi | head -n "$1"
  else
    screen_text | sed 's/(C)ontinue/          /; s/(Y\/N)/(   )/' | head -n "$1"
  fi
}

# At 25 rows: waits until the screen has stood still for half a second, then keeps it as shot N.
# At 24 rows: waits (up to 10 s) until the screen shows shot N's first 24 rows.
SHOTS=0
shot() {
  SHOTS=$((SHOTS + 1))
  local kept="$CTL/shot.$SHOTS" i now last=""
  if [ "$ROWS" = 25 ]; then
    for i in $(seq 1 100); do
      now=$(steady_text 25)
      if [ "$now" = "$last" ]; then
        printf '%s\n' "$now" >"$kept"
        return 0
      fi
      last=$now
      sleep 0.5
    done
    fail "$1: the screen never stood still"
  fi
  for i in $(seq 1 200); do
    [ "$(steady_text 24)" = "$(head -n 24 "$kept")" ] && return 0
    sleep 0.05
  done
  diff <(head -n 24 "$kept") <(steady_text 24) >&2 || true
  fail "$1: 24 rows do not show what 25 rows show"
}

# A shot once the prompt "(C)ontinue" has been written, which is when the keys typed before it
# have been thrown away.
notice_shot() {
  wait_for "(C)ontinue"
  shot "$1"
  sleep 0.2
}

journey() {
  new_server
  start_wrapped
  notice_shot "the first notice"
  keys c
  wait_for "Please make payments payable to:"
  notice_shot "the payment notice"
  keys C
  wait_for "Tarvex Node Application Form"
  COLOURS=1 shot "the form"
  type_whole_application 1 20
  wait_for "99:99/0"
  COLOURS=1 shot "every field typed"
  keys F1
  wait_for "KEYBOARD HELP"
  notice_shot "the keyboard help"
  keys c
  wait_for_gone "KEYBOARD HELP"
  answer_save y
  wait_for "QUIT Application:"
  shot "the quit question"
  keys y
  notice_shot "the first notice at the end"
  keys c
  wait_for "Please make payments payable to:"
  notice_shot "the payment notice at the end"
  keys C
  wait_for "Coding by:"
  shot "the credits"
  status=$(wait_exit)
  [ "$status" = 0 ] || fail "exit status $status at $ROWS rows"
  check_restored
  check_whole_application "$WORK/JOHN1993.APP"
  mv "$WORK/JOHN1993.APP" "$CTL/saved.$ROWS"
  SHOTS=0
}

ROWS=25 journey
ROWS=24 journey
cmp -s "$CTL/saved.25" "$CTL/saved.24" || fail "the file saved at 24 rows differs from the one saved at 25"
echo "rows_24: ok"
