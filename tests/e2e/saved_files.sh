#!/usr/bin/env bash
# After the screen is given back, standard error names each file the run saved. A file of the
# same name that the run neither loaded nor saved is replaced only after a second Y.
. "$(dirname "$0")/lib.sh"

dir=$(cd "$WORK" && pwd -P)

# One run: John's fields, Ctrl F10, Y, then (when given) the answer to the replace question,
# then quit. Standard error goes to $CTL/stderr.N.
run_john() {
  local err="$CTL/stderr.$((STARTS + 1))"
  new_server
  start "\"$BIN\" 2>\"$err\""
  pass_notices
  wait_for "Tarvex Node Application Form"
  type_john
  answer_save y
  if [ -n "${1:-}" ]; then
    wait_for "JOHN1993.APP exists"
    answer_replace "$1"
  fi
  quit_yes_and_check
  STDERR=$err
}

run_john
[ "$(cat "$STDERR")" = "nodeapp: saved $dir/JOHN1993.APP" ] || fail "stderr: $(cat "$STDERR")"

# Another run meets that file: N keeps it and names nothing; Y replaces it.
printf 'someone else\r\n' >"$WORK/JOHN1993.APP"
run_john n
[ "$(cat "$WORK/JOHN1993.APP")" = $'someone else\r' ] || fail "the other file was replaced after N"
[ ! -s "$STDERR" ] || fail "stderr after N: $(cat "$STDERR")"
run_john y
grep -q "JOHN SMITH" "$WORK/JOHN1993.APP" || fail "not replaced after Y"
[ "$(cat "$STDERR")" = "nodeapp: saved $dir/JOHN1993.APP" ] || fail "stderr: $(cat "$STDERR")"
echo "saved_files: ok"
