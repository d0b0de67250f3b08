#include "terminal/key_tables.h"

namespace nodeapp {
namespace {

using keys::Key;
using keys::kCtrl;
using keys::kShift;

constexpr Families kAll = kAllFamilies;
constexpr Families kKitty = only_in(KeyFamily::kitty);
constexpr Families kConsole = only_in(KeyFamily::linux_console);
constexpr Families kBbs = only_in(KeyFamily::ansi_bbs);
constexpr Families kNotConsole = all_but(KeyFamily::linux_console);

constexpr TableKey keypad(char c) { return TableKey{.character = c}; }

// In the rows, the comments name the terminals that send a sequence; the families say which
// read it as the row's key.

// What a CSI row asks of the sequence's parameters.
enum class Shape : std::uint8_t {
  any,     // whatever they are: CSI A, CSI 1 ; 5 A
  none,    // none at all: CSI P
  some,    // at least one: CSI 1 ; 2 P
  number,  // only the row's number, none counting as 0: CSI 4 h, CSI K (as CSI 0 K)
};

struct CsiRow {
  unsigned char final_byte;
  Shape shape;
  long number;  // for Shape::number
  TableKey key;
  Families families;
};

constexpr CsiRow kCsiRows[] = {
    // The cursor keys: all, in normal cursor mode; with modifiers (CSI 1 ; mods A) in either.
    {'A', Shape::any, 0, {Key::up}, kAll},
    {'B', Shape::any, 0, {Key::down}, kAll},
    {'C', Shape::any, 0, {Key::right}, kAll},
    {'D', Shape::any, 0, {Key::left}, kAll},
    {'H', Shape::any, 0, {Key::home}, kAll},  // xterm, kitty, alacritty, VTE, st, mlterm
    {'F', Shape::any, 0, {Key::end}, kAll},   // xterm, kitty, alacritty, VTE, mlterm
    // F1 to F4 with modifiers: xterm, kitty, VTE, st (CSI 1 ; mods P). CSI R alone is kitty's F3;
    // with parameters it is a cursor position report.
    {'P', Shape::some, 0, {Key::f1}, kAll},
    {'Q', Shape::any, 0, {Key::f2}, kAll},
    {'R', Shape::none, 0, {Key::f3}, kAll},
    {'S', Shape::any, 0, {Key::f4}, kAll},
    // CSI P alone: kitty's F1 (its own encoding), st's Delete; the Linux console's Pause, which
    // is no key here.
    {'P', Shape::none, 0, {Key::f1}, kKitty},
    {'P', Shape::none, 0, {Key::del}, kNotConsole},
    {'Z', Shape::any, 0, {Key::tab, kShift}, kAll},  // Shift Tab: all but the Linux console
    // SyncTERM's and the other BBS clients' (ANSI-BBS) Insert, End, PgUp and PgDn; their Home is
    // CSI H and F1 CSI 11 ~, as above.
    {'@', Shape::none, 0, {Key::ins}, kBbs},
    {'K', Shape::number, 0, {Key::end}, kBbs},
    {'V', Shape::none, 0, {Key::pg_up}, kBbs},
    {'U', Shape::none, 0, {Key::pg_dn}, kBbs},
    // Shift with a cursor key: rxvt.
    {'a', Shape::any, 0, {Key::up, kShift}, kAll},
    {'b', Shape::any, 0, {Key::down, kShift}, kAll},
    {'c', Shape::any, 0, {Key::right, kShift}, kAll},
    {'d', Shape::any, 0, {Key::left, kShift}, kAll},
    // st's forms outside keypad mode: Insert CSI 4 h, Shift Insert CSI 4 l, Ctrl Insert CSI L,
    // Ctrl Delete CSI M, Shift Delete CSI 2 K, Shift End CSI K, Ctrl End CSI J.
    {'h', Shape::number, 4, {Key::ins}, kAll},
    {'l', Shape::number, 4, {Key::ins, kShift}, kAll},
    {'L', Shape::number, 0, {Key::ins, kCtrl}, kAll},
    {'M', Shape::number, 0, {Key::del, kCtrl}, kAll},
    {'K', Shape::number, 2, {Key::del, kShift}, kAll},
    {'K', Shape::number, 0, {Key::end, kShift}, kAll},
    {'J', Shape::number, 0, {Key::end, kCtrl}, kAll},
};

// CSI number ~.
struct TildeRow {
  long number;
  TableKey key;
  Families families;
};

constexpr TildeRow kTildeRows[] = {
    {1, {Key::home}, kAll},   // PuTTY, the Linux console, st with the keypad in application mode
    {7, {Key::home}, kAll},   // rxvt
    {2, {Key::ins}, kAll},    // all
    {3, {Key::del}, kAll},    // all
    {4, {Key::end}, kAll},    // PuTTY, st, the Linux console
    {8, {Key::end}, kAll},    // rxvt
    {5, {Key::pg_up}, kAll},  // all
    {6, {Key::pg_dn}, kAll},  // all
    // F1 to F5: PuTTY and rxvt (11 to 15), xterm and the others for F5 (15).
    {11, {Key::f1}, kAll}, {12, {Key::f2}, kAll}, {13, {Key::f3}, kAll}, {14, {Key::f4}, kAll},
    {15, {Key::f5}, kAll},
    // F6 to F10: all.
    {17, {Key::f6}, kAll}, {18, {Key::f7}, kAll}, {19, {Key::f8}, kAll}, {20, {Key::f9}, kAll},
    {21, {Key::f10}, kAll},
    // Shift F1 and F2 on the Linux console; F11 and F12 everywhere else.
    {23, {Key::f1, kShift}, kConsole}, {24, {Key::f2, kShift}, kConsole},
    {23, {Key::f11}, kAll}, {24, {Key::f12}, kAll},
    // Shift F3 to F10: the Linux console and rxvt.
    {25, {Key::f3, kShift}, kAll}, {26, {Key::f4, kShift}, kAll}, {28, {Key::f5, kShift}, kAll},
    {29, {Key::f6, kShift}, kAll}, {31, {Key::f7, kShift}, kAll}, {32, {Key::f8, kShift}, kAll},
    {33, {Key::f9, kShift}, kAll}, {34, {Key::f10, kShift}, kAll},
};

// A key named by one final byte: SS3 final, CSI [ final.
struct FinalRow {
  unsigned char final_byte;
  TableKey key;
  Families families;
};

constexpr FinalRow kSs3Rows[] = {
    // The Linux console's application keypad sends its + - * / as l S R Q, where the others
    // have , and F4 F3 F2.
    {'l', keypad('+'), kConsole}, {'S', keypad('-'), kConsole},
    {'R', keypad('*'), kConsole}, {'Q', keypad('/'), kConsole},
    // The cursor keys in application cursor mode: all but the Linux console.
    {'A', {Key::up}, kAll}, {'B', {Key::down}, kAll}, {'C', {Key::right}, kAll}, {'D', {Key::left}, kAll},
    {'H', {Key::home}, kAll}, {'F', {Key::end}, kAll},  // xterm, mlterm, VTE, Konsole
    // F1 to F4: xterm, kitty, alacritty, VTE, st, mlterm.
    {'P', {Key::f1}, kAll}, {'Q', {Key::f2}, kAll}, {'R', {Key::f3}, kAll}, {'S', {Key::f4}, kAll},
    // Ctrl with a cursor key: rxvt.
    {'a', {Key::up, kCtrl}, kAll}, {'b', {Key::down, kCtrl}, kAll},
    {'c', {Key::right, kCtrl}, kAll}, {'d', {Key::left, kCtrl}, kAll},
    // The application keypad: SS3 j to y are * + , - . / and the digits (xterm, VTE, mlterm,
    // PuTTY, st), M its Enter (xterm, VTE, PuTTY), I its Tab and X its = (xterm).
    {'j', keypad('*'), kAll}, {'k', keypad('+'), kAll}, {'l', keypad(','), kAll}, {'m', keypad('-'), kAll},
    {'n', keypad('.'), kAll}, {'o', keypad('/'), kAll},
    {'p', keypad('0'), kAll}, {'q', keypad('1'), kAll}, {'r', keypad('2'), kAll}, {'s', keypad('3'), kAll},
    {'t', keypad('4'), kAll}, {'u', keypad('5'), kAll}, {'v', keypad('6'), kAll}, {'w', keypad('7'), kAll},
    {'x', keypad('8'), kAll}, {'y', keypad('9'), kAll},
    {'M', keypad('\r'), kAll}, {'I', keypad('\t'), kAll}, {'X', keypad('='), kAll},
};

// The Linux console's F1 to F5, CSI [ A to E: read so in every family.
constexpr FinalRow kConsoleFunctionRows[] = {
    {'A', {Key::f1}, kAll}, {'B', {Key::f2}, kAll}, {'C', {Key::f3}, kAll},
    {'D', {Key::f4}, kAll}, {'E', {Key::f5}, kAll},
};

struct KittyRow {
  std::uint32_t code;
  TableKey key;
};

// kitty's keypad: its digits, signs and Enter, and its cursor block (Num Lock off).
constexpr KittyRow kKittyRows[] = {
    {57399, keypad('0')}, {57400, keypad('1')}, {57401, keypad('2')}, {57402, keypad('3')},
    {57403, keypad('4')}, {57404, keypad('5')}, {57405, keypad('6')}, {57406, keypad('7')},
    {57407, keypad('8')}, {57408, keypad('9')},
    {57409, keypad('.')}, {57410, keypad('/')}, {57411, keypad('*')}, {57412, keypad('-')},
    {57413, keypad('+')}, {57414, keypad('\r')}, {57415, keypad('=')}, {57416, keypad(',')},
    {57417, {Key::left}}, {57418, {Key::right}}, {57419, {Key::up}}, {57420, {Key::down}},
    {57421, {Key::pg_up}}, {57422, {Key::pg_dn}}, {57423, {Key::home}}, {57424, {Key::end}},
    {57425, {Key::ins}}, {57426, {Key::del}},
};

// The first row that holds for the family and fits.
template <typename Row, std::size_t N, typename Fits>
constexpr const Row* first_fit(const Row (&rows)[N], KeyFamily family, Fits fits) {
  for (const Row& row : rows) {
    if (holds_for(row.families, family) && fits(row)) return &row;
  }
  return nullptr;
}

// params: how many the sequence has; single: its one number, 0 when it has none, -1 when it has
// more or an empty one.
constexpr const CsiRow* find_csi(unsigned char final_byte, std::size_t params, long single, KeyFamily family) {
  return first_fit(kCsiRows, family, [&](const CsiRow& row) {
    if (row.final_byte != final_byte) return false;
    switch (row.shape) {
      case Shape::any: return true;
      case Shape::none: return params == 0;
      case Shape::some: return params > 0;
      case Shape::number: return single == row.number;
    }
    return false;
  });
}

constexpr const TildeRow* find_tilde(long number, KeyFamily family) {
  return first_fit(kTildeRows, family, [&](const TildeRow& row) { return row.number == number; });
}

template <std::size_t N>
constexpr const FinalRow* find_final(const FinalRow (&rows)[N], unsigned char final_byte, KeyFamily family) {
  return first_fit(rows, family, [&](const FinalRow& row) { return row.final_byte == final_byte; });
}

// A row that an earlier one hides in every family it names can never be read: a family's own
// row must stand before the shared row of the same sequence.
template <typename Row, std::size_t N, typename Find>
constexpr bool every_row_reachable(const Row (&rows)[N], Find find) {
  for (const Row& row : rows) {
    bool reached = false;
    for (KeyFamily family : kKeyFamilies) {
      if (holds_for(row.families, family) && find(row, family) == &row) reached = true;
    }
    if (!reached) return false;
  }
  return true;
}
static_assert(every_row_reachable(kCsiRows, [](const CsiRow& row, KeyFamily family) {
  switch (row.shape) {
    case Shape::any:
    case Shape::none: return find_csi(row.final_byte, 0, 0, family);
    case Shape::some: return find_csi(row.final_byte, 1, 1, family);
    case Shape::number: return find_csi(row.final_byte, 1, row.number, family);
  }
  return static_cast<const CsiRow*>(nullptr);
}), "a row of kCsiRows stands behind one that hides it");
static_assert(every_row_reachable(kTildeRows, [](const TildeRow& row, KeyFamily family) {
  return find_tilde(row.number, family);
}), "a row of kTildeRows stands behind one that hides it");
static_assert(every_row_reachable(kSs3Rows, [](const FinalRow& row, KeyFamily family) {
  return find_final(kSs3Rows, row.final_byte, family);
}), "a row of kSs3Rows stands behind one that hides it");
static_assert(every_row_reachable(kConsoleFunctionRows, [](const FinalRow& row, KeyFamily family) {
  return find_final(kConsoleFunctionRows, row.final_byte, family);
}), "a row of kConsoleFunctionRows stands behind one that hides it");

template <typename Row>
std::optional<TableKey> key_of(const Row* row) {
  if (row == nullptr) return std::nullopt;
  return row->key;
}

}  // namespace

std::optional<TableKey> csi_key(unsigned char final_byte, const CsiParams& p, KeyFamily family) {
  const long single = p.size() == 1 ? p.get(0, -1) : p.size() == 0 ? 0 : -1;
  return key_of(find_csi(final_byte, p.size(), single, family));
}

std::optional<TableKey> tilde_key(long number, KeyFamily family) { return key_of(find_tilde(number, family)); }

std::optional<int> tilde_final_modifiers(unsigned char final_byte) {
  switch (final_byte) {
    case '~': return 0;
    case '^': return kCtrl;
    case '$': return kShift;
    case '@': return kCtrl | kShift;
    default: return std::nullopt;
  }
}

std::optional<TableKey> ss3_key(unsigned char final_byte, KeyFamily family) {
  return key_of(find_final(kSs3Rows, final_byte, family));
}

std::optional<TableKey> console_function_key(unsigned char final_byte, KeyFamily family) {
  return key_of(find_final(kConsoleFunctionRows, final_byte, family));
}

std::optional<TableKey> kitty_functional_key(std::uint32_t code) {
  for (const KittyRow& row : kKittyRows) {
    if (row.code == code) return row.key;
  }
  return std::nullopt;
}

}  // namespace nodeapp
