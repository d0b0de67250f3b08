#pragma once
// The keys terminals send as escape sequences, as rows of data (key_tables.cpp): which key each
// sequence names, the modifiers the sequence itself implies, and the terminal families that
// read it so. The decoder (key_decoder.h) reads the bytes; these tables say what a finished
// sequence means. Where families differ, a family's own row stands before the shared one: the
// first row that fits the sequence and the family wins, and the build fails on a row that an
// earlier one hides in every family it names. A family is added as a KeyFamily and its rows.
#include <cstdint>
#include <optional>

#include "platform/keys.h"
#include "terminal/csi_params.h"

namespace nodeapp {

// Where terminals' keys really differ, the family tells the decoder which meaning to take.
enum class KeyFamily {
  generic,        // xterm and its kin, rxvt, st, PuTTY, tmux, GNU screen: a bare CSI P is st's Delete
  kitty,          // a bare CSI P is F1, as in kitty's own key encoding
  linux_console,  // no modifiers in key sequences; CSI P is Pause; CSI 23~..34~ are Shift F1..F10;
                  // its application keypad sends + - * / as SS3 l S R Q
  ansi_bbs,       // a door caller's BBS client (SyncTERM): Insert CSI @, End CSI K, PgUp CSI V,
                  // PgDn CSI U; Backspace is 08 and Delete 7F
};
inline constexpr KeyFamily kKeyFamilies[] = {KeyFamily::generic, KeyFamily::kitty, KeyFamily::linux_console,
                                             KeyFamily::ansi_bbs};

// The families a row holds for, a bit each.
using Families = std::uint8_t;
constexpr Families only_in(KeyFamily f) { return static_cast<Families>(1u << static_cast<unsigned>(f)); }
constexpr Families all_but(KeyFamily f) { return static_cast<Families>(~only_in(f)); }
inline constexpr Families kAllFamilies = 0xff;
constexpr bool holds_for(Families families, KeyFamily f) { return (families & only_in(f)) != 0; }

// What a row names: a key of the PC's key table, with the modifiers the sequence implies; or a
// key of the numeric keypad, which is the main keyboard's key of its character.
struct TableKey {
  keys::Key key{};
  int implied = 0;
  char character = 0;  // not 0 for a keypad key; `key` and `implied` then mean nothing
};

// The key of CSI [params] final, where the final byte and the parameters' shape name it
// (CSI A, CSI 1 ; 5 A, CSI 4 h). The modifiers, where the second parameter gives them, are the
// caller's to add. CSI n ~ and its kin are tilde_key's.
std::optional<TableKey> csi_key(unsigned char final_byte, const CsiParams& p, KeyFamily family);

// The key of CSI number ~ (and of rxvt's CSI number ^, $ and @).
std::optional<TableKey> tilde_key(long number, KeyFamily family);
// The modifiers that rxvt marks in the final byte of CSI number ~: ^ Ctrl, $ Shift,
// @ Ctrl + Shift; nothing for a final byte of no such key.
std::optional<int> tilde_final_modifiers(unsigned char final_byte);

// The key of SS3 final (ESC O final): cursor and function keys, and the application keypad.
std::optional<TableKey> ss3_key(unsigned char final_byte, KeyFamily family);

// The Linux console's F1 to F5: CSI [ A to CSI [ E.
std::optional<TableKey> console_function_key(unsigned char final_byte, KeyFamily family);

// kitty's numbers for keys without a character (CSI number u), from the private use area: the
// keypad's keys are in the table; the rest (F13 and up, media and modifier keys) name no key.
inline constexpr std::uint32_t kKittyFunctionalFirst = 57344;
inline constexpr std::uint32_t kKittyFunctionalLast = 63743;
std::optional<TableKey> kitty_functional_key(std::uint32_t code);

}  // namespace nodeapp
