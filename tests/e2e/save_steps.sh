#!/usr/bin/env bash
# The steps of a save that keep the user's data, as the program makes them (traced by strace):
# the temporary file locked before it is written, written and synced before it is renamed over
# the old file, the folder synced after the rename; and where the folder takes no new file, room
# made for the new contents before the old file is rewritten in place, then synced.
. "$(dirname "$0")/lib.sh"

command -v strace >/dev/null || skip "no strace"
command -v python3 >/dev/null || skip "no python3"
# LeakSanitizer cannot run under ptrace, and a sanitizer build would end with status 1 for it.
trace=(env ASAN_OPTIONS=detect_leaks=0 strace -f -qq -y -o "$CTL/trace" -e trace=openat,flock,fallocate,write,ftruncate,fsync,fdatasync,rename,renameat,renameat2)

save_john() {
  save_john_over_old_and_quit
  [ "$(sed -n 2p "$1/JOHN1993.APP" | tr -d '\r')" = "JOHN SMITH" ] || fail "not saved in $1"
}

# Over an old file, in a folder that takes new files.
printf 'the old application\r\n' >"$WORK/JOHN1993.APP"
start "${trace[*]} \"$BIN\""
save_john "$WORK"
python3 "$(dirname "$0")/save_steps.py" replace "$CTL/trace" "$WORK/JOHN1993.APP" || fail "steps of the save"

# Over a file that can be written, in a folder that cannot: as user 65534 when root, from a copy
# of the binary that user can reach.
dir="$WORK/ro"
read_only_folder_with_john "$dir"
unprivileged_run
new_server
rm -f "$CTL/trace"
start "${trace[*]} $RUN" "$dir"
save_john "$dir"
python3 "$(dirname "$0")/save_steps.py" in_place "$CTL/trace" "$dir/JOHN1993.APP" || fail "steps of the rewrite in place"
echo "save_steps: ok"
