#!/usr/bin/env bash
# A Latin-1 terminal (a Linux console set up so, say): a loaded name with code page 437 letters
# reaches it as Latin-1 bytes, glyphs Latin-1 lacks as look-alikes, and no byte 0x80-0x9f is
# ever sent (such terminals take those as controls that swallow what follows).
. "$(dirname "$0")/lib.sh"

# The name: J O S, é ü § from the code page, a frame glyph and a smiling face Latin-1 lacks.
write_app ONLY.APP "JOS\x82 \x81\x15 \xc4\x01" "1-555-555-0101" "The Board"

# With the locale sources at hand, a locale whose name does not say its charset: only the C
# library can tell. Without, the charset the name says.
loc=de_DE.ISO-8859-1
mkdir "$WORK/locale"
if command -v localedef >/dev/null && localedef -i de_DE -f ISO-8859-1 "$WORK/locale/de_DE" 2>/dev/null; then
  loc=de_DE
fi

# What the pane is sent is recorded from its first byte (in $OUTPUT).
cat >"$WORK/l1.sh" <<WRAP
exec env LOCPATH="$WORK/locale" LC_ALL=$loc LANG=$loc "$BIN"
WRAP
chmod +x "$WORK/l1.sh"
BIN="$WORK/l1.sh"
start_wrapped

pass_notices
wait_for "Tarvex Node Application Form"
keys C-F5            # the only application file: loaded at once
wait_for "The Board"
sleep 0.3
out() { LC_ALL=C grep -c "$1" "$OUTPUT" || true; }
[ "$(out $'JOS\xe9 \xfc\xa7 \033(0q\033(Bo')" -ge 1 ] || fail "the name not sent in Latin-1: $(od -c "$OUTPUT" | grep -m1 'J   O   S')"
# (The writer draws a frame's pieces in the order that costs least, not always corner first.)
[ "$(out $'\033(0[lqkmjx]')" -ge 1 ] || fail "frames not drawn with the line-drawing set"
quit_and_check n
tmx pipe-pane -t t
[ "$(out $'[\x80-\x9f]')" = 0 ] || fail "a byte 0x80-0x9f reached the terminal"
[ "$(out $'\xe2\x94')" = 0 ] || fail "UTF-8 reached the terminal"
echo "latin1: ok ($loc)"
