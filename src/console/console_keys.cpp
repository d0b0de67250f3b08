#include "console/console_keys.h"

#include "platform/cp437.h"
#include "platform/keys.h"

namespace nodeapp::console {
namespace {

using keys::Key;

// Virtual keys (<windows.h> values).
constexpr std::uint16_t kVkTab = 0x09;
constexpr std::uint16_t kVkReturn = 0x0D;
constexpr std::uint16_t kVkEscape = 0x1B;
constexpr std::uint16_t kVkSpace = 0x20;
constexpr std::uint16_t kVkF1 = 0x70;
constexpr std::uint16_t kVkF12 = 0x7B;

// The keys a virtual key names whatever character it carries.
bool named_key(std::uint16_t vk, Key& key) {
  struct Named {
    std::uint16_t vk;
    Key key;
  };
  static constexpr Named kNamed[] = {
      {0x24, Key::home}, {0x26, Key::up},    {0x21, Key::pg_up}, {0x25, Key::left},
      {0x27, Key::right}, {0x23, Key::end},  {0x28, Key::down},  {0x22, Key::pg_dn},
      {0x2D, Key::ins},  {0x2E, Key::del},   {kVkTab, Key::tab}, {kVkReturn, Key::enter},
      {kVkBack, Key::backspace}, {kVkEscape, Key::esc},
  };
  if (vk >= kVkF1 && vk <= kVkF12) {
    key = static_cast<Key>(static_cast<int>(Key::f1) + (vk - kVkF1));
    return true;
  }
  for (const Named& n : kNamed) {
    if (n.vk == vk) {
      key = n.key;
      return true;
    }
  }
  return false;
}

// The character key of the US layout a virtual key stands on, by its unshifted character; 0
// for none. Letters and digits are their own virtual keys; the signs have the OEM ones.
char us_key_character(std::uint16_t vk) {
  if (vk >= 'A' && vk <= 'Z') return static_cast<char>(vk - 'A' + 'a');
  if ((vk >= '0' && vk <= '9') || vk == kVkSpace) return static_cast<char>(vk);
  struct Oem {
    std::uint16_t vk;
    char c;
  };
  static constexpr Oem kOem[] = {
      {0xBA, ';'}, {0xBB, '='}, {0xBC, ','}, {0xBD, '-'}, {0xBE, '.'}, {0xBF, '/'},
      {0xC0, '`'}, {0xDB, '['}, {0xDC, '\\'}, {0xDD, ']'}, {0xDE, '\''},
  };
  for (const Oem& o : kOem) {
    if (o.vk == vk) return o.c;
  }
  return 0;
}

// A key of the numeric keypad that types a digit of an Alt code: its digits with Num Lock on,
// its cursor keys (without the enhanced flag of the grey block's) with Num Lock off.
bool keypad_digit(const KeyEvent& e) {
  constexpr std::uint16_t kVkNumpad0 = 0x60;
  constexpr std::uint16_t kVkNumpad9 = 0x69;
  constexpr std::uint16_t kVkClear = 0x0C;  // keypad 5 with Num Lock off
  if (e.virtual_key >= kVkNumpad0 && e.virtual_key <= kVkNumpad9) return true;
  if ((e.control_state & kEnhancedKey) != 0) return false;
  return e.virtual_key == kVkClear || (e.virtual_key >= 0x21 && e.virtual_key <= 0x28) || e.virtual_key == 0x2D;
}

// Keys held with others that neither type nor end an Alt code: Shift, Ctrl, Alt.
bool modifier_key(std::uint16_t vk) { return vk >= 0x10 && vk <= kVkMenu; }

std::string typed_text(char32_t c) {
  const int code = typed_cp437(c);
  return code < 0 ? std::string() : keys::plain(static_cast<unsigned char>(code));
}

}  // namespace

std::string KeyMap::key_text(const KeyEvent& e) {
  // Alt and the keypad's digits compose a character that comes with the release of Alt. Other
  // releases of Alt may carry a character too (the digit of Alt 8 when Alt goes up first): that
  // one was typed with Alt already, and is no key.
  const bool composed = !e.down && e.virtual_key == kVkMenu && e.character != 0 && alt_code_digits_;
  if (!e.down && e.virtual_key == kVkMenu) alt_code_digits_ = false;
  if (!e.down && !composed) return {};
  if (e.down && !modifier_key(e.virtual_key)) {
    alt_code_digits_ = (e.control_state & (kLeftAlt | kRightAlt)) != 0 && keypad_digit(e);
  }

  const bool shift = (e.control_state & kShiftPressed) != 0;
  const bool ctrl = (e.control_state & (kLeftCtrl | kRightCtrl)) != 0;
  const bool alt = (e.control_state & (kLeftAlt | kRightAlt)) != 0;
  const int mods = (shift ? keys::kShift : 0) | (ctrl ? keys::kCtrl : 0) | (alt ? keys::kAlt : 0);

  std::string one;
  Key key{};
  if (!composed && named_key(e.virtual_key, key)) {
    one = keys::text_of(key, mods);
  } else if (e.character >= 0xD800 && e.character < 0xDC00) {
    high_surrogate_ = e.character;
    return {};
  } else if (e.character >= 0xDC00 && e.character < 0xE000) {
    const char32_t c = high_surrogate_ ? 0x10000 + ((static_cast<char32_t>(high_surrogate_) - 0xD800) << 10) +
                                             (static_cast<char32_t>(e.character) - 0xDC00)
                                       : 0;
    high_surrogate_ = 0;
    if (c != 0) one = typed_text(c);
  } else if (composed || (ctrl == alt && e.character >= 0x20)) {
    // Plain, shifted, AltGr (Ctrl and Alt both) or composed: the layout's character.
    one = typed_text(e.character);
  } else if (ctrl || alt) {
    // Ctrl or Alt with a key: the key's code from the table, found by the key's place or, for a
    // layout's own sign, by its character. Alt 1, 5, 8 and 0 stand in for commands as on a
    // terminal, and Ctrl H erases the field as Ctrl Backspace does (a terminal sends both as
    // one byte, which Wine's console gives as Ctrl H), so the keys --help names work alike.
    const char base = us_key_character(e.virtual_key);
    const keys::KeyRow* row = base != 0 ? keys::character_key(static_cast<unsigned char>(base))
                              : e.character >= 0x20 ? keys::character_key(e.character)
                                                    : nullptr;
    if (alt && !ctrl) one = keys::alt_stand_in(base);
    if (ctrl && !alt && base == 'h') one = keys::kCtrlBackspace;
    if (one.empty() && row != nullptr) one = keys::code_of(*row, mods).text();
  }
  // A key-down without a character and without a name: a modifier, a dead key, a lock key.

  std::string text;
  for (int i = 0; i < (e.repeat == 0 ? 1 : e.repeat); ++i) text += one;
  return text;
}

}  // namespace nodeapp::console
