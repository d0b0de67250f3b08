#!/usr/bin/env bash
# The command line of the real binary, run without a terminal: arguments to standard output,
# standard error and exit status. Usage: command_line.sh path/to/nodeapp VERSION
set -uo pipefail

BIN=$(readlink -f "$1")
VERSION=$2
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
failures=0

TRY=$'Try \'nodeapp --help\' for more information.\n'
unrecognized() { printf "nodeapp: unrecognized option '%s'\n%s" "$1" "$TRY"; }
no_operand() { printf "nodeapp: the form takes no operand '%s' (to read a saved application: nodeapp --print FILE...)\n%s" "$1" "$TRY"; }
takes_none() { printf "nodeapp: '%s' takes no operand: '%s'\n%s" "$1" "$2" "$TRY"; }
together() { printf "nodeapp: '%s' and '%s' cannot be given together\n%s" "$1" "$2" "$TRY"; }

# Runs the program in a new session, so that it has no controlling terminal, with standard input
# from /dev/null. Sets OUT, ERR and STATUS. Output goes to files, so trailing newlines are kept.
run() {
  setsid -w "$BIN" "$@" </dev/null >"$WORK/out" 2>"$WORK/err"
  STATUS=$?
  OUT=$(cat "$WORK/out"; echo .)
  OUT=${OUT%.}
  ERR=$(cat "$WORK/err"; echo .)
  ERR=${ERR%.}
}

fail() {
  echo "FAIL [$1]: $2" >&2
  failures=$((failures + 1))
}

# check LABEL STATUS OUT-PATTERN ERR-TEXT: standard output must match a glob pattern, standard
# error the text exactly.
check() {
  local label=$1 status=$2 out=$3 err=$4
  [ "$STATUS" = "$status" ] || fail "$label" "exit status $STATUS, expected $status"
  # shellcheck disable=SC2053
  [[ $OUT == $out ]] || fail "$label" "stdout was: $(printf %q "$OUT")"
  [ "$ERR" = "$err" ] || fail "$label" "stderr was: $(printf %q "$ERR")"
  no_escapes "$label"
}

no_escapes() {
  if grep -q $'\e' "$WORK/out" "$WORK/err"; then fail "$1" "an escape sequence was written"; fi
}

help_pattern="Usage: nodeapp [[]OPTION[]]"$'\n'"*TERM*COLORTERM*NO_COLOR*"$'\n'
version_pattern="nodeapp $VERSION"$'\n'"*MIT*"$'\n'

#   arguments (split at |)  status  stdout               stderr
cases=(
  "--help"                  0       "$help_pattern"      ""
  "-h"                      0       "$help_pattern"      ""
  "--version"               0       "$version_pattern"   ""
  "--x"                     2       ""                   "$(unrecognized --x)"
  "-x"                      2       ""                   "$(unrecognized -x)"
  "JOHN1993.APP"            2       ""                   "$(no_operand JOHN1993.APP)"
  "-"                       2       ""                   "$(no_operand -)"
  "--help|extra"            2       ""                   "$(takes_none --help extra)"
  "--version|--help"        2       ""                   "$(together --version --help)"
  "--help|--version"        2       ""                   "$(together --help --version)"
  "--print|A.APP|--csv"     2       ""                   "$(together --print --csv)"
  "--help=yes"              2       ""                   "$(unrecognized --help=yes)"
)
for ((i = 0; i < ${#cases[@]}; i += 4)); do
  IFS='|' read -r -a args <<<"${cases[i]}"
  run "${args[@]}"
  err=${cases[i + 3]}
  [ -z "$err" ] || err+=$'\n'  # $(...) above dropped the final newline
  check "${cases[i]}" "${cases[i + 1]}" "${cases[i + 2]}" "$err"
done

# -h and --help print the same text.
run --help
help=$OUT
run -h
[ "$OUT" = "$help" ] || fail "-h" "differs from --help"

# Every option of the program's option table has its line in the help's Options section, and
# the help lists no option the table lacks. The names come from the table's rows in the source;
# the binary must recognise each, so a scan that picks up anything else fails too.
table_src="$(dirname "$0")/../../src/shell/command_line.cpp"
table=$(sed -n '/^constexpr std::array kOptions{/,/^};/p' "$table_src" |
  grep -oE 'CommandLineOption\{"[^"]*", "[^"]*"' | grep -oE '"-[^"]*"' | tr -d '"' | sort -u)
[ -n "$table" ] || fail "option table" "no option rows found in $table_src"
listed=$(printf '%s' "$help" | sed -n '/^Options:$/,/^$/p' | grep -E '^ +-' |
  sed -E 's/^ +//; s/  .*//' | grep -oE '(^| )-[-a-zA-Z]+' | tr -d ' ' | sort -u)
for name in $table; do
  run "$name"
  [[ $ERR == *unrecognized* ]] && fail "option table" "$name is in the table but not recognised"
  grep -qxF -- "$name" <<<"$listed" || fail "help" "$name is missing from the Options section"
done
for name in $listed; do
  grep -qxF -- "$name" <<<"$table" || fail "help" "$name is listed but not in the option table"
done

# An empty argument is an argument too.
run ""
check "''" 2 "" "$(no_operand '')"$'\n'

# Without arguments the form is wanted, and there is no terminal for it.
run
[ "$STATUS" = 1 ] || fail "no arguments" "exit status $STATUS, expected 1"
[ -z "$OUT" ] || fail "no arguments" "stdout was: $(printf %q "$OUT")"
[[ $ERR == "nodeapp: no terminal"*$'\n' && $ERR != *$'\n'*$'\n' ]] ||
  fail "no arguments" "stderr was: $(printf %q "$ERR")"
no_escapes "no arguments"

# Output that cannot be written is an error, not a silent success.
setsid -w "$BIN" --help </dev/null >/dev/full 2>"$WORK/err"
STATUS=$?
ERR=$(cat "$WORK/err")
[ "$STATUS" = 1 ] || fail "--help >/dev/full" "exit status $STATUS, expected 1"
[ "$ERR" = "nodeapp: write error: No space left on device" ] || fail "--help >/dev/full" "stderr was: $ERR"

# The report options take host paths, folders and standard input, and their messages come in
# order with the data when both go to one place.
app() {  # app FILE NAME DIGITS: a well-formed application with that name and phone digits, the
         # other answers ordinary
  local values=("$2" 42 12/31/60 "1-222-333-$3" "" "" "The Board" "1-222-444-$3" Soft "" YES "" ""
                NO "" 02/06 150 NO "" "") k
  for k in "${!values[@]}"; do
    [ "$k" = 5 ] || printf 'HEADER\r\n'
    printf '%s\r\n' "${values[k]}"
  done >"$1"
}
mkdir "$WORK/in" "$WORK/in/sub.app"
app "$WORK/in/b.app" BEE 1111
app "$WORK/in/A.APP" AY 2222
app "$WORK/a:b.APP" COLON 3333
app "$WORK/back\\slash.APP" SLASH 4444
tr -d '\r' <"$WORK/in/A.APP" >"$WORK/lf.APP"

(cd "$WORK" && setsid -w "$BIN" --print 'a:b.APP' 'back\slash.APP' in - <"$WORK/lf.APP" >out 2>err)
STATUS=$?
[ "$STATUS" = 0 ] || fail "--print host paths" "exit status $STATUS: $(cat "$WORK/err")"
headings=$(grep '^==> ' "$WORK/out" | tr '\n' '|')
[ "$headings" = "==> a:b.APP <==|==> 'back\\slash.APP' <==|==> in/A.APP <==|==> in/b.app <==|==> - <==|" ] ||
  fail "--print host paths" "headings were: $headings"
grep -q '^Your Name: SLASH$' "$WORK/out" || fail "--print host paths" "no SLASH block"

(cd "$WORK" && setsid -w "$BIN" --print in/A.APP NONE.APP in/b.app </dev/null >all 2>&1)
order=$(grep -n 'nodeapp: NONE.APP: No such file or directory\|^==> ' "$WORK/all" | cut -d: -f2- | tr '\n' '|')
[ "$order" = "==> in/A.APP <==|nodeapp: NONE.APP: No such file or directory|==> in/b.app <==|" ] ||
  fail "--print order" "stdout and stderr in one file: $order"

(cd "$WORK" && setsid -w "$BIN" --check in lf.APP </dev/null >out 2>err)
STATUS=$?
[ "$STATUS" = 1 ] || fail "--check" "exit status $STATUS"
[ "$(cat "$WORK/out")" = "lf.APP: lines end in LF alone; read as the lines they are [lf_line_ends]
lf.APP: the same applicant as in/A.APP (same name and voice phone, same BBS phone) [duplicate]" ] ||
  fail "--check" "stdout was: $(cat "$WORK/out")"
[ "$(cat "$WORK/err")" = "nodeapp: 1 of 3 applications needs a second look" ] ||
  fail "--check" "stderr was: $(cat "$WORK/err")"
no_escapes "--check"

# Devices and pipes do not keep a report reading: an operand, standard input among them, is read
# up to the most an application takes and named as too long; in a folder they are passed over.
# (Before, each of these ran until the test's time ran out.)
mkdir "$WORK/dev"
app "$WORK/dev/A.APP" DEV 5555
ln -s /dev/zero "$WORK/dev/ZERO.APP"
mkfifo "$WORK/dev/FIFO.APP"
ln -s FIFO.APP "$WORK/dev/LINK.APP"
(cd "$WORK" && setsid -w "$BIN" --json dev </dev/null >out 2>err)
STATUS=$?
[ "$STATUS" = 0 ] || fail "--json folder of devices" "exit status $STATUS: $(cat "$WORK/err")"
[ "$(grep -c '"file"' "$WORK/out")" = 1 ] && grep -q '"file": "dev/A.APP"' "$WORK/out" ||
  fail "--json folder of devices" "stdout was: $(head -c 300 "$WORK/out")"
[ ! -s "$WORK/err" ] || fail "--json folder of devices" "stderr was: $(cat "$WORK/err")"
(cd "$WORK" && setsid -w "$BIN" --json /dev/zero - dev/A.APP </dev/zero >out 2>err)
STATUS=$?
[ "$STATUS" = 1 ] || fail "--json /dev/zero" "exit status $STATUS"
grep -q '"file": "dev/A.APP"' "$WORK/out" || fail "--json /dev/zero" "stdout was: $(head -c 300 "$WORK/out")"
too_long="too long for an application (more than N bytes)"
[ "$(sed -E 's/than [0-9]+ bytes/than N bytes/' "$WORK/err")" = "nodeapp: /dev/zero: $too_long
nodeapp: -: $too_long" ] || fail "--json /dev/zero" "stderr was: $(cat "$WORK/err")"
# A pipe named as an operand is still read.
setsid -w "$BIN" --json <(cat "$WORK/dev/A.APP") </dev/null >"$WORK/out" 2>"$WORK/err"
STATUS=$?
[ "$STATUS" = 0 ] && grep -q '"name": "DEV"' "$WORK/out" ||
  fail "--json on a pipe" "status $STATUS, stderr was: $(cat "$WORK/err")"

# A door that cannot start says why, its names quoted, and ends with status 1, leaving nothing.
run --door "$WORK/no"$'\033'"such"
check "--door, no drop file" 1 "" "nodeapp: cannot read the drop file '$WORK/no'\$'\\033''such': No such file or directory
"
printf '0\r\n0\r\n38400\r\nBBS\r\n1\r\nJohn Smith\r\n' >"$WORK/DOOR32.SYS"
run --door "$WORK/DOOR32.SYS" --save-dir "$WORK/no such dir"
check "--door, no save folder" 1 "" "nodeapp: cannot make a folder in '$WORK/no such dir': No such file or directory
"
mkdir "$WORK/incoming"
run --door "$WORK/DOOR32.SYS" --save-dir "$WORK/incoming"
check "--door, no terminal" 1 "" "nodeapp: standard input is not a terminal: give the caller's socket with --socket FD
"
[ -z "$(ls -A "$WORK/incoming")" ] || fail "--door, no terminal" "left: $(ls -A "$WORK/incoming")"

if [ "$failures" -ne 0 ]; then
  echo "command_line: $failures failed" >&2
  exit 1
fi
echo "command_line: ok"
