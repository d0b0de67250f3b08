#!/usr/bin/env bash
# Runs a Windows test program under Wine with a console. Wine gives a program a console only
# when it starts from a terminal: it starts in a pseudo-terminal of script(1), its output going to
# a file (the console would draw it with cursor moves), shown afterwards. A test that skips for
# want of a console fails here.
# Usage: in_console.sh PROGRAM GTEST-ARGS... (WINEPREFIX and WINEDEBUG from the environment).
set -euo pipefail
command -v script >/dev/null || { echo "in_console: skipped (no script)"; exit 77; }
out=$(mktemp)
trap 'rm -f "$out"' EXIT
status=0
script -qec "$(printf '%q ' wine "$@") >$(printf '%q' "$out") 2>&1" /dev/null </dev/null >/dev/null || status=$?
cat "$out"
grep -q '^\[  PASSED  \] [1-9]' "$out" || { echo "in_console: no test passed" >&2; exit 1; }
if grep -q '^\[  SKIPPED \]' "$out"; then echo "in_console: a test skipped in the console" >&2; exit 1; fi
exit "$status"
