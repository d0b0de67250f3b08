#pragma once
// The Windows console's key events as the PC keyboard buffer reports them. Pure: the event's
// fields come in as plain numbers, so the rules can be tested anywhere.
//
// A key names itself by its virtual key, and modifiers by the event's control-key state; a
// character key counts by the character the event carries whenever it carries one, since the
// keyboard layout (AltGr, dead keys, other layouts' signs) has already made it. Where consoles
// differ (measured under Wine 8 against Windows), the rules hold for both:
//  - AltGr characters come with Left Ctrl + Right Alt on Windows and with no flags under Wine:
//    either way a character with Ctrl and Alt both held, or with neither, is that character;
//  - a dead key sends no character of its own; the composed one comes with the next key;
//  - Ctrl Backspace carries 0x7F on Windows and 0x08 under Wine: the virtual key and the Ctrl
//    flag tell it from Backspace, not the character;
//  - Num Lock's flag is on every event while it is on, and says nothing about the key: the
//    keypad's digits come as characters, its cursor keys as cursor keys.
// As on a terminal, Alt 1, 5, 8 and 0 stand in for F1, Ctrl F5, Ctrl F8 and Ctrl F10, and Ctrl H
// is Ctrl Backspace.
#include <cstdint>
#include <string>

namespace nodeapp::console {

// The fields of a KEY_EVENT_RECORD.
struct KeyEvent {
  bool down = true;
  std::uint16_t repeat = 1;
  std::uint16_t virtual_key = 0;
  std::uint16_t scan_code = 0;
  char16_t character = 0;
  std::uint32_t control_state = 0;
};

// Control-key state bits and the virtual keys the rules read (the values of <windows.h>).
inline constexpr std::uint32_t kRightAlt = 0x0001;
inline constexpr std::uint32_t kLeftAlt = 0x0002;
inline constexpr std::uint32_t kRightCtrl = 0x0004;
inline constexpr std::uint32_t kLeftCtrl = 0x0008;
inline constexpr std::uint32_t kShiftPressed = 0x0010;
inline constexpr std::uint32_t kEnhancedKey = 0x0100;

inline constexpr std::uint16_t kVkBack = 0x08;
inline constexpr std::uint16_t kVkMenu = 0x12;

// Turns key events into key texts: "" for an event that makes none (a key-up, a modifier alone,
// a dead key, a combination the PC reports nothing for). Keeps the first half of a character
// outside the Basic Multilingual Plane until its second half comes, and whether Alt is held
// with keypad digits only, so that a character comes with Alt's release only from an Alt code.
class KeyMap {
 public:
  std::string key_text(const KeyEvent& e);

 private:
  char16_t high_surrogate_ = 0;
  bool alt_code_digits_ = false;
};


}  // namespace nodeapp::console
