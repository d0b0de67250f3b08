/*
 * Pins the table that turns a key and a modifier into the PC's code for it. The first test
 * computes a code with code_of for one named case after another and compares both the number and
 * the flag for an extended code. The second goes on to the strings a reader of keys receives,
 * through text_of and the ready-made constants, where an empty string means that the combination
 * has no code. Both work on plain values, so they need neither a screen nor a fake platform.
 */
#include "platform/keys.h"

#include <gtest/gtest.h>

#include <string>

namespace nodeapp {
namespace {

using keys::Key;
using keys::kAlt;
using keys::kCtrl;
using keys::kShift;

// The key table against the PC's own numbers: the one place where they stand bare.
TEST(KeyTable, PcCodes) {
  // Each row carries the computed code next to the bare number and flag expected of it, so a new
  // key needs one more row and no other change.
  const struct {
    const char* name;
    keys::Code code;
    int value;
    // The number alone does not tell keys apart: 30 is Ctrl 6 when plain but Alt A when extended,
    // and 26 is Ctrl Z or Alt [ in the same way. A row is therefore right only if both parts
    // match.
    bool extended;
  } kCases[] = {
      {"F1", keys::code_of(Key::f1), 59, true},
      {"Shift F1", keys::code_of(Key::f1, kShift), 84, true},
      {"Ctrl F1", keys::code_of(Key::f1, kCtrl), 94, true},
      {"Alt F1", keys::code_of(Key::f1, kAlt), 104, true},
      {"F10", keys::code_of(Key::f10), 68, true},
      {"Shift F10", keys::code_of(Key::f10, kShift), 93, true},
      {"Ctrl F5", keys::code_of(Key::f5, kCtrl), 98, true},
      {"Ctrl F8", keys::code_of(Key::f8, kCtrl), 101, true},
      {"Alt F10", keys::code_of(Key::f10, kAlt), 113, true},
      {"F11", keys::code_of(Key::f11), 133, true},
      {"Shift F12", keys::code_of(Key::f12, kShift), 136, true},
      {"Ctrl F11", keys::code_of(Key::f11, kCtrl), 137, true},
      {"Alt F12", keys::code_of(Key::f12, kAlt), 140, true},
      {"Home", keys::code_of(Key::home), 71, true},
      {"Shift Home", keys::code_of(Key::home, kShift), 71, true},
      {"Ctrl Home", keys::code_of(Key::home, kCtrl), 119, true},
      {"Alt Home", keys::code_of(Key::home, kAlt), 151, true},
      {"Ctrl Up", keys::code_of(Key::up, kCtrl), 141, true},
      {"Ctrl PgUp", keys::code_of(Key::pg_up, kCtrl), 132, true},
      {"Ctrl Left", keys::code_of(Key::left, kCtrl), 115, true},
      {"Ctrl Right", keys::code_of(Key::right, kCtrl), 116, true},
      {"Ctrl End", keys::code_of(Key::end, kCtrl), 117, true},
      {"Ctrl Down", keys::code_of(Key::down, kCtrl), 145, true},
      {"Ctrl PgDn", keys::code_of(Key::pg_dn, kCtrl), 118, true},
      {"Ctrl Ins", keys::code_of(Key::ins, kCtrl), 146, true},
      {"Ctrl Del", keys::code_of(Key::del, kCtrl), 147, true},
      {"Alt Del", keys::code_of(Key::del, kAlt), 163, true},
      {"Tab", keys::code_of(Key::tab), 9, false},
      {"Shift Tab", keys::code_of(Key::tab, kShift), 15, true},
      {"Ctrl Tab", keys::code_of(Key::tab, kCtrl), 148, true},
      {"Alt Tab", keys::code_of(Key::tab, kAlt), 165, true},
      {"Enter", keys::code_of(Key::enter), 13, false},
      {"Ctrl Enter", keys::code_of(Key::enter, kCtrl), 10, false},
      {"Alt Enter", keys::code_of(Key::enter, kAlt), 28, true},
      {"Backspace", keys::code_of(Key::backspace), 8, false},
      {"Ctrl Backspace", keys::code_of(Key::backspace, kCtrl), 127, false},
      {"Alt Backspace", keys::code_of(Key::backspace, kAlt), 14, true},
      {"Esc", keys::code_of(Key::esc), 27, false},
      {"Ctrl A", keys::code_of('a', kCtrl), 1, false},
      {"Ctrl Z", keys::code_of('z', kCtrl), 26, false},
      {"Ctrl 2", keys::code_of('2', kCtrl), 3, true},
      {"Ctrl Space", keys::code_of(' ', kCtrl), 3, true},
      {"Ctrl [", keys::code_of('[', kCtrl), 27, false},
      {"Ctrl \\", keys::code_of('\\', kCtrl), 28, false},
      {"Ctrl ]", keys::code_of(']', kCtrl), 29, false},
      {"Ctrl 6", keys::code_of('6', kCtrl), 30, false},
      {"Ctrl -", keys::code_of('-', kCtrl), 31, false},
      {"Alt Q", keys::code_of('q', kAlt), 16, true},
      {"Alt P", keys::code_of('p', kAlt), 25, true},
      {"Alt A", keys::code_of('a', kAlt), 30, true},
      {"Alt L", keys::code_of('l', kAlt), 38, true},
      {"Alt Z", keys::code_of('z', kAlt), 44, true},
      {"Alt M", keys::code_of('m', kAlt), 50, true},
      {"Alt 1", keys::code_of('1', kAlt), 120, true},
      {"Alt 9", keys::code_of('9', kAlt), 128, true},
      {"Alt 0", keys::code_of('0', kAlt), 129, true},
      {"Alt -", keys::code_of('-', kAlt), 130, true},
      {"Alt =", keys::code_of('=', kAlt), 131, true},
      {"Alt [", keys::code_of('[', kAlt), 26, true},
      {"Alt ;", keys::code_of(';', kAlt), 39, true},
      {"Alt `", keys::code_of('`', kAlt), 41, true},
      {"Alt \\", keys::code_of('\\', kAlt), 43, true},
      {"Alt /", keys::code_of('/', kAlt), 53, true},
  };
  for (const auto& c : kCases) {
    // The checks below are shared by the whole table, so without the name a failure would not say
    // which key it belongs to.
    SCOPED_TRACE(c.name);
    // EXPECT, unlike ASSERT, lets the loop go on, so one run reports each wrong row.
    EXPECT_EQ(c.code.value, c.value);
    EXPECT_EQ(c.code.extended, c.extended);
  }
}

TEST(KeyTable, KeyTexts) {
  // The length 2 is needed because the text begins with a zero byte, at which a string made from
  // the bare literal would end, leaving it empty. The second byte, 0x5e, is 94, the extended
  // number the table above gives for Ctrl F1.
  EXPECT_EQ(keys::kCtrlF1, std::string("\0\x5e", 2));
  // A plain code is its single byte with no zero in front: 13 for Enter.
  EXPECT_EQ(keys::kEnter, "\r");
  // Shift is already worked into the character, so the reader sees what was typed and not a key
  // with a modifier; '1' giving '!' follows the US layout.
  EXPECT_EQ(keys::text_of('a', kShift), "A");
  EXPECT_EQ(keys::text_of('1', kShift), "!");
  // No code: the PC reports nothing for Ctrl with these keys or Alt with Space.
  EXPECT_EQ(keys::text_of('1', kCtrl), "");
  EXPECT_EQ(keys::text_of(';', kCtrl), "");
  EXPECT_EQ(keys::text_of(' ', kAlt), "");
  // A character no key types.
  EXPECT_TRUE(keys::code_of('\x7f', kAlt).empty());
}

}  // namespace
}  // namespace nodeapp
