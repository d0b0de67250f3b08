#!/usr/bin/env bash
# Every field typed, saved and quit: the saved file holds exactly what was typed. With a second
# argument the file is also copied there, so that the files saved by builds for different
# machines can be compared (the program may be a wrapper that runs it under an emulator).
. "$(dirname "$0")/lib.sh"
copy_to=${2:+$(readlink -f "$2")}

start_wrapped
pass_notices
wait_for "Tarvex Node Application Form"
type_whole_application 1 20
wait_for "99:99/0"
quit_and_check y

f="$WORK/JOHN1993.APP"
check_whole_application "$f"
[ -z "$copy_to" ] || cp "$f" "$copy_to"
echo "whole_application: ok"
