/*
 * Feeds made-up console key events to a KeyMap and compares the text it returns with the codes a
 * PC's keyboard buffer would hold. Single events are tried each on a new map. Alt codes and
 * surrogate pairs stretch over several events, so those tests pass a whole sequence through one
 * map, which remembers what came before. The order of the events is therefore part of each such
 * case.
 */
#include "console/console_keys.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/keys.h"

namespace nodeapp::console {
namespace {

using keys::Key;
using keys::text_of;

// The bit that Windows sets in an event's control key state while Num Lock is on. It must not be
// taken for Shift, Ctrl or Alt.
constexpr std::uint32_t kNumLock = 0x0020;

// A single key press with scan code 0. Expected codes such as extended(30) for Alt A must
// therefore come from the virtual key, not from the event's scan code.
KeyEvent down(std::uint16_t vk, char16_t ch, std::uint32_t state = 0) { return {true, 1, vk, 0, ch, state}; }

// Key events as Windows and as Wine 8's console send them, and the keyboard buffer's codes.
TEST(ConsoleKeys, EventsGiveTheKeyboardBuffersCodes) {
  struct Case {
    const char* what;
    KeyEvent event;
    // Empty where the event is no key for the program.
    std::string text;
  };
  // Modifiers decide between a character and an extended code. Left Ctrl with Right Alt is AltGr
  // and gives the layout's character, while Right Alt alone counts as Alt. Alt with 1, 5, 8 or 0
  // gives the code of F1, Ctrl F5, Ctrl F8 or Ctrl F10; Alt 2 has no such role and keeps its own
  // code, 121. Characters come out as code page 437 bytes, so é is 130, and one without a byte
  // there gives nothing.
  const Case cases[] = {
      {"letter", down('A', u'a'), "a"},
      {"shifted letter", down('A', u'A', kShiftPressed), "A"},
      {"letter with Num Lock on", down('A', u'a', kNumLock), "a"},
      {"Ctrl F5 (Wine)", down(0x74, 0, kLeftCtrl), keys::kCtrlF5},
      {"Ctrl F8", down(0x77, 0, kLeftCtrl), keys::kCtrlF8},
      {"Ctrl F7: no command", down(0x76, 0, kLeftCtrl), text_of(Key::f7, keys::kCtrl)},
      {"Ctrl F10", down(0x79, 0, kRightCtrl), keys::kCtrlF10},
      {"F1", down(0x70, 0), keys::kF1},
      {"Shift F1", down(0x70, 0, kShiftPressed), text_of(Key::f1, keys::kShift)},
      {"Alt F12", down(0x7B, 0, kLeftAlt), text_of(Key::f12, keys::kAlt)},
      {"Alt 0 (Wine): Ctrl F10's stand-in", down('0', u'0', kLeftAlt), keys::kCtrlF10},
      {"Alt 1: F1's stand-in", down('1', u'1', kLeftAlt), keys::kF1},
      {"Alt 5: Ctrl F5's stand-in", down('5', u'5', kLeftAlt), keys::kCtrlF5},
      {"Alt 8: Ctrl F8's stand-in", down('8', u'8', kLeftAlt), keys::kCtrlF8},
      {"Alt 2", down('2', u'2', kLeftAlt), keys::extended(121)},
      {"Alt A", down('A', u'a', kLeftAlt), keys::extended(30)},
      {"Right Alt A without Ctrl", down('A', u'a', kRightAlt), keys::extended(30)},
      {"Ctrl H (Wine's Ctrl Backspace): Ctrl Backspace", down('H', 0x08, kLeftCtrl), keys::kCtrlBackspace},
      {"Ctrl C", down('C', 0x03, kLeftCtrl), keys::plain(3)},
      {"Ctrl 2", down('2', 0, kLeftCtrl), keys::extended(3)},
      {"Ctrl 1: nothing", down('1', 0, kLeftCtrl), ""},
      {"Backspace", down(kVkBack, 0x08), keys::kBackspace},
      {"Ctrl Backspace (Windows)", down(kVkBack, 0x7F, kLeftCtrl), keys::kCtrlBackspace},
      {"Ctrl Backspace (Wine)", down(kVkBack, 0x08, kLeftCtrl), keys::kCtrlBackspace},
      {"Esc without a character (Wine)", down(0x1B, 0), keys::kEsc},
      {"Enter", down(0x0D, u'\r'), keys::kEnter},
      {"keypad Enter", down(0x0D, u'\r', kEnhancedKey), keys::kEnter},
      {"Shift Tab", down(0x09, u'\t', kShiftPressed), keys::kShiftTab},
      {"Home", down(0x24, 0, kEnhancedKey), keys::kHome},
      {"keypad Home, Num Lock off", down(0x24, 0), keys::kHome},
      {"Ctrl Home", down(0x24, 0, kLeftCtrl | kEnhancedKey), text_of(Key::home, keys::kCtrl)},
      {"Delete", down(0x2E, 0, kEnhancedKey | kNumLock), keys::kDel},
      {"keypad 7, Num Lock on", down(0x67, u'7', kNumLock), "7"},
      {"AltGr @ (Windows: Left Ctrl and Right Alt)", down('Q', u'@', kLeftCtrl | kRightAlt), "@"},
      {"AltGr @ (Wine: no flags)", down('Q', u'@'), "@"},
      {"AltGr with Num Lock on", down(0xDB, u'\\', kLeftCtrl | kRightAlt | kNumLock), "\\"},
      {"é of a layout", down(0xBA, u'\u00e9'), keys::plain(130)},
      {"ü with an OEM key's odd scan code", {true, 1, 0xBA, 0x56, u'\u00fc', 0}, keys::plain(129)},
      {"a character code page 437 lacks", down(0, u'\u20ac'), ""},
      {"a glyph of a control code is no key", down(0, u'\u263a'), ""},
      {"pasted character without a key", down(0, u'x'), "x"},
      {"dead key: no character", down(0xDE, 0), ""},
      {"Shift alone", down(0x10, 0, kShiftPressed), ""},
      {"Ctrl alone", down(0x11, 0, kLeftCtrl), ""},
      {"key-up", {false, 1, 'A', 0x1E, u'a', 0}, ""},
      {"a character on Alt's release without an Alt code", {false, 1, kVkMenu, 0x38, u'\u00e9', 0}, ""},
      {"a held key repeats", {true, 3, 'A', 0x1E, u'a', 0}, "aaa"},
  };
  for (const Case& c : cases) {
    // A new map for each row, so that nothing remembered from one event can affect the next row.
    KeyMap map;
    EXPECT_EQ(map.key_text(c.event), c.text) << c.what;
  }
}

// The release that matches down. It gives text only when it is Alt's and ends an Alt code.
KeyEvent up(std::uint16_t vk, char16_t ch, std::uint32_t state = 0) { return {false, 1, vk, 0, ch, state}; }

// Alt held with the keypad's digits composes a character, which comes with Alt's release. A
// release of Alt can carry a character otherwise too (Alt 8 with Alt let go before the 8): only
// the key typed with Alt counts then.
TEST(ConsoleKeys, AltReleaseGivesACharacterOnlyAfterAnAltCode) {
  const KeyEvent alt = down(kVkMenu, 0, kLeftAlt);
  const KeyEvent alt_up = up(kVkMenu, 0);
  struct Case {
    const char* what;
    // In the order the console delivers them; moving Alt's release changes the result.
    std::vector<KeyEvent> events;
    std::string text;
  };
  // With Num Lock on, the digits 1 3 0 give nothing themselves and é comes with the release. With
  // it off, keypad Right is still passed on as Alt Right, and the composed A follows. Typing
  // another key cancels the code: after keypad 6 and then A, the release's "a" is dropped. The
  // enhanced flag marks the grey Right, which is no digit. Each release of Alt ends the count, so
  // a digit typed later without Alt doesn't make the next release give a character.
  const Case cases[] = {
      {"Alt + keypad 1 3 0 (Num Lock on): \u00e9",
       {alt, down(0x61, 0, kLeftAlt | kNumLock), up(0x61, 0, kLeftAlt | kNumLock), down(0x63, 0, kLeftAlt | kNumLock),
        up(0x63, 0, kLeftAlt | kNumLock), down(0x60, 0, kLeftAlt | kNumLock), up(0x60, 0, kLeftAlt | kNumLock),
        up(kVkMenu, u'\u00e9', kNumLock)},
       keys::plain(130)},
      {"Alt + keypad 6 5 with Num Lock off (keypad Right, Clear): A",
       {alt, down(0x27, 0, kLeftAlt), up(0x27, 0, kLeftAlt), down(0x0C, 0, kLeftAlt), up(0x0C, 0, kLeftAlt),
        up(kVkMenu, u'A')},
       text_of(Key::right, keys::kAlt) + "A"},
      {"Alt 8, Alt released before the 8",
       {alt, down('8', u'8', kLeftAlt), up(kVkMenu, u'8'), up('8', u'8')}, keys::kCtrlF8},
      {"Alt 1, Alt released first", {alt, down('1', u'1', kLeftAlt), up(kVkMenu, u'1'), up('1', u'1')}, keys::kF1},
      {"Alt 5, Alt released first", {alt, down('5', u'5', kLeftAlt), up(kVkMenu, u'5'), up('5', u'5')}, keys::kCtrlF5},
      {"Alt 0, Alt released first", {alt, down('0', u'0', kLeftAlt), up(kVkMenu, u'0'), up('0', u'0')}, keys::kCtrlF10},
      {"Alt 8 as Wine sends it", {alt, down('8', u'8', kLeftAlt), up('8', u'8', kLeftAlt), alt_up}, keys::kCtrlF8},
      {"Alt + keypad 6, then A: no Alt code",
       {alt, down(0x66, 0, kLeftAlt | kNumLock), down('A', u'a', kLeftAlt), up(kVkMenu, u'a')}, keys::extended(30)},
      {"Alt + grey Right: no keypad digit",
       {alt, down(0x27, 0, kLeftAlt | kEnhancedKey), up(kVkMenu, u'x')}, text_of(Key::right, keys::kAlt)},
      {"an Alt code, then Alt 8 released first",
       {alt, down(0x66, 0, kLeftAlt | kNumLock), down(0x65, 0, kLeftAlt | kNumLock), up(kVkMenu, u'A'), alt,
        down('8', u'8', kLeftAlt), up(kVkMenu, u'8')},
       "A" + keys::kCtrlF8},
      {"keypad digits typed after Alt was let go",
       {alt, down(0x66, 0, kLeftAlt | kNumLock), alt_up, down(0x66, u'6', kNumLock), up(kVkMenu, u'6')}, "6"},
  };
  for (const Case& c : cases) {
    KeyMap map;
    std::string text;
    // The text of all events is joined, so a key reported twice, once on its press and again on
    // Alt's release, would show as extra text.
    for (const KeyEvent& e : c.events) text += map.key_text(e);
    EXPECT_EQ(text, c.text) << c.what;
  }
}

// A character outside the Basic Multilingual Plane comes as two events, and is no key of the PC.
TEST(ConsoleKeys, SurrogatePairsMakeOneCharacter) {
  // One map for all the calls, since the first half of a pair has to be remembered until the
  // second arrives.
  KeyMap map;
  EXPECT_EQ(map.key_text(down(0, 0xD83D)), "");
  // Together the halves make U+1F600, which code page 437 lacks, so the complete pair gives
  // nothing either.
  EXPECT_EQ(map.key_text(down(0, 0xDE00)), "");
  // An ordinary key right after the pair must come through, which shows that no half is left
  // waiting.
  EXPECT_EQ(map.key_text(down('A', u'a')), "a");
  // A second half without a first is dropped too.
  EXPECT_EQ(map.key_text(down(0, 0xDE00)), "");
}

}  // namespace
}  // namespace nodeapp::console
