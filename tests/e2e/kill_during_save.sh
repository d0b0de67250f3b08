#!/usr/bin/env bash
# The program killed in the middle of a save (by strace, as it enters its rename): the old file is
# whole, and the next save replaces it and leaves no temporary file behind.
. "$(dirname "$0")/lib.sh"

command -v strace >/dev/null || skip "no strace"
old='the old application\r\n'
printf "$old" >"$WORK/JOHN1993.APP"

fill_and_save() {
  pass_notices
  wait_for "Tarvex Node Application Form"
  type_john
  answer_save y
  answer_replace y
}

# SIGKILL at the entry of the save's rename, which never runs: killed between its write and
# its rename, with nothing left to chance.
start "strace -f -qq -o /dev/null -e trace=rename,renameat,renameat2 -e inject=rename,renameat,renameat2:error=ENOSYS:signal=SIGKILL $BIN"
fill_and_save
status=$(wait_exit)
[ "$status" = "signal 9" ] || fail "not killed at the rename: $status"
cmp -s <(printf "$old") "$WORK/JOHN1993.APP" || fail "the old file was changed by the killed save"
compgen -G "$WORK/.nodeapp-save-*" >/dev/null || fail "no temporary file: the kill came too late to test anything"

new_server
start_wrapped
save_john_over_old_and_quit
[ "$(sed -n 2p "$WORK/JOHN1993.APP" | tr -d '\r')" = "JOHN SMITH" ] || fail "the second save did not replace the file"
[ "$(ls -A "$WORK")" = "JOHN1993.APP" ] || fail "left in the folder: $(ls -A "$WORK")"
echo "kill_during_save: ok"
