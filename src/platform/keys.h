#pragma once
// Key texts as the PC keyboard buffer reports them: one character for a plain key,
// NUL followed by the scan code for an extended key. kKeyTable below says, a row per key, what
// the PC reports for it plain and with Shift, Ctrl or Alt; everything else here is read from it.
#include <cstddef>
#include <cstdint>
#include <string>

namespace nodeapp::keys {

inline std::string plain(unsigned char c) { return std::string(1, static_cast<char>(c)); }
inline std::string extended(std::uint8_t scan) {
  return std::string{'\0', static_cast<char>(scan)};
}

// One code of the keyboard buffer: a character, or the scan code of an extended key. The empty
// code is no key: the PC reports nothing for that combination.
struct Code {
  std::uint8_t value = 0;
  bool extended = false;

  constexpr bool empty() const { return value == 0 && !extended; }
  // The key text; empty for the empty code.
  std::string text() const {
    if (empty()) return {};
    return extended ? keys::extended(value) : plain(value);
  }
};
constexpr Code ch(std::uint8_t c) { return {c, false}; }
constexpr Code scan(std::uint8_t s) { return {s, true}; }
inline constexpr Code kNone{};

// Modifier bits (the numbering xterm and kitty use, less one).
inline constexpr int kShift = 1;
inline constexpr int kAlt = 2;
inline constexpr int kCtrl = 4;

// The keys without a character of their own, and those whose modified forms are scan codes; the
// first rows of kKeyTable, in this order.
enum class Key : std::uint8_t {
  f1, f2, f3, f4, f5, f6, f7, f8, f9, f10, f11, f12,
  home, up, pg_up, left, right, end, down, pg_dn, ins, del,
  tab, enter, backspace, esc,
};

struct KeyRow {
  Code plain, shift, ctrl, alt;
};

// A row per key: the named keys in the order of Key, then the character keys of the US layout
// (plain the key's own character, shift the character Shift gives).
inline constexpr KeyRow kKeyTable[] = {
    // F1 to F12
    {scan(59), scan(84), scan(94), scan(104)},
    {scan(60), scan(85), scan(95), scan(105)},
    {scan(61), scan(86), scan(96), scan(106)},
    {scan(62), scan(87), scan(97), scan(107)},
    {scan(63), scan(88), scan(98), scan(108)},
    {scan(64), scan(89), scan(99), scan(109)},
    {scan(65), scan(90), scan(100), scan(110)},
    {scan(66), scan(91), scan(101), scan(111)},
    {scan(67), scan(92), scan(102), scan(112)},
    {scan(68), scan(93), scan(103), scan(113)},
    {scan(133), scan(135), scan(137), scan(139)},
    {scan(134), scan(136), scan(138), scan(140)},
    // The cursor block: Shift gives the plain codes.
    {scan(71), scan(71), scan(119), scan(151)},  // Home
    {scan(72), scan(72), scan(141), scan(152)},  // Up
    {scan(73), scan(73), scan(132), scan(153)},  // PgUp
    {scan(75), scan(75), scan(115), scan(155)},  // Left
    {scan(77), scan(77), scan(116), scan(157)},  // Right
    {scan(79), scan(79), scan(117), scan(159)},  // End
    {scan(80), scan(80), scan(145), scan(160)},  // Down
    {scan(81), scan(81), scan(118), scan(161)},  // PgDn
    {scan(82), scan(82), scan(146), scan(162)},  // Ins
    {scan(83), scan(83), scan(147), scan(163)},  // Del
    {ch(9), scan(15), scan(148), scan(165)},     // Tab
    {ch(13), ch(13), ch(10), scan(28)},          // Enter
    {ch(8), ch(8), ch(127), scan(14)},           // Backspace
    {ch(27), ch(27), ch(27), ch(27)},            // Esc
    // The character keys, row by row.
    {ch('`'), ch('~'), kNone, scan(41)},
    {ch('1'), ch('!'), kNone, scan(120)},
    {ch('2'), ch('@'), scan(3), scan(121)},
    {ch('3'), ch('#'), kNone, scan(122)},
    {ch('4'), ch('$'), kNone, scan(123)},
    {ch('5'), ch('%'), kNone, scan(124)},
    {ch('6'), ch('^'), ch(30), scan(125)},
    {ch('7'), ch('&'), kNone, scan(126)},
    {ch('8'), ch('*'), kNone, scan(127)},
    {ch('9'), ch('('), kNone, scan(128)},
    {ch('0'), ch(')'), kNone, scan(129)},
    {ch('-'), ch('_'), ch(31), scan(130)},
    {ch('='), ch('+'), kNone, scan(131)},
    {ch('q'), ch('Q'), ch(17), scan(16)},
    {ch('w'), ch('W'), ch(23), scan(17)},
    {ch('e'), ch('E'), ch(5), scan(18)},
    {ch('r'), ch('R'), ch(18), scan(19)},
    {ch('t'), ch('T'), ch(20), scan(20)},
    {ch('y'), ch('Y'), ch(25), scan(21)},
    {ch('u'), ch('U'), ch(21), scan(22)},
    {ch('i'), ch('I'), ch(9), scan(23)},
    {ch('o'), ch('O'), ch(15), scan(24)},
    {ch('p'), ch('P'), ch(16), scan(25)},
    {ch('['), ch('{'), ch(27), scan(26)},
    {ch(']'), ch('}'), ch(29), scan(27)},
    {ch('\\'), ch('|'), ch(28), scan(43)},
    {ch('a'), ch('A'), ch(1), scan(30)},
    {ch('s'), ch('S'), ch(19), scan(31)},
    {ch('d'), ch('D'), ch(4), scan(32)},
    {ch('f'), ch('F'), ch(6), scan(33)},
    {ch('g'), ch('G'), ch(7), scan(34)},
    {ch('h'), ch('H'), ch(8), scan(35)},
    {ch('j'), ch('J'), ch(10), scan(36)},
    {ch('k'), ch('K'), ch(11), scan(37)},
    {ch('l'), ch('L'), ch(12), scan(38)},
    {ch(';'), ch(':'), kNone, scan(39)},
    {ch('\''), ch('"'), kNone, scan(40)},
    {ch('z'), ch('Z'), ch(26), scan(44)},
    {ch('x'), ch('X'), ch(24), scan(45)},
    {ch('c'), ch('C'), ch(3), scan(46)},
    {ch('v'), ch('V'), ch(22), scan(47)},
    {ch('b'), ch('B'), ch(2), scan(48)},
    {ch('n'), ch('N'), ch(14), scan(49)},
    {ch('m'), ch('M'), ch(13), scan(50)},
    {ch(','), ch('<'), kNone, scan(51)},
    {ch('.'), ch('>'), kNone, scan(52)},
    {ch('/'), ch('?'), kNone, scan(53)},
    {ch(' '), ch(' '), scan(3), kNone},
};
inline constexpr std::size_t kNamedKeys = static_cast<std::size_t>(Key::esc) + 1;
inline constexpr std::size_t kKeyRows = sizeof(kKeyTable) / sizeof(kKeyTable[0]);

constexpr const KeyRow& row(Key k) { return kKeyTable[static_cast<std::size_t>(k)]; }

// The row of the character key whose own or shifted character c is; the table's size for none.
// An index, not a pointer: GCC's UBSan checks every access through a pointer for null, and such
// a check cannot run in a constant expression.
constexpr std::size_t character_key_index(char32_t c) {
  for (std::size_t i = kNamedKeys; i < kKeyRows; ++i) {
    if (kKeyTable[i].plain.value == c || kKeyTable[i].shift.value == c) return i;
  }
  return kKeyRows;
}
// The same row itself; nullptr for none.
constexpr const KeyRow* character_key(char32_t c) {
  const std::size_t i = character_key_index(c);
  return i < kKeyRows ? &kKeyTable[i] : nullptr;
}

// What the PC reports for a key with the modifiers held: Alt takes precedence over Ctrl, and Ctrl
// over Shift.
constexpr Code code_of(const KeyRow& r, int mods) {
  return mods & kAlt ? r.alt : mods & kCtrl ? r.ctrl : mods & kShift ? r.shift : r.plain;
}
constexpr Code code_of(Key k, int mods = 0) { return code_of(row(k), mods); }
// The same for a character key named by its own character (a letter, a digit, a sign).
constexpr Code code_of(char c, int mods) {
  const std::size_t i = character_key_index(static_cast<unsigned char>(c));
  return i < kKeyRows ? code_of(kKeyTable[i], mods) : kNone;
}
inline std::string text_of(Key k, int mods = 0) { return code_of(k, mods).text(); }
inline std::string text_of(char c, int mods) { return code_of(c, mods).text(); }

// Scan codes of the extended keys the program acts on.
inline constexpr std::uint8_t kScanF1 = code_of(Key::f1).value;
inline constexpr std::uint8_t kScanHome = code_of(Key::home).value;
inline constexpr std::uint8_t kScanUp = code_of(Key::up).value;
inline constexpr std::uint8_t kScanPgUp = code_of(Key::pg_up).value;
inline constexpr std::uint8_t kScanLeft = code_of(Key::left).value;
inline constexpr std::uint8_t kScanRight = code_of(Key::right).value;
inline constexpr std::uint8_t kScanEnd = code_of(Key::end).value;
inline constexpr std::uint8_t kScanDown = code_of(Key::down).value;
inline constexpr std::uint8_t kScanPgDn = code_of(Key::pg_dn).value;
inline constexpr std::uint8_t kScanIns = code_of(Key::ins).value;
inline constexpr std::uint8_t kScanDel = code_of(Key::del).value;
inline constexpr std::uint8_t kScanCtrlF5 = code_of(Key::f5, kCtrl).value;
inline constexpr std::uint8_t kScanCtrlF8 = code_of(Key::f8, kCtrl).value;
inline constexpr std::uint8_t kScanCtrlF10 = code_of(Key::f10, kCtrl).value;

// Character codes of the control keys the program acts on.
inline constexpr std::uint8_t kCodeBackspace = code_of(Key::backspace).value;
inline constexpr std::uint8_t kCodeCtrlBackspace = code_of(Key::backspace, kCtrl).value;
inline constexpr std::uint8_t kCodeEnter = code_of(Key::enter).value;
inline constexpr std::uint8_t kCodeEsc = code_of(Key::esc).value;
inline constexpr std::uint8_t kCodeCtrlD = code_of('d', kCtrl).value;
inline constexpr std::uint8_t kCodeCtrlE = code_of('e', kCtrl).value;
inline constexpr std::uint8_t kCodeCtrlS = code_of('s', kCtrl).value;
inline constexpr std::uint8_t kCodeCtrlX = code_of('x', kCtrl).value;

inline const std::string kF1 = text_of(Key::f1);
inline const std::string kHome = text_of(Key::home);
inline const std::string kUp = text_of(Key::up);
inline const std::string kPgUp = text_of(Key::pg_up);
inline const std::string kLeft = text_of(Key::left);
inline const std::string kRight = text_of(Key::right);
inline const std::string kEnd = text_of(Key::end);
inline const std::string kDown = text_of(Key::down);
inline const std::string kPgDn = text_of(Key::pg_dn);
inline const std::string kIns = text_of(Key::ins);
inline const std::string kDel = text_of(Key::del);
inline const std::string kCtrlF1 = text_of(Key::f1, kCtrl);
inline const std::string kCtrlF5 = text_of(Key::f5, kCtrl);
inline const std::string kCtrlF8 = text_of(Key::f8, kCtrl);
inline const std::string kCtrlF10 = text_of(Key::f10, kCtrl);
inline const std::string kShiftTab = text_of(Key::tab, kShift);

inline const std::string kBackspace = text_of(Key::backspace);
inline const std::string kCtrlBackspace = text_of(Key::backspace, kCtrl);
inline const std::string kEnter = text_of(Key::enter);
inline const std::string kEsc = text_of(Key::esc);
inline const std::string kTab = text_of(Key::tab);

// Alt 1, 5, 8 and 0 stand in for F1, Ctrl F5, Ctrl F8 and Ctrl F10, which some terminals and
// desktops keep for themselves: the key text for the digit, "" for any other character.
inline std::string alt_stand_in(char digit) {
  switch (digit) {
    case '1': return kF1;
    case '5': return kCtrlF5;
    case '8': return kCtrlF8;
    case '0': return kCtrlF10;
    default: return {};
  }
}

}  // namespace nodeapp::keys
