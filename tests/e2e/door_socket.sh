#!/usr/bin/env bash
# The door on the caller's telnet socket (door_socket.py): a whole run to a save, then a hang-up.
. "$(dirname "$0")/lib.sh"

command -v python3 >/dev/null || skip "no python3"
python3 "$(dirname "$0")/door_socket.py" "$BIN" "$WORK" || fail "the door on a socket"
echo "door_socket: ok"
