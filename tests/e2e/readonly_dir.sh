#!/usr/bin/env bash
# A save in a directory the user cannot write, over a file the user can: the file is rewritten
# in place and the save succeeds. Root passes through permission bits, so as root the program
# runs as user 65534.
. "$(dirname "$0")/lib.sh"

dir="$WORK/ro"
read_only_folder_with_john "$dir"
unprivileged_run
start "$RUN" "$dir"
# "File Saved..." stands for only 0.7 s, too short to be sure of seeing; the file tells.
save_john_over_old_and_quit

f="$dir/JOHN1993.APP"
[ "$(tr -cd '\r' <"$f" | wc -c)" = 39 ] || { cat -A "$f" >&2; fail "not the 39 lines of the new save"; }
[ "$(sed -n 2p "$f" | tr -d '\r')" = "JOHN SMITH" ] || fail "name not saved"
[ "$(ls -A "$dir")" = "JOHN1993.APP" ] || fail "other files in the folder: $(ls -A "$dir")"
echo "readonly_dir: ok"
