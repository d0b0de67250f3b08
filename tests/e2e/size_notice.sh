#!/usr/bin/env bash
# On a terminal two rows short the notice says how to go on and how to quit; Ctrl C and Esc end
# the program there with the terminal given back (status 130 and 1).
. "$(dirname "$0")/lib.sh"

# The pane's shell reports a status above 128 as the signal it stands for: 130 reads "signal 2".
for case in "C-c signal_2" "Escape 1"; do
  set -- $case
  new_server
  start_wrapped
  wait_for "Vardenholm"
  tmx resize-window -t t -x 80 -y 23
  wait_for "this one is 80 x 23. Enlarge it to"
  wait_for "or press Ctrl C or Esc to quit."
  keys c  # an ordinary key is not taken behind the notice
  keys "$1"
  status=$(wait_exit)
  [ "$status" = "${2/_/ }" ] || fail "$1: exit status $status, not ${2/_/ }"
  check_restored
done
echo "size_notice: ok"
