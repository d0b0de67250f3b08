#include "terminal/key_decoder.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "platform/keys.h"

namespace nodeapp {
namespace {

// A std::string and not a literal, so that E + "[A" concatenates. It also keeps the hex escape
// apart from the text after it: in one literal, an escape followed by a letter from A to F or a
// digit would swallow that character.
const std::string E = "\x1b";

using keys::Key;
// Keys by name, as the key table has them.
std::string K(Key k) { return keys::text_of(k); }
std::string Shift(Key k) { return keys::text_of(k, keys::kShift); }
std::string Ctrl(Key k) { return keys::text_of(k, keys::kCtrl); }
std::string Alt(Key k) { return keys::text_of(k, keys::kAlt); }
// The char overloads sit beside the Key ones and the argument's type picks between them: Ctrl('d')
// is a letter with Ctrl, Ctrl(Key::left) a named key with Ctrl.
std::string Ctrl(char c) { return keys::text_of(c, keys::kCtrl); }
std::string Alt(char c) { return keys::text_of(c, keys::kAlt); }
// A typed character by its code page 437 code.
std::string C(int code) { return keys::plain(static_cast<unsigned char>(code)); }

// Events as comparable texts: a key's text, or "mouse x,y,L" with L 1 or 0 for the left button.
std::vector<std::string> texts(const std::vector<InputEvent>& events) {
  std::vector<std::string> r;
  for (const auto& e : events) {
    if (e.kind == InputEvent::Kind::key) {
      // The key text can hold a zero byte, as extended keys are a zero followed by a code. It must
      // stay a std::string from here on; passing it through a C string would cut it to nothing.
      r.push_back(e.key);
    } else {
      r.push_back("mouse " + std::to_string(e.mouse.x) + "," + std::to_string(e.mouse.y) + "," +
                  (e.mouse.left ? "1" : "0"));
    }
  }
  return r;
}

// The expected side of a mouse event. It must build the same format as the mouse branch of texts,
// or comparisons fail for the wrong reason: mouse_text(72, 32, true) is "mouse 72,32,1".
std::string mouse_text(int x, int y, bool left) {
  return "mouse " + std::to_string(x) + "," + std::to_string(y) + "," + (left ? "1" : "0");
}

// Bytes made readable for failure messages.
std::string show(std::string_view bytes) {
  std::string r;
  for (char ch : bytes) {
    // Where char is signed, byte E9 would be negative: it would pass the test for values below
    // 0x20 and print as FFFFFFE9. As unsigned char it prints as <E9>.
    auto c = static_cast<unsigned char>(ch);
    if (c == 0x1b) {
      r += "ESC ";
    } else if (c < 0x20 || c >= 0x7f) {
      // Two hex digits, two brackets and the terminator take five bytes, so eight are enough for
      // one byte's text.
      char buf[8];
      std::snprintf(buf, sizeof buf, "<%02X>", c);
      r += buf;
    } else {
      r += static_cast<char>(c);
    }
  }
  return r;
}

// Sixty seconds in the decoder's microseconds. It has to lie beyond any wait started by the reads
// of a test, since expire at this time is meant to settle whatever is still pending.
constexpr std::int64_t kLater = 60'000'000;

// The events for bytes that arrive in one read, with every wait run out afterwards.
std::vector<std::string> decode(std::string_view bytes, KeyDecoder::Options options = {}) {
  // A new decoder for each call, so a half-read sequence, an open paste or a held mouse button
  // cannot leak from one table row into the next.
  KeyDecoder d(options);
  std::vector<InputEvent> out;
  d.feed(bytes, 0, out);
  // Without this a trailing Esc would never come out as a key and an unfinished sequence would
  // stay pending, so rows that end in the middle of something could not be checked.
  d.expire(kLater, out);
  // -1 means that no wait is running, so this also proves that nothing is left half-read. It is an
  // EXPECT because a fatal ASSERT returns without a value and cannot be used in a function that
  // returns one.
  EXPECT_EQ(d.deadline_us(), -1);
  return texts(out);
}

// One table row. The family is both the label in a failure message and the choice of decoder
// options; the bytes may hold several keys in a row; an empty list of keys means the bytes must
// give no event at all.
struct Case {
  const char* family;
  std::string bytes;
  std::vector<std::string> keys;
};

// The decoder's options for a family named in a table: the family decides only where terminals'
// keys really differ; all the others are read alike.
KeyDecoder::Options family_options(std::string_view family) {
  KeyDecoder::Options o;
  if (family.starts_with("kitty")) o.family = KeyFamily::kitty;
  if (family.starts_with("Linux console")) o.family = KeyFamily::linux_console;
  if (family.starts_with("SyncTERM")) o.family = KeyFamily::ansi_bbs, o.charset = Charset::cp437;
  return o;
}

void check_table(const std::vector<Case>& cases) {
  for (const auto& c : cases) {
    // The rows share one EXPECT line, so the trace is what tells which row failed. As the check is
    // not fatal, the rows after a failing one still run.
    SCOPED_TRACE(std::string(c.family) + ": " + show(c.bytes));
    EXPECT_EQ(decode(c.bytes, family_options(c.family)), c.keys);
  }
}


TEST(KeyDecoder, KeysOfEveryTerminalFamily) {
  check_table({
      {"xterm", E + "OP", {keys::kF1}},
      {"xterm", E + "[H", {keys::kHome}},
      {"xterm", E + "OH", {keys::kHome}},
      {"xterm", E + "[A", {keys::kUp}},
      {"xterm", E + "OA", {keys::kUp}},
      {"xterm", E + "[5~", {keys::kPgUp}},
      {"xterm", E + "[D", {keys::kLeft}},
      {"xterm", E + "OD", {keys::kLeft}},
      {"xterm", E + "[C", {keys::kRight}},
      {"xterm", E + "[F", {keys::kEnd}},
      {"xterm", E + "OF", {keys::kEnd}},
      {"xterm", E + "[B", {keys::kDown}},
      {"xterm", E + "[6~", {keys::kPgDn}},
      {"xterm", E + "[2~", {keys::kIns}},
      {"xterm", E + "[3~", {keys::kDel}},
      {"xterm", E + "[15;5~", {keys::kCtrlF5}},
      {"xterm", E + "[19;5~", {keys::kCtrlF8}},
      {"xterm", E + "[21;5~", {keys::kCtrlF10}},
      {"xterm", E + "[15~", {K(Key::f5)}},
      {"xterm", E + "[21~", {K(Key::f10)}},
      {"xterm", E + "OQ", {K(Key::f2)}},
      {"xterm", E + "[1;5P", {Ctrl(Key::f1)}},
      {"xterm", E + "[1;2P", {Shift(Key::f1)}},
      {"xterm", E + "[1;3P", {Alt(Key::f1)}},
      {"xterm", E + "[20;2~", {Shift(Key::f9)}},
      {"xterm", E + "[1;5D", {Ctrl(Key::left)}},
      {"xterm", E + "[1;5C", {Ctrl(Key::right)}},
      {"xterm", E + "[1;5F", {Ctrl(Key::end)}},
      {"xterm", E + "[6;5~", {Ctrl(Key::pg_dn)}},
      {"xterm", E + "[1;5H", {Ctrl(Key::home)}},
      {"xterm", E + "[5;5~", {Ctrl(Key::pg_up)}},
      {"xterm", E + "[1;2A", {keys::kUp}},
      {"xterm", E + "[1;3A", {Alt(Key::up)}},
      {"xterm", E + "[1;6D", {Ctrl(Key::left)}},  // Ctrl beats Shift, as on the PC
      {"xterm", E + "[1;7P", {Alt(Key::f1)}},  // Alt beats Ctrl
      {"xterm", E + "[Z", {Shift(Key::tab)}},
      {"xterm", E + "[23~", {K(Key::f11)}},
      {"xterm", E + "[27;5;100~", {Ctrl('d')}},  // modifyOtherKeys Ctrl D
      {"xterm", E + "O5P", {Ctrl(Key::f1)}},         // old xterm modifier in SS3
      {"xterm keypad", E + "Op" + E + "Ow" + E + "Ok" + E + "OM", {"0", "7", "+", keys::kEnter}},
      {"SyncTERM", E + "[11~", {keys::kF1}},
      {"SyncTERM", E + "[@", {keys::kIns}},
      {"SyncTERM", E + "[H", {keys::kHome}},
      {"SyncTERM", E + "[K", {keys::kEnd}},
      {"SyncTERM", E + "[V", {keys::kPgUp}},
      {"SyncTERM", E + "[U", {keys::kPgDn}},
      {"SyncTERM", "\x08", {keys::kBackspace}},
      {"SyncTERM", "\x7f", {keys::kDel}},
      {"SyncTERM", E + "[15;5~", {keys::kCtrlF5}},
      {"SyncTERM", E + "[19;5~", {keys::kCtrlF8}},
      {"SyncTERM", E + "[21;5~", {keys::kCtrlF10}},
      {"SyncTERM", E + "5", {keys::kCtrlF5}},  // Alt 5
      {"SyncTERM", std::string("\r\0", 2), {keys::kEnter}},
      {"SyncTERM", "\r\n", {keys::kEnter}},
      {"SyncTERM", "\x81", {"\x81"}},  // code page 437 as it is: u with diaeresis
      // Elsewhere these are st's Shift End, and no keys.
      {"xterm", E + "[K", {Shift(Key::end)}},
      {"xterm", E + "[V", {}},
      {"VTE", E + "OP", {keys::kF1}},
      {"VTE", E + "[H", {keys::kHome}},
      {"VTE", E + "[F", {keys::kEnd}},
      {"VTE", E + "[15;5~", {keys::kCtrlF5}},
      {"VTE", E + "[19;5~", {keys::kCtrlF8}},
      {"VTE", E + "[21;5~", {keys::kCtrlF10}},
      {"kitty", E + "OP", {keys::kF1}},
      {"kitty", E + "[P", {keys::kF1}},
      {"kitty", E + "[13;5~", {Ctrl(Key::f3)}},
      {"kitty", E + "[15;5~", {keys::kCtrlF5}},
      {"kitty", E + "[15;5:1~", {keys::kCtrlF5}},
      {"kitty", E + "[15;5:3~", {}},  // release
      {"kitty", E + "[1;1:3A", {}},
      {"kitty", E + "[7~", {keys::kHome}},
      {"kitty", E + "[8~", {keys::kEnd}},
      {"alacritty", E + "OP", {keys::kF1}},
      {"alacritty", E + "[H", {keys::kHome}},
      {"alacritty", E + "[F", {keys::kEnd}},
      {"alacritty", E + "[15;5~", {keys::kCtrlF5}},
      {"alacritty", E + "[19;5~", {keys::kCtrlF8}},
      {"alacritty", E + "[21;5~", {keys::kCtrlF10}},
      {"Windows Terminal", E + "OP", {keys::kF1}},
      {"Windows Terminal", E + "[H", {keys::kHome}},
      {"Windows Terminal", E + "[F", {keys::kEnd}},
      {"Windows Terminal", E + "[5~", {keys::kPgUp}},
      {"Windows Terminal", E + "[6~", {keys::kPgDn}},
      {"Windows Terminal", E + "[15;5~", {keys::kCtrlF5}},
      {"Windows Terminal", E + "[19;5~", {keys::kCtrlF8}},
      {"Windows Terminal", E + "[21;5~", {keys::kCtrlF10}},
      {"tmux", E + "[1~", {keys::kHome}},
      {"tmux", E + "[4~", {keys::kEnd}},
      {"tmux", E + "OP", {keys::kF1}},
      {"tmux", E + "OA", {keys::kUp}},
      {"tmux", E + "[15;5~", {keys::kCtrlF5}},
      {"tmux", E + "[1;5D", {Ctrl(Key::left)}},
      {"GNU screen", E + "[1~", {keys::kHome}},
      {"GNU screen", E + "[4~", {keys::kEnd}},
      {"GNU screen", E + "OP", {keys::kF1}},
      {"GNU screen", E + "OB", {keys::kDown}},
      {"GNU screen", E + "[21;5~", {keys::kCtrlF10}},
      {"rxvt-unicode", E + "[11~", {keys::kF1}},
      {"rxvt-unicode", E + "[7~", {keys::kHome}},
      {"rxvt-unicode", E + "[8~", {keys::kEnd}},
      {"rxvt-unicode", E + "[15^", {keys::kCtrlF5}},
      {"rxvt-unicode", E + "[19^", {keys::kCtrlF8}},
      {"rxvt-unicode", E + "[21^", {keys::kCtrlF10}},
      {"rxvt-unicode", E + "[11^", {Ctrl(Key::f1)}},
      {"rxvt-unicode", E + "[7^", {Ctrl(Key::home)}},
      {"rxvt-unicode", E + "[8^", {Ctrl(Key::end)}},
      {"rxvt-unicode", E + "[5^", {Ctrl(Key::pg_up)}},
      {"rxvt-unicode", E + "Od", {Ctrl(Key::left)}},
      {"rxvt-unicode", E + "Oc", {Ctrl(Key::right)}},
      {"rxvt-unicode", E + "[a", {keys::kUp}},
      {"rxvt-unicode", E + "[2$", {keys::kIns}},
      {"rxvt-unicode", E + "[15$", {Shift(Key::f5)}},
      {"rxvt-unicode", E + "[28~", {Shift(Key::f5)}},
      {"rxvt-unicode", E + "[15@", {keys::kCtrlF5}},
      {"rxvt-unicode", E + E + "[11~", {Alt(Key::f1)}},
      {"rxvt-unicode", E + E + "[A", {Alt(Key::up)}},
      {"PuTTY", E + "[11~", {keys::kF1}},
      {"PuTTY", E + "[12~", {K(Key::f2)}},
      {"PuTTY", E + "[14~", {K(Key::f4)}},
      {"PuTTY", E + "[1~", {keys::kHome}},
      {"PuTTY", E + "[4~", {keys::kEnd}},
      {"PuTTY", E + "[2~", {keys::kIns}},
      {"PuTTY", E + "[3~", {keys::kDel}},
      {"PuTTY", E + "[15;5~", {keys::kCtrlF5}},
      {"Linux console", E + "[[A", {keys::kF1}},
      {"Linux console", E + "[[E", {K(Key::f5)}},
      {"Linux console", E + "[17~", {K(Key::f6)}},
      {"Linux console", E + "[19~", {K(Key::f8)}},
      {"Linux console", E + "[21~", {K(Key::f10)}},
      {"Linux console", E + "[1~", {keys::kHome}},
      {"Linux console", E + "[4~", {keys::kEnd}},
      {"Linux console", E + "[G", {}},  // keypad 5
  });
}

// Home, End, Insert and Delete as each family sends them: with cursor keys in application mode
// (DECCKM, as the program runs them) and without, and st's with its keypad in either mode.
TEST(KeyDecoder, EditingKeysOfEveryFamilyInBothKeypadModes) {
  const std::string Home = keys::kHome, End = keys::kEnd, Ins = keys::kIns, Del = keys::kDel;
  // The order of this list fixes the order of the sequences in the byte strings below: Home, End,
  // Insert, Delete in a single read.
  const std::vector<std::string> editing = {Home, End, Ins, Del};
  // The forms differ only in Home and End; Insert and Delete are "[2~" and "[3~" in all three
  // strings.
  const std::string csi_forms = E + "[H" + E + "[F" + E + "[2~" + E + "[3~";
  const std::string ss3_forms = E + "OH" + E + "OF" + E + "[2~" + E + "[3~";
  const std::string vt_forms = E + "[1~" + E + "[4~" + E + "[2~" + E + "[3~";
  // The second name of a pair is only a label for the run in application mode. It begins with the
  // first name, so family_options picks the same options for both.
  const std::pair<const char*, const char*> xterm_like[] = {
      {"xterm", "xterm cursor keys"},     {"VTE", "VTE cursor keys"},
      {"Konsole", "Konsole cursor keys"}, {"kitty", "kitty cursor keys"},
      {"alacritty", "alacritty cursor keys"}, {"mlterm", "mlterm cursor keys"},
  };
  for (const auto& [plain, application] : xterm_like)
    check_table({{plain, csi_forms, editing}, {application, ss3_forms, editing}});
  // These send Home and End as numbered keys, "[1~" and "[4~", and not as the letters H and F.
  for (const char* family : {"PuTTY", "st keypad", "tmux", "GNU screen", "Linux console"})
    check_table({{family, vt_forms, editing}});
  // Here one sequence has several meanings. The st rows run with default options, under which a
  // bare "[P" is Delete and a bare "[4h" is Insert. The exact parameters decide: "[4h" is a key
  // but "[4;1h" and "[20h" are not, and "[2K" is Delete while "[1K" is nothing. Loosening the
  // match to the final letter alone would turn ordinary mode sequences into keys.
  check_table({
      {"rxvt-unicode", E + "[7~" + E + "[8~" + E + "[2~" + E + "[3~", {Home, End, Ins, Del}},
      {"st", E + "[H" + E + "[4~" + E + "[4h" + E + "[P", {Home, End, Ins, Del}},
      // st as the program runs it: cursor keys in application mode, its keypad numeric.
      {"st cursor keys", E + "[1~" + E + "[4~" + E + "[4h" + E + "[P" + E + "OA", {Home, End, Ins, Del, keys::kUp}},
      {"st Shift Insert, Ctrl Insert", E + "[4l" + E + "[L", {Ins, Ctrl(Key::ins)}},
      {"st Shift Delete, Shift End, Ctrl End", E + "[2K" + E + "[K" + E + "[J", {Del, End, Ctrl(Key::end)}},
      {"st keypad Ctrl Delete", E + "[3;5~", {Ctrl(Key::del)}},
      {"st Alt Delete", E + E + "[P", {Alt(Key::del)}},
      // CSI P alone: st's Delete, kitty's F1 (its own encoding), the console's Pause key. With
      // parameters it is F1 everywhere.
      {"kitty", E + "[P", {keys::kF1}},
      {"Linux console", E + "[P", {}},
      {"xterm", E + "[1;2P", {Shift(Key::f1)}},
      {"kitty", E + "[1;5P", {Ctrl(Key::f1)}},
      {"st", E + "[1;5P", {Ctrl(Key::f1)}},
      {"VTE", E + "[1;3P", {Alt(Key::f1)}},
      // Other modes are not keys.
      {"st", E + "[4;1h" + E + "[h" + E + "[20h" + E + "[4m" + E + "[1K" + E + "[3J" + E + "[2L", {}},
  });
}

// The numeric keypad in application mode sends SS3 sequences; each is the main keyboard's key.
TEST(KeyDecoder, ApplicationKeypadGivesTheMainKeyboardsKeys) {
  // The final letters p to y stand for 0 to 9 in order, so "Op" is 0, "Ow" is 7 and "Oy" is 9.
  const std::string digits = E + "Op" + E + "Oq" + E + "Or" + E + "Os" + E + "Ot" + E + "Ou" + E + "Ov" + E + "Ow" +
                             E + "Ox" + E + "Oy";
  const std::vector<std::string> digit_keys = {"0", "1", "2", "3", "4", "5", "6", "7", "8", "9"};
  // Operators have no such run of letters, so the sequences are paired with the list below one by
  // one: n is the point, o the slash, j the star, m the minus, k the plus, M Enter and X the
  // equals sign.
  const std::string operators = E + "On" + E + "Oo" + E + "Oj" + E + "Om" + E + "Ok" + E + "OM" + E + "OX";
  const std::vector<std::string> operator_keys = {".", "/", "*", "-", "+", keys::kEnter, "="};
  // Two rows for each name: the common keypad letters must read alike with default, kitty and
  // console options.
  for (const char* family : {"xterm", "VTE", "Konsole", "mlterm", "st", "PuTTY", "tmux", "GNU screen",
                             "kitty", "Linux console"}) {
    check_table({{family, digits, digit_keys}, {family, operators, operator_keys}});
  }
  // The console disagrees with the others on four letters. "OQ", "OR" and "OS" are slash, star and
  // minus there but F2, F3 and F4 with default options, and "Ol" is plus there but a comma
  // elsewhere. In "O2p" the 2 is a Shift parameter and leaves the digit as it is.
  check_table({
      {"xterm", E + "Ol", {","}},
      {"xterm Shift", E + "O2p" + E + "O2k", {"0", "+"}},
      {"Linux console", E + "Ol" + E + "OS" + E + "OR" + E + "OQ", {"+", "-", "*", "/"}},
      {"xterm", E + "OQ" + E + "OR" + E + "OS", {K(Key::f2), K(Key::f3), K(Key::f4)}},
      // A phone number typed on the keypad.
      {"xterm", E + "Op" + E + "Oq" + E + "Ow" + E + "Om" + E + "Os" + E + "Ou" + E + "Ov",
       {"0", "1", "7", "-", "3", "5", "6"}},
      // The keypad's cursor keys (Num Lock off) stay cursor keys.
      {"xterm keypad", E + "OA" + E + "OB" + E + "OC" + E + "OD", {keys::kUp, keys::kDown, keys::kRight, keys::kLeft}},
      {"xterm keypad", E + "[5~" + E + "[6~" + E + "OH" + E + "OF", {keys::kPgUp, keys::kPgDn, keys::kHome, keys::kEnd}},
      {"xterm keypad 5", E + "[E" + E + "OE", {}},
  });
}

// Outside UTF-8 the terminal sends its locale's charset, one byte a character.
TEST(KeyDecoder, EightBitCharsetsAreReadAsSuch) {
  // A row carries its charset because check_table can choose options only from a family name.
  struct C8 {
    Charset charset;
    std::string bytes;
    std::vector<std::string> keys;
  };
  // Expected values are code page 437 codes, not the bytes sent: E9 is e acute in Latin-1 and
  // becomes 130. A byte whose character has no such code gives nothing, which is why BD is one
  // half (171) in Latin-1 but vanishes in Latin-9, where it is the oe ligature. In "\x9b" "A" the
  // literal is split since A is a hex digit; the letter that comes out shows that 9B did not start
  // a control sequence, as that would have given Up.
  const C8 cases[] = {
      {Charset::latin1, "\xe9", {C(130)}},
      {Charset::latin1, "xy\xb5z", {"x", "y", C(230), "z"}},
      {Charset::latin1, "\xb0\xb1\xb8", {C(248), C(241)}},
      {Charset::latin1, "\xbd\xff\xa0", {C(171), C(152), C(255)}},
      {Charset::latin1, "\x85\x9b" "A", {"A"}},     // C1 bytes are no characters
      {Charset::latin1, "\xc3\xa9", {}},            // not read as UTF-8: A tilde, copyright
      {Charset::latin1, E + "\xe9", {}},            // Alt + a letter the PC has no key for
      {Charset::latin1, E + "1", {keys::kF1}},
      {Charset::latin9, "\xe9\xa4\xbd", {C(130)}},  // the euro sign and oe ligature are not in code page 437
      {Charset::ascii, "a\xe9\xc3\xa9" "b", {"a", "b"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(show(c.bytes));
    KeyDecoder::Options o;
    o.charset = c.charset;
    // The same bytes can decode differently under UTF-8, so the charset has to be set before the
    // decoder is built.
    EXPECT_EQ(decode(c.bytes, o), c.keys);
  }
}

TEST(KeyDecoder, KittyKeyReports) {
  check_table({
      {"kitty", E + "[27u", {keys::kEsc}},
      {"kitty", E + "[13u", {keys::kEnter}},
      {"kitty", E + "[9u", {K(Key::tab)}},
      {"kitty", E + "[127u", {keys::kBackspace}},
      {"kitty", E + "[127;5u", {keys::kCtrlBackspace}},
      {"kitty", E + "[9;2u", {Shift(Key::tab)}},
      {"kitty", E + "[97;5u", {Ctrl('a')}},
      {"kitty", E + "[100;5u", {Ctrl('d')}},
      {"kitty", E + "[101;5u", {Ctrl('e')}},
      {"kitty", E + "[115;5u", {Ctrl('s')}},
      {"kitty", E + "[120;5u", {Ctrl('x')}},
      {"kitty", E + "[99;5u", {Ctrl('c')}},
      {"kitty", E + "[122;5u", {Ctrl('z')}},
      {"kitty", E + "[97u", {"a"}},
      {"kitty", E + "[97;2u", {"A"}},
      {"kitty", E + "[97:65;2u", {"A"}},
      {"kitty", E + "[51:35;2u", {"#"}},
      {"kitty", E + "[51;2u", {"#"}},
      {"kitty", E + "[97;2;65u", {"A"}},
      {"kitty", E + "[97;129u", {"a"}},  // Num Lock is no modifier
      {"kitty", E + "[97;1:2u", {"a"}},  // repeat
      {"kitty", E + "[97;1:3u", {}},     // release
      {"kitty", E + "[233u", {C(130)}},
      {"kitty", E + "[97;3u", {Alt('a')}},
      {"kitty", E + "[49;3u", {keys::kF1}},
      {"kitty", E + "[53;3u", {keys::kCtrlF5}},
      {"kitty", E + "[56;3u", {keys::kCtrlF8}},
      {"kitty", E + "[48;3u", {keys::kCtrlF10}},
      {"kitty", E + "[57399u", {"0"}},
      {"kitty", E + "[57408u", {"9"}},
      {"kitty", E + "[57409u", {"."}},
      {"kitty", E + "[57414u", {keys::kEnter}},
      {"kitty", E + "[57417u", {keys::kLeft}},
      {"kitty", E + "[57419u", {keys::kUp}},
      {"kitty", E + "[57422u", {keys::kPgDn}},
      {"kitty", E + "[57423u", {keys::kHome}},
      {"kitty", E + "[57424u", {keys::kEnd}},
      {"kitty", E + "[57425u", {keys::kIns}},
      {"kitty", E + "[57426u", {keys::kDel}},
      {"kitty", E + "[57417;5u", {Ctrl(Key::left)}},
      {"kitty", E + "[57376u", {}},  // F13
      {"kitty", E + "[57441u", {}},  // left Shift alone
  });
}

TEST(KeyDecoder, ControlAndPrintableBytes) {
  // A control byte is its letter's code less 0x40, so 04 is Ctrl D and 1C is Ctrl backslash. CR
  // directly followed by LF gives one Enter, but a repeated CR or LF gives one each. The zero byte
  // is built with a count because a plain literal would end at it and leave an empty string.
  check_table({
      {"letters", "aZ~ ", {"a", "Z", "~", " "}},
      {"Enter", "\r", {keys::kEnter}},
      {"LF", "\n", {keys::kEnter}},
      {"CR LF is one line end", "\r\n", {keys::kEnter}},
      {"two Enters", "\r\r", {keys::kEnter, keys::kEnter}},
      {"LF LF", "\n\n", {keys::kEnter, keys::kEnter}},
      {"Tab", "\t", {K(Key::tab)}},
      {"Ctrl D E S X C Z", "\x04\x05\x13\x18\x03\x1a", {Ctrl('d'), Ctrl('e'), Ctrl('s'), Ctrl('x'), Ctrl('c'), Ctrl('z')}},
      {"Ctrl backslash", "\x1c", {Ctrl('\\')}},
      {"Ctrl Space", std::string(1, '\0'), {Ctrl(' ')}},
  });
}

// Outside a paste, CR and LF join into one Enter only within a single read. In separate reads they
// count as two keystrokes, even just 1000 microseconds apart. PasteSpansReads below shows the
// opposite rule for pasted text.
TEST(KeyDecoder, CrAndLfInSeparateReadsAreTwoKeys) {
  KeyDecoder d({});
  std::vector<InputEvent> out;
  d.feed("\r", 0, out);
  d.feed("\n", 1000, out);
  EXPECT_EQ(texts(out), (std::vector<std::string>{keys::kEnter, keys::kEnter}));
}

// The byte equal to the terminal's erase character is Backspace and the other of 7F and 08 is Ctrl
// Backspace. With verase 08, byte 08 is Backspace and 7F is Ctrl Backspace; with 7F it is the
// other way round.
TEST(KeyDecoder, EraseByteFollowsVerase) {
  struct V {
    unsigned char verase;
    char byte;
    std::string key;
  };
  const V cases[] = {
      {0x7f, '\x7f', keys::kBackspace}, {0x7f, '\x08', keys::kCtrlBackspace},
      {0x08, '\x08', keys::kBackspace}, {0x08, '\x7f', keys::kCtrlBackspace},
      // A VERASE that is neither byte: DEL stays Backspace, as most terminals send it.
      {0x00, '\x7f', keys::kBackspace}, {0x00, '\x08', keys::kCtrlBackspace},
  };
  for (const auto& c : cases) {
    // Both values are printed as numbers, since neither byte has a visible character.
    SCOPED_TRACE("verase " + std::to_string(c.verase) + " byte " + std::to_string(c.byte));
    KeyDecoder::Options o;
    o.verase = c.verase;
    EXPECT_EQ(decode(std::string(1, c.byte), o), std::vector<std::string>{c.key});
  }
}

TEST(KeyDecoder, AltKeysAndTheAltDigitStandIns) {
  // Esc and a letter in one read is Alt with that letter, and case is lost: Esc A is Alt a. Only
  // the digits 1, 5, 8 and 0 stand in for function keys; Esc 2 and Esc 9 remain Alt digits. Alt
  // with a character that has no such key, like "!" or e acute, gives nothing, not even the bare
  // character. The single bytes B0, B1, B5 and B8 are continuation bytes without a lead in UTF-8
  // and are dropped.
  check_table({
      {"Esc 1", E + "1", {keys::kF1}},
      {"Esc 5", E + "5", {keys::kCtrlF5}},
      {"Esc 8", E + "8", {keys::kCtrlF8}},
      {"Esc 0", E + "0", {keys::kCtrlF10}},
      // Typed characters, never commands: xterm's Alt digits without meta-sends-escape are
      // these, and so are keys of many keyboards (a German ° key, AltGr M for µ).
      {"degree U+00B0", "\xc2\xb0", {C(248)}},
      {"plus-minus U+00B1", "\xc2\xb1", {C(241)}},
      {"micro U+00B5", "\xc2\xb5", {C(230)}},
      {"cedilla U+00B8: not in code page 437", "\xc2\xb8", {}},
      {"x y micro z", "xy\xc2\xb5z", {"x", "y", C(230), "z"}},
      {"a degree b", "a\xc2\xb0" "b", {"a", C(248), "b"}},
      {"8-bit byte B1 in UTF-8", "\xb1", {}},
      {"8-bit byte B5 in UTF-8", "\xb5", {}},
      {"8-bit byte B8 in UTF-8", "\xb8", {}},
      {"8-bit byte B0 in UTF-8", "\xb0", {}},
      {"Alt a", E + "a", {Alt('a')}},
      {"Alt A", E + "A", {Alt('a')}},
      {"Alt z", E + "z", {Alt('z')}},
      {"Alt q", E + "q", {Alt('q')}},
      {"Alt 2", E + "2", {Alt('2')}},
      {"Alt 9", E + "9", {Alt('9')}},
      {"Alt -", E + "-", {Alt('-')}},
      {"Alt Enter", E + "\r", {Alt(Key::enter)}},
      {"Alt Backspace", E + "\x7f", {Alt(Key::backspace)}},
      {"Alt e-acute", E + "\xc3\xa9", {}},
      {"Alt !", E + "!", {}},
      {"Esc Esc then a", E + E + "a", {keys::kEsc, Alt('a')}},
  });
}

// Esc may be a key or the start of a sequence, so it is held back until its deadline, which is the
// time of the read plus kEscWaitUs.
TEST(KeyDecoder, LoneEscWaitsForTheNextByte) {
  KeyDecoder d({});
  std::vector<InputEvent> out;
  d.feed(E, 1000, out);
  EXPECT_TRUE(out.empty());
  EXPECT_EQ(d.deadline_us(), 1000 + KeyDecoder::kEscWaitUs);
  // One microsecond early must neither release the key nor move the deadline; a caller may call
  // expire too soon without harm.
  d.expire(1000 + KeyDecoder::kEscWaitUs - 1, out);
  EXPECT_TRUE(out.empty());
  EXPECT_EQ(d.deadline_us(), 1000 + KeyDecoder::kEscWaitUs);
  // The deadline itself already counts as expired. If it did not, a caller that sleeps until
  // exactly deadline_us would wake up and get nothing.
  d.expire(1000 + KeyDecoder::kEscWaitUs, out);
  EXPECT_EQ(texts(out), std::vector<std::string>{keys::kEsc});
  EXPECT_EQ(d.deadline_us(), -1);
}

// Three reads, one byte each, with 10'000 microseconds between them. Nothing may come out for the
// Esc or the bracket on their own, and finishing the sequence has to clear the deadline.
TEST(KeyDecoder, EscThenSequenceWithinTheWaitIsOneKey) {
  KeyDecoder d({});
  std::vector<InputEvent> out;
  d.feed(E, 0, out);
  d.feed("[", 10'000, out);
  d.feed("A", 20'000, out);
  EXPECT_EQ(texts(out), std::vector<std::string>{keys::kUp});
  EXPECT_EQ(d.deadline_us(), -1);
}

TEST(KeyDecoder, EscThenDigitAfterTheWaitIsEscAndTheDigit) {
  KeyDecoder d({});
  std::vector<InputEvent> out;
  d.feed(E, 0, out);
  d.expire(KeyDecoder::kEscWaitUs, out);
  d.feed("5", KeyDecoder::kEscWaitUs + 1000, out);
  EXPECT_EQ(texts(out), (std::vector<std::string>{keys::kEsc, "5"}));

  // The same when the byte comes late and nobody called expire: the Esc is settled first.
  KeyDecoder late({});
  std::vector<InputEvent> late_out;
  late.feed(E, 0, late_out);
  // feed has to compare its time with the pending deadline before it looks at the new bytes.
  // Otherwise a slow caller would turn Esc and a later 5 into Ctrl F5. The case holds only while
  // kEscWaitUs is no more than 30'000.
  late.feed("5", 30'000, late_out);
  EXPECT_EQ(texts(late_out), (std::vector<std::string>{keys::kEsc, "5"}));

  KeyDecoder within({});
  std::vector<InputEvent> within_out;
  within.feed(E, 0, within_out);
  // The last moment at which the two bytes still belong together.
  within.feed("5", KeyDecoder::kEscWaitUs - 1, within_out);
  EXPECT_EQ(texts(within_out), std::vector<std::string>{keys::kCtrlF5});
}

TEST(KeyDecoder, StalledIntroducersAndEscapes) {
  // What a pending start becomes when the wait runs out depends on how far it got. An introducer
  // alone is what Alt with that key sends, so Esc [ is Alt [ and Esc O is Alt o. Once a parameter
  // has followed, as in "[15" or "O5", no key fits and all of it is dropped. The second Esc of a
  // pair becomes a key of its own.
  check_table({
      {"Esc Esc", E + E, {keys::kEsc, keys::kEsc}},
      {"Alt O", E + "O", {Alt('o')}},
      {"Alt [", E + "[", {Alt('[')}},
      {"Alt P", E + "P", {Alt('p')}},
      {"stalled CSI", E + "[15", {}},
      {"stalled SS3 parameter", E + "O5", {}},
      {"stalled UTF-8", "\xe2\x82", {}},
  });
}

// A sequence already under way has its own wait, kSequenceWaitUs, counted here from the read at
// time 0.
TEST(KeyDecoder, StalledSequenceIsDroppedAtItsDeadline) {
  KeyDecoder d({});
  std::vector<InputEvent> out;
  d.feed(E + "[15", 0, out);
  EXPECT_EQ(d.deadline_us(), KeyDecoder::kSequenceWaitUs);
  d.expire(KeyDecoder::kSequenceWaitUs - 1, out);
  EXPECT_EQ(d.deadline_us(), KeyDecoder::kSequenceWaitUs);
  d.expire(KeyDecoder::kSequenceWaitUs, out);
  EXPECT_EQ(d.deadline_us(), -1);
  EXPECT_TRUE(out.empty());
  // Had the dropped "[15" still been pending, the x would have been taken as its final byte.
  // Getting "x" and then Up shows that decoding starts afresh.
  d.feed("x" + E + "[A", KeyDecoder::kSequenceWaitUs + 5000, out);
  EXPECT_EQ(texts(out), (std::vector<std::string>{"x", keys::kUp}));
}

// The unfinished part is lost but the control byte is not: it is read as if it had come alone. The
// rows cover a broken CSI and a broken operating system command, so garbage from the terminal
// cannot swallow the next Ctrl key or Enter.
TEST(KeyDecoder, ControlByteBreaksAPartialSequenceAndIsAKey) {
  check_table({
      {"Ctrl X", E + "[1;" + "\x18", {Ctrl('x')}},
      {"Enter", E + "[15" + "\r", {keys::kEnter}},
      {"new Esc", E + "[15" + E + "[A", {keys::kUp}},
      {"in a string", E + "]11;rgb" + "\x05", {Ctrl('e')}},
  });
}

TEST(KeyDecoder, UnknownSequencesAndRepliesAreSwallowedWhole) {
  // Two hundred digits exceed any integer type, so a parameter this long must neither overflow
  // into a valid key number nor end the sequence early.
  const std::string digits(200, '7');
  // Some of these look like input. "[1;5R" has the shape of a modified F3 but is read as a cursor
  // report, and "[201~" is the end of a paste that was never begun.
  const std::vector<std::string> swallowed = {
      E + "[?1049h",
      E + "[99~",
      E + "[1;2;3;4x",
      E + "Oz",
      E + "[12;40R",  // cursor position report
      E + "[1;5R",
      E + "[?12;40R",
      E + "[?62;22c",  // DA1
      E + "[>41;380;0c",
      E + "[I",  // focus in
      E + "[O",  // focus out
      E + "[?1u",  // kitty flags
      E + "[4;2$y",
      E + "[?2004;1$y",
      E + "[201~",
      E + "[E",
      E + "[" + digits + "~",
      E + "[" + digits + ";" + digits + "x",
      E + "]11;rgb:1e1e/1e1e/1e1e\x07",
      E + "]10;rgb:ffff/ffff/ffff" + E + "\\",
      E + "P>|xterm(380)" + E + "\\",
      E + "P1+r736d6b78=1b5b3f31h" + E + "\\",
      E + "_Gi=1;OK" + E + "\\",
      E + "[12;1:2;3 q",
  };
  for (const auto& s : swallowed) {
    SCOPED_TRACE(show(s));
    // The x behind the sequence shows where the decoder thinks it ends: stopping early would leave
    // extra characters, stopping late would swallow the x.
    EXPECT_EQ(decode(s + "x"), std::vector<std::string>{"x"});
    // With the sequence last, decode also checks that no deadline remains, so the sequence was
    // recognised as complete and not merely dropped by the late expire.
    EXPECT_EQ(decode("a" + s), std::vector<std::string>{"a"});
  }
  // After an Esc, a report is no Alt key: the Esc was a key of its own.
  EXPECT_EQ(decode(E + E + "[I" + "x"), (std::vector<std::string>{keys::kEsc, "x"}));
}

// A character is decoded to its code point and then looked up in code page 437; one that is not
// there gives nothing. Malformed input is dropped without taking good bytes along: after a lead
// byte C3 the letter a survives. The overlong C0 AF must not turn into a slash. C2 9B is a control
// character, not the start of a sequence, so the A behind it stays a letter and is not Up.
TEST(KeyDecoder, Utf8MapsToCodePage437) {
  check_table({
      {"e acute", "\xc3\xa9", {C(130)}},
      {"sharp s", "\xc3\x9f", {C(225)}},
      {"light shade", "\xe2\x96\x91", {C(176)}},
      {"no-break space", "\xc2\xa0", {C(255)}},
      {"mixed", "a\xc3\xa9" "b", {"a", C(130), "b"}},
      {"euro sign: not in code page 437", "\xe2\x82\xac", {}},
      {"emoji", "\xf0\x9f\x98\x80", {}},
      // Glyphs that code page 437 has only for control codes would act as keys.
      {"smiley (code 1)", "\xe2\x98\xba", {}},
      {"eighth note (code 13)", "\xe2\x99\xaa", {}},
      {"inverse bullet (code 8)", "\xe2\x97\x98", {}},
      {"house (code 127)", "\xe2\x8c\x82", {}},
      {"C1 control", "\xc2\x9b" "A", {"A"}},
      {"overlong slash", "\xc0\xaf", {}},
      {"overlong 3-byte", "\xe0\x80\xaf", {}},
      {"surrogate", "\xed\xa0\x80", {}},
      {"truncated then ASCII", "\xc3" "a", {"a"}},
      {"stray continuation", "\x80", {}},
      {"byte FF", "\xff", {}},
  });
}

TEST(KeyDecoder, SequencesSplitAtEveryByte) {
  struct S {
    std::string bytes;
    std::vector<std::string> events;
  };
  // The paste row has CR and LF inside it. A split between them must still give one Enter,
  // although the same split outside a paste gives two.
  const std::vector<S> cases = {
      {E + "[15;5~", {keys::kCtrlF5}},
      {E + "OP", {keys::kF1}},
      {E + "[[E", {K(Key::f5)}},
      {E + "[21^", {keys::kCtrlF10}},
      {E + E + "[11~", {Alt(Key::f1)}},
      {E + "1", {keys::kF1}},
      {"\xc3\xa9", {C(130)}},
      {"\xc2\xb0", {C(248)}},
      {E + "[97;5u", {Ctrl('a')}},
      {E + "[200~a\r\nb" + E + "[201~c", {"a", keys::kEnter, "b", "c"}},
      {E + "[?2026;2$y" + "x", {"x"}},
      {E + "]11;rgb:0000/0000/0000" + E + "\\" + "x", {"x"}},
      {E + "[<0;10;5M", {mouse_text(72, 32, true)}},
      {E + "[M" + "\x20\x21\x21", {mouse_text(0, 0, true)}},
  };
  // With mouse reporting on, as an old-style report can come only then.
  const KeyDecoder::Options options{.mouse_reporting = true};
  for (const auto& c : cases) {
    // Starting at 1 and ending before the size keeps both parts non-empty; a two-byte row such as
    // Esc 1 has just one split.
    for (std::size_t split = 1; split < c.bytes.size(); ++split) {
      SCOPED_TRACE(show(c.bytes) + " split at " + std::to_string(split));
      KeyDecoder d(options);
      std::vector<InputEvent> out;
      d.feed(c.bytes.substr(0, split), 0, out);
      // 1000 microseconds is well inside the wait for a lone Esc, so a split right after the Esc
      // must not turn it into a key.
      d.feed(c.bytes.substr(split), 1000, out);
      d.expire(kLater, out);
      EXPECT_EQ(texts(out), c.events);
    }
    SCOPED_TRACE(show(c.bytes) + " byte by byte");
    KeyDecoder d(options);
    std::vector<InputEvent> out;
    std::int64_t t = 0;
    for (char ch : c.bytes) {
      d.feed(std::string(1, ch), t, out);
      // The time grows with the length. The 26-byte colour reply ends at 50'000, later than the
      // 30'000 at which a lone Esc counts as settled, so a long sequence must not be held to the
      // wait of its first byte.
      t += 2000;
    }
    d.expire(kLater, out);
    EXPECT_EQ(texts(out), c.events);
  }
}

TEST(KeyDecoder, BracketedPasteIsPlainText) {
  // Inside the markers only text, tabs and line ends come through: 01 and 7F are dropped, as are
  // whole escape sequences, and Esc 5 is just "5", so pasted text cannot trigger commands. The
  // line ends LF, LF, CR, CR LF give four Enters. Only the exact marker "[201~" ends the paste;
  // forms with another parameter, a leading zero or a question mark do not, as the digits after
  // them still come out plain.
  check_table({
      {"text", E + "[200~" + "a\r\nb\tc\x01\x7f\xc3\xa9\xc2\xb1" + E + "[201~",
       {"a", keys::kEnter, "b", K(Key::tab), "c", C(130), C(241)}},
      {"line ends", E + "[200~" + "\n\n\r\r\n" + E + "[201~",
       {keys::kEnter, keys::kEnter, keys::kEnter, keys::kEnter}},
      {"digits after Esc", E + "[200~" + "a" + E + "5" + E + "[201~", {"a", "5"}},
      {"escape codes inside", E + "[200~" + "x" + E + "[31my" + E + "OP" + E + "[201~", {"x", "y"}},
      {"after the paste", E + "[200~" + "\xc2\xb1" + E + "[201~" + "\xc2\xb1" + E + "1",
       {C(241), C(241), keys::kF1}},
      {"keys after the paste", E + "[200~" + "q" + E + "[201~" + E + "[A", {"q", keys::kUp}},
      {"end marker look-alikes stay text",
       E + "[200~" + "a" + E + "[201;1~" + E + "5" + E + "[0201~" + E + "1" + E + "[?201~" + E +
           "0" + E + "[201~",
       {"a", "5", "1", "0"}},
  });
}

TEST(KeyDecoder, PasteSpansReads) {
  KeyDecoder d({});
  std::vector<InputEvent> out;
  // The CR ends this read and its LF opens the next one, yet a single Enter is expected. The
  // decoder therefore has to remember the CR between reads while a paste is open.
  d.feed(E + "[200~ab\r", 0, out);
  EXPECT_TRUE(d.in_paste());
  d.feed("\ncd", 1000, out);
  d.feed(E + "[201~", 2000, out);
  EXPECT_FALSE(d.in_paste());
  EXPECT_EQ(d.deadline_us(), -1);
  EXPECT_EQ(texts(out), (std::vector<std::string>{"a", "b", keys::kEnter, "c", "d"}));
}

// If the end marker is lost, the paste must not stay open, or later function keys would be read as
// text for good. The wait is counted from the last read, here at time 0.
TEST(KeyDecoder, PasteWithoutEndMarkerEndsAfterSilence) {
  KeyDecoder d({});
  std::vector<InputEvent> out;
  d.feed(E + "[200~ab", 0, out);
  EXPECT_EQ(d.deadline_us(), KeyDecoder::kPasteIdleUs);
  d.expire(KeyDecoder::kPasteIdleUs, out);
  EXPECT_FALSE(d.in_paste());
  EXPECT_EQ(d.deadline_us(), -1);
  // Inside a paste these bytes would give "1". F1 proves that normal decoding is back.
  d.feed(E + "1", KeyDecoder::kPasteIdleUs + 1, out);
  EXPECT_EQ(texts(out), (std::vector<std::string>{"a", "b", keys::kF1}));
}

TEST(KeyDecoder, MouseReportsInDriverCoordinates) {
  struct M {
    std::string bytes;
    int x, y;
    bool left;
  };
  // Columns and rows count from 1 and cells are 8 by 8, so column 10, row 5 is x = 9 * 8 = 72, y =
  // 4 * 8 = 32. The steps run in order on one decoder, and the left flag expected in a step
  // depends on the steps before it. A motion, wheel or right button report repeats the current
  // left state. In the old form the three bytes are offset by 32: 23 25 22 is button code 3, a
  // release, at column 5, row 2, thus 32,8.
  const M steps[] = {
      {E + "[<0;10;5M", 72, 32, true},    // left press at column 10, row 5
      {E + "[<32;12;6M", 88, 40, true},   // drag
      {E + "[<0;12;6m", 88, 40, false},   // release
      {E + "[<2;1;1M", 0, 0, false},      // right press
      {E + "[<2;1;1m", 0, 0, false},
      {E + "[<0;80;25M", 632, 192, true},
      {E + "[<2;3;3M", 16, 16, true},     // right press while left is held
      {E + "[<2;3;3m", 16, 16, true},     // right release leaves left as it is
      {E + "[<64;4;4M", 24, 24, true},    // wheel
      {E + "[<35;5;5M", 32, 32, true},    // motion, no button
      {E + "[<0;4;4m", 24, 24, false},
      {E + "[M" + "\x20\x21\x21", 0, 0, true},     // X10 press
      {E + "[M" + "\x23\x25\x22", 32, 8, false},   // X10 release
  };
  // Created outside the loop on purpose: the button state has to carry over from step to step.
  KeyDecoder d({.mouse_reporting = true});
  for (const auto& s : steps) {
    SCOPED_TRACE(show(s.bytes));
    std::vector<InputEvent> out;
    d.feed(s.bytes, 0, out);
    // Fatal, since the checks below read out[0].
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0].kind, InputEvent::Kind::mouse);
    EXPECT_EQ(out[0].mouse.x, s.x);
    EXPECT_EQ(out[0].mouse.y, s.y);
    EXPECT_EQ(out[0].mouse.left, s.left);
    EXPECT_EQ(d.deadline_us(), -1);
  }
  // decode runs with default options here, so this form of report is read without mouse_reporting
  // being set; only the old CSI M form depends on that option. An Esc in front of a report is a
  // key of its own and no Alt.
  EXPECT_EQ(decode("a" + E + "[<0;2;3M" + "b"), (std::vector<std::string>{"a", mouse_text(8, 16, true), "b"}));
  EXPECT_EQ(decode(E + E + "[<0;1;1M"), (std::vector<std::string>{keys::kEsc, mouse_text(0, 0, true)}));
}

// A mouse report inside a paste is dropped with the rest of the escape sequences there, and the
// button it would have pressed is still up in the reports after the paste.
TEST(KeyDecoder, MouseReportsInsideAPasteAreDropped) {
  KeyDecoder d({.mouse_reporting = true});
  std::vector<InputEvent> out;
  d.feed(E + "[200~a" + E + "[M" + "\x20\x21\x21" + E + "[<0;2;2M" + "b" + E + "[201~" + E + "[<64;3;3M", 0, out);
  EXPECT_EQ(texts(out), (std::vector<std::string>{"a", "b", mouse_text(16, 16, false)}));
}

// st sends CSI M for Ctrl Delete outside keypad mode. With mouse reporting on it may also start
// an old-style report: nothing follows at once, so it is no report and the keys typed after it
// are keys.
TEST(KeyDecoder, CsiMAloneIsNoMouseReport) {
  const KeyDecoder::Options reporting{.mouse_reporting = true};
  KeyDecoder d(reporting);
  std::vector<InputEvent> out;
  d.feed(E + "[M", 0, out);
  // The short wait of a lone Esc applies, not kSequenceWaitUs, because the three bytes are
  // complete as a key and should not be held back for long.
  EXPECT_EQ(d.deadline_us(), KeyDecoder::kEscWaitUs);
  // Exactly three letters, which is what an old-style report would need. They remain letters only
  // because feed settles the expired CSI M before it reads them.
  d.feed("abc", KeyDecoder::kEscWaitUs + 50'000, out);
  EXPECT_EQ(texts(out), (std::vector<std::string>{Ctrl(Key::del), "a", "b", "c"}));
  EXPECT_EQ(d.deadline_us(), -1);

  // A report split by the system between two reads still arrives within the wait.
  KeyDecoder split(reporting);
  std::vector<InputEvent> split_out;
  split.feed(E + "[M", 0, split_out);
  split.feed("\x20\x21", 2'000, split_out);
  // Once report bytes have begun to arrive it can no longer be Ctrl Delete, so the longer form of
  // waiting takes over, counted from this second read at 2'000.
  EXPECT_EQ(split.deadline_us(), 2'000 + KeyDecoder::kSequenceWaitUs);
  split.feed("\x21", 4'000, split_out);
  ASSERT_EQ(split_out.size(), 1u);
  EXPECT_EQ(split_out[0].kind, InputEvent::Kind::mouse);
}

// While mouse reporting is off (the form never asks for it) no report can come: a bare CSI M is
// st's Ctrl Delete at once, and letters typed right after it in the same read stay letters.
TEST(KeyDecoder, CsiMWithoutMouseReportingIsCtrlDeleteAtOnce) {
  KeyDecoder d({});
  std::vector<InputEvent> out;
  d.feed(E + "[Mabc", 0, out);
  EXPECT_EQ(texts(out), (std::vector<std::string>{Ctrl(Key::del), "a", "b", "c"}));
  EXPECT_EQ(d.deadline_us(), -1);

  // Switched on, the same bytes are a report (button 'a' - 32, column 'b' - 32, row 'c' - 32).
  d.set_mouse_reporting(true);
  // feed appends to the vector, so the keys of the first part have to go before the size is
  // checked.
  out.clear();
  d.feed(E + "[M" + "\x20\x21\x21", 0, out);
  ASSERT_EQ(out.size(), 1u);
  EXPECT_EQ(out[0].kind, InputEvent::Kind::mouse);
  // The setting can change on a live decoder and takes effect with the next read; there is no need
  // to build a new one.
  d.set_mouse_reporting(false);
  out.clear();
  d.feed(E + "[Mx", 0, out);
  EXPECT_EQ(texts(out), (std::vector<std::string>{Ctrl(Key::del), "x"}));
}

// The cursor report that answers the platform's REP probe is the first before the DA1 reply; a
// later one (a modified F3's look-alike) is neither a key nor taken for it.
TEST(KeyDecoder, CursorReportBeforeDeviceAttributesIsKept) {
  KeyDecoder d({});
  std::vector<InputEvent> out;
  // The report names row and then column, so the first one gives column 3. The second, with column
  // 2, must not overwrite it.
  d.feed(E + "[1;3R" + E + "[1;2R", 0, out);
  EXPECT_EQ(d.first_cursor_report_column(), 3);
  KeyDecoder late({});
  late.feed(E + "[?62c" + E + "[1;3Rx", 0, out);
  // 0 stands for no report, as columns count from 1. Here the report came after the device
  // attributes reply and was ignored. The output vector is shared by both decoders, so the single
  // "x" below shows that none of the reports became a key.
  EXPECT_EQ(late.first_cursor_report_column(), 0);
  EXPECT_EQ(texts(out), (std::vector<std::string>{"x"}));
}

TEST(KeyDecoder, SynchronizedOutputReply) {
  struct R {
    std::string reply;
    int value;
    bool supported;
  };
  // In a mode reply 1 means set and 2 reset, so the terminal knows the mode and can switch it. 0
  // means unknown and 4 permanently reset, neither of which is of use for synchronized output.
  const R cases[] = {
      {E + "[?2026;1$y", 1, true},
      {E + "[?2026;2$y", 2, true},
      {E + "[?2026;0$y", 0, false},
      {E + "[?2026;4$y", 4, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(show(c.reply));
    KeyDecoder d({});
    // 0 is both the value before any reply and that of a terminal that does not know the mode.
    // This number alone cannot tell whether a reply has come.
    EXPECT_EQ(d.last_decrpm_2026(), 0);
    EXPECT_FALSE(d.sync_output_reported());
    std::vector<InputEvent> out;
    d.feed("a" + c.reply + "b", 0, out);
    EXPECT_EQ(texts(out), (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(d.last_decrpm_2026(), c.value);
    EXPECT_EQ(d.sync_output_reported(), c.supported);
  }
  KeyDecoder d({});
  std::vector<InputEvent> out;
  d.feed(E + "[?2026;2$y", 0, out);
  d.feed(E + "[?1049;1$y", 0, out);  // another mode's reply leaves it alone
  EXPECT_EQ(d.last_decrpm_2026(), 2);
  EXPECT_FALSE(d.primary_attributes_seen());
  d.feed(E + "[?62;22c", 0, out);
  EXPECT_TRUE(d.primary_attributes_seen());
  EXPECT_TRUE(out.empty());
}

// Rectangular editing (28) counts only in the reply of a VT420 or later: xterm set to a VT220
// or VT340 lists it and ignores the fill; in a VT100's reply the numbers are options.
TEST(KeyDecoder, RectangularEditingFromTheDeviceAttributes) {
  struct R {
    std::string reply;
    bool rectangles;
  };
  const R cases[] = {
      {E + "[?64;1;2;6;9;15;16;17;18;21;22;28c", true},  // xterm 379 at its default VT420 level
      {E + "[?65;1;2;6;9;15;16;17;18;21;22;28c", true},  // xterm -ti vt525
      {E + "[?63;1;2;4;6;9;15;16;22;28c", false},        // xterm -ti vt340
      {E + "[?62;1;2;6;9;15;16;22;28c", false},          // xterm -ti vt220
      {E + "[?63;1;2;3;4;6;7;15;18;22;29c", false},      // mlterm 3.9
      {E + "[?65;1;9c", false},
      {E + "[?62;22c", false},
      {E + "[?1;2c", false},
      {E + "[?6;28c", false},   // a VT102's options
      {E + "[?28;1c", false},   // 28 as the level
      {E + "[?64;228c", false},
      {E + "[>64;28c", false},  // secondary attributes
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(show(c.reply));
    KeyDecoder d({});
    std::vector<InputEvent> out;
    d.feed("a" + c.reply + "b", 0, out);
    EXPECT_EQ(texts(out), (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(d.rectangular_editing_reported(), c.rectangles);
  }
}

// Shared by the console tests below. The options are set by name, which requires the order in
// which the struct declares them.
const KeyDecoder::Options kConsole{.verase = 0x7f, .family = KeyFamily::linux_console};

TEST(KeyDecoder, LinuxConsoleKeysTakeTheModifiersHeld) {
  struct L {
    int shift_state;
    std::string bytes;
    std::string key;
  };
  // The state is a sum of bits: 1 Shift, 2 AltGr, 4 Ctrl, 8 Alt. 5 is Shift with Ctrl, and Ctrl
  // wins, as it does for sequences that carry their own modifiers. With state 0 a key can still
  // have Shift, because the console numbers its shifted function keys separately: "[23~" is Shift
  // F1.
  const L cases[] = {
      {4, E + "[[E", keys::kCtrlF5},
      {4, E + "[19~", keys::kCtrlF8},
      {4, E + "[21~", keys::kCtrlF10},
      {4, E + "[[A", Ctrl(Key::f1)},
      {4, E + "[D", Ctrl(Key::left)},
      {4, E + "[1~", Ctrl(Key::home)},
      {0, E + "[[E", K(Key::f5)},
      {0, E + "[21~", K(Key::f10)},
      {1, E + "[[A", Shift(Key::f1)},
      {0, E + "[23~", Shift(Key::f1)},  // the console's Shift F1
      {0, E + "[34~", Shift(Key::f10)},  // Shift F10
      {8, E + "[[A", Alt(Key::f1)},
      {5, E + "[[E", keys::kCtrlF5},
      {2, E + "[[E", K(Key::f5)},  // AltGr is no modifier here
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.shift_state) + " " + show(c.bytes));
    KeyDecoder d(kConsole);
    std::vector<InputEvent> out;
    d.feed(c.bytes, 0, out);
    ASSERT_EQ(out.size(), 1u);
    // A bare_key of 0 or more marks an event that may still take modifiers. The decoder sees only
    // bytes, so the state is applied afterwards by with_console_modifiers.
    EXPECT_GE(out[0].bare_key, 0);
    EXPECT_EQ(with_console_modifiers(out[0], c.shift_state), c.key);
  }
}

TEST(KeyDecoder, OnlyKeysWithoutModifiersFromTheConsoleTakeTheHeldOnes) {
  const int ctrl_held = 4;
  KeyDecoder console(kConsole);
  std::vector<InputEvent> out;
  console.feed(E + "[15;2~" + "a\r" + E + "5", 0, out);
  std::vector<std::string> got;
  for (const auto& e : out) {
    EXPECT_EQ(e.bare_key, -1) << show(e.key);
    got.push_back(with_console_modifiers(e, ctrl_held));
  }
  EXPECT_EQ(got, (std::vector<std::string>{Shift(Key::f5), "a", keys::kEnter, keys::kCtrlF5}));

  // With default options even a plain F5 has no bare_key, so the same Ctrl state that gives Ctrl
  // F5 on the console leaves it F5 here.
  KeyDecoder other({});
  out.clear();
  other.feed(E + "[15~", 0, out);
  ASSERT_EQ(out.size(), 1u);
  EXPECT_EQ(out[0].bare_key, -1);
  EXPECT_EQ(with_console_modifiers(out[0], ctrl_held), K(Key::f5));

  // Without the shift state the key is the one the sequence names.
  KeyDecoder plain(kConsole);
  out.clear();
  plain.feed(E + "[[E", 0, out);
  EXPECT_EQ(texts(out), std::vector<std::string>{K(Key::f5)});
}

TEST(KeyDecoder, AnyInputGivesWellFormedKeysWhateverTheReads) {
  // Bytes drawn from the pieces of sequences, so that broken and nested sequences are common.
  const std::string alphabet = E + E + E + "[O;~Au$^<Mm?y]P\\\x07\xc3\xa9\xb1" "a\r\x7f\x18" "0123456789";
  // A fixed seed gives the same 2000 inputs on each run, so a failure can be repeated.
  std::uint32_t seed = 12345;
  auto next = [&] {
    // Unsigned 32-bit arithmetic wraps around by definition. The result is taken from the upper
    // bits, since the low bits of such a generator repeat after short periods.
    seed = seed * 1103515245u + 12345u;
    return (seed >> 16) & 0x7fff;
  };
  for (int round = 0; round < 2000; ++round) {
    std::string bytes;
    std::size_t length = 1 + next() % 40;
    // Esc is in the alphabet three times and so comes up more often than other bytes. LF is left
    // out of it: CR and LF join only within one read, so with LF the comparison of whole and cut
    // input below would not hold.
    for (std::size_t i = 0; i < length; ++i) bytes += alphabet[next() % alphabet.size()];
    SCOPED_TRACE(show(bytes));

    KeyDecoder whole({});
    std::vector<InputEvent> expected;
    whole.feed(bytes, 0, expected);
    whole.expire(kLater, expected);
    for (const auto& e : expected) {
      if (e.kind != InputEvent::Kind::key) continue;
      // A key text is either one non-zero byte or a zero byte followed by a non-zero code.
      // Anything else, an empty text included, is malformed.
      bool plain = e.key.size() == 1 && e.key[0] != '\0';
      bool extended = e.key.size() == 2 && e.key[0] == '\0' && e.key[1] != '\0';
      EXPECT_TRUE(plain || extended) << show(e.key);
    }

    // The same bytes in reads of random sizes, all within every wait, decode the same.
    KeyDecoder pieces({});
    std::vector<InputEvent> got;
    for (std::size_t at = 0; at < bytes.size();) {
      std::size_t n = 1 + next() % 5;
      // The pieces all arrive at time 0, so no wait can run out between them and the cuts are the
      // only difference from the first decoder. substr shortens the last piece by itself, and at
      // may then pass the end, which stops the loop.
      pieces.feed(std::string_view(bytes).substr(at, n), 0, got);
      at += n;
    }
    pieces.expire(kLater, got);
    EXPECT_EQ(texts(got), texts(expected));
    // Random input often ends in the middle of a sequence; after the late expire nothing of it may
    // be left waiting.
    EXPECT_EQ(pieces.deadline_us(), -1);
  }
}

}  // namespace
}  // namespace nodeapp
