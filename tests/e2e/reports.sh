#!/usr/bin/env bash
# Save two forms, then read them and other application files back with --print, --json, --csv
# and --check, the JSON and the CSV parsed by Python's own modules.
. "$(dirname "$0")/lib.sh"

start_wrapped
pass_notices
wait_for "Tarvex Node Application Form"
typed=("JOHN SMITH" "42" "123160" "12223331993" '12 Main St., Apt "B"' "Springfield"
       'The Hub, "Best" BBS' "15553334444" 'Wildcat! 3.0 \ beta' "FrontDoor" "YES" "USRobotics"
       "9600" "NO" "24 hours" "0206" "150" "NO" "1:234/5" "FidoNet 1:234/6")
for value in "${typed[@]}"; do
  keys -l "$value"
  keys Down
done
wait_for "FidoNet 1:234/6"
answer_save y
wait_for "QUIT Application:"
keys n
wait_for "MM/DD/YY"   # the form was reset after the save
quit_and_check y      # and the untouched form saved too

printf '%s\n' "JOHN SMITH" "42" "12/31/60" "1-222-333-1993" '12 Main St., Apt "B"' "Springfield" \
  'The Hub, "Best" BBS' "1-555-333-4444" 'Wildcat! 3.0 \ beta' "FrontDoor" "YES" "USRobotics" \
  "9600" "NO" "24 hours" "02/06" "150" "NO" "1:234/5" "FidoNet 1:234/6" >"$WORK/JOHN1993.APP.values"
printf '%s\n' "" "" "MM/DD/YY" " -   -   -" "" "" "" " -   -   -" "" "" "" "" "" "" "" \
  "YY/MM" "" "" "" "" >"$WORK/9999.APP.values"
[ -f "$WORK/JOHN1993.APP" ] && [ -f "$WORK/9999.APP" ] || fail "not saved: $(ls "$WORK")"
python3 "$(dirname "$0")/reports.py" "$BIN" "$WORK" JOHN1993.APP 9999.APP || fail "reports differ"
echo "reports: ok"
