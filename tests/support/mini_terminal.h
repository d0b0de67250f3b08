#pragma once
// A terminal that understands exactly the sequences the screen writer may send, with automatic
// wrap off as the platform sets it, and the check that it shows what the cells say. Anything
// else it receives (an unknown sequence, a raw control byte, a C1 character, broken UTF-8) is
// recorded as an error. It follows one family's rules at a time (TerminalFamily). Used by the
// fuzz harness of the writer; no test framework needed.
#include <algorithm>
#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/cp437.h"
#include "terminal/screen_writer.h"

namespace nodeapp::testing_support {

// Where terminals differ in what the writer's bytes do.
enum class TerminalFamily {
  xterm,   // xterm, VTE, kitty, alacritty, tmux, ...: erased cells take the current background
  screen,  // GNU screen: erased cells take the default background (no bce)
  // The Linux console in its default UTF-8 mode: erases as xterm; SGR 90-97 also turn bold on
  // and only 0 and 22 turn it off, bold brightening colours 0-7; ESC ( 0 is ignored.
  linux_console,
  // xterm itself at its VT420 level, mintty, Windows Terminal: as xterm, and a rectangle is
  // filled (DECFRA) in every part of the current rendition.
  vt420,
  // A door caller's BBS client (SyncTERM, NetRunner): SGR 1 brightens 30-37 and only SGR 0
  // ends it, or underline and reverse (22, 24, 27 and 90-97 are errors); writing the last column wraps at once, so writing the
  // bottom-right cell scrolls (an error); erases take the current colours.
  ansi_bbs,
};

inline const TerminalFamily kFamilies[] = {TerminalFamily::xterm, TerminalFamily::screen, TerminalFamily::linux_console,
                                           TerminalFamily::vt420, TerminalFamily::ansi_bbs};

// The writer's options for a family, as the platform sets them from TERM.
inline void set_family(WriterOptions& options, TerminalFamily f) {
  options.linux_console = f == TerminalFamily::linux_console;
  options.erase_fills_background = f != TerminalFamily::screen;
  // The xterm families answer the platform's REP probe as having it; the others as not.
  options.repeat_character = f == TerminalFamily::xterm || f == TerminalFamily::vt420;
  options.rectangle_editing = f == TerminalFamily::vt420;
  options.ansi_bbs = f == TerminalFamily::ansi_bbs;
}

inline const char* family_name(TerminalFamily f) {
  switch (f) {
    case TerminalFamily::xterm: return "xterm";
    case TerminalFamily::screen: return "GNU screen";
    case TerminalFamily::linux_console: return "Linux console";
    case TerminalFamily::vt420: return "VT420 xterm";
    case TerminalFamily::ansi_bbs: return "BBS client";
  }
  return "?";
}

// A terminal that understands exactly the sequences the writer may send, with automatic wrap
// off as the platform sets it. Anything else (an unknown sequence, a control byte other than BS,
// LF and CR, a C1 character, broken UTF-8) is recorded as an error.
struct MiniTerminal {
  struct Glyph {
    char32_t cp = U' ';
    long fg = -1;  // -1 default; 0-15 ANSI index (8-15 bright); 0x1000000 | RGB
    long bg = -1;
    bool bold = false;
    bool underline = false;
    bool reverse = false;
  };

  MiniTerminal(int r, int c) : rows(r), cols(c), cells(static_cast<std::size_t>(r * c)) {
    // Whatever the user's shell left: a stray rendition and the cursor somewhere.
    fg = 1;
    bold = true;
    row = 7;
    col = 13;
  }

  int rows, cols;
  std::vector<Glyph> cells;
  int row = 0, col = 0;
  bool cursor_visible = true;
  std::string cursor_shape;
  long fg = -1, bg = -1;
  bool bold = false, underline = false, reverse = false;
  int sync_depth = 0;
  int sync_frames = 0;
  TerminalFamily family = TerminalFamily::xterm;
  // Cells drawn or erased while the cursor was shown, other than by typing on from where it stood
  // when the bytes began (there it is seen moving with the drawing).
  int drawn_under_shown_cursor = 0;
  int typing_row = -1, typing_col = -1;
  // What REP repeats: the character just written, when nothing else came since.
  bool repeatable = false;
  Glyph last_written;
  std::vector<std::string> errors;
  // Outside UTF-8: Latin-1 or ASCII bytes, and the DEC special graphics set in G0 after ESC ( 0.
  Charset charset = Charset::utf8;
  bool g0_graphics = false;

  const Glyph& at(int r, int c) const { return cells[static_cast<std::size_t>(r * cols + c)]; }
  // The code point shown at a place, as a number gtest can print.
  std::uint32_t cp(int r, int c) const { return at(r, c).cp; }

  void resize(int r, int c) {
    rows = r;
    cols = c;
    // A resized terminal keeps whatever it likes; the writer must not rely on any of it.
    cells.assign(static_cast<std::size_t>(r * c), Glyph{U'#', 3, 5, false, false, false});
    row = std::min(row, r - 1);
    col = std::min(col, c - 1);
  }

  void error(std::string what) {
    if (errors.size() < 20) errors.push_back(std::move(what));
  }

  std::string row_text(int r) const {
    std::string s;
    for (int c = 0; c < cols; ++c) {
      const char32_t cp = at(r, c).cp;
      s += cp < 0x80 ? static_cast<char>(cp) : '?';
    }
    while (!s.empty() && s.back() == ' ') s.pop_back();
    return s;
  }

  void feed(std::string_view bytes) {
    typing_row = row;
    typing_col = col;
    std::size_t i = 0;
    while (i < bytes.size()) {
      const auto b = static_cast<unsigned char>(bytes[i]);
      if (b == 0x1b) {
        const bool was_repeatable = repeatable;
        repeatable = false;
        if (was_repeatable && i + 2 < bytes.size() && bytes[i + 1] == '[') {
          // REP: CSI n b right after a character.
          std::size_t j = i + 2;
          while (j < bytes.size() && bytes[j] >= '0' && bytes[j] <= '9') ++j;
          if (j < bytes.size() && bytes[j] == 'b') {
            if (family != TerminalFamily::xterm && family != TerminalFamily::vt420) error("REP where the family has none");
            const int n = number(std::string(bytes.substr(i + 2, j - i - 2)), 1);
            for (int k = 0; k < n; ++k) {
              note_drawing(true);
              cells[static_cast<std::size_t>(row * cols + col)] = last_written;
              if (col < cols - 1) ++col;
            }
            i = j + 1;
            continue;
          }
        }
        i = escape(bytes, i);
        continue;
      }
      repeatable = b >= 0x20 && b != 0x7f;
      if (b == '\b' || b == '\n' || b == '\r') {
        // BS, LF (output processing off: no CR with it) and CR, as the writer's cheapest moves.
        if (b == '\b') col = std::max(col - 1, 0);
        if (b == '\r') col = 0;
        if (b == '\n' && row == rows - 1) error("LF on the last row scrolls the screen");
        if (b == '\n') row = std::min(row + 1, rows - 1);
        ++i;
        continue;
      }
      if (b < 0x20 || b == 0x7f) {
        error("raw control byte " + std::to_string(b));
        ++i;
        continue;
      }
      if (charset == Charset::cp437) {
        ++i;
        put(b >= 0x80 ? cp437_to_unicode(b) : b);  // the PC's own glyphs
        continue;
      }
      if (charset != Charset::utf8) {
        ++i;
        if (b >= 0x80 && b <= 0x9f) {
          error("C1 byte " + std::to_string(b));
        } else if (b >= 0x80 && charset == Charset::ascii) {
          error("8-bit byte in ASCII " + std::to_string(b));
        } else if (b >= 0x80) {
          put(b);  // Latin-1: the byte is the code point
        } else if (g0_graphics) {
          put(dec_graphic(b));
        } else {
          put(b);
        }
        continue;
      }
      char32_t cp = 0;
      int len = 0;
      if (b < 0x80) {
        cp = b, len = 1;
      } else if ((b & 0xE0) == 0xC0) {
        cp = b & 0x1F, len = 2;
      } else if ((b & 0xF0) == 0xE0) {
        cp = b & 0x0F, len = 3;
      } else {
        error("bad UTF-8 lead byte " + std::to_string(b));
        ++i;
        continue;
      }
      if (i + static_cast<std::size_t>(len) > bytes.size()) {
        error("UTF-8 character cut short");
        return;
      }
      for (int k = 1; k < len; ++k) {
        const auto cont = static_cast<unsigned char>(bytes[i + static_cast<std::size_t>(k)]);
        if ((cont & 0xC0) != 0x80) error("bad UTF-8 continuation byte");
        cp = (cp << 6) | (cont & 0x3F);
      }
      if ((cp >= 0x80 && cp <= 0x9F) || cp == 0x7F) error("C1 control character");
      i += static_cast<std::size_t>(len);
      put(cp);
    }
  }

  void put(char32_t cp) {
    if (row < 0 || row >= rows || col < 0 || col >= cols) {
      error("text outside the terminal");
      return;
    }
    note_drawing(true);
    Glyph g{cp, fg, bg, bold, underline, reverse};
    // The console and the BBS clients show bold as the bright colour.
    if (bold_brightens() && bold && fg >= 0 && fg < 8) g.fg = fg + 8, g.bold = false;
    cells[static_cast<std::size_t>(row * cols + col)] = g;
    last_written = g;
    if (col < cols - 1) {
      ++col;
    } else if (family == TerminalFamily::ansi_bbs) {
      // An immediate wrap: on the last row the screen scrolls.
      if (row == rows - 1) error("the bottom-right cell written: the screen scrolls");
      row = std::min(row + 1, rows - 1);
      col = 0;
    }  // elsewhere no automatic wrap: the last column is overwritten
  }

  bool bold_brightens() const {
    return family == TerminalFamily::linux_console || family == TerminalFamily::ansi_bbs;
  }

  void note_drawing(bool typing) {
    if (!cursor_visible) return;
    if (typing && row == typing_row && col == typing_col) {
      ++typing_col;
      return;
    }
    ++drawn_under_shown_cursor;
    typing_row = -1;
  }

  // An erased cell: a blank in the current background (bce), or in the default one; it keeps
  // the current foreground, in which the console draws the cursor over it (bold as bright).
  Glyph erased() const {
    const bool bright = bold_brightens() && bold && fg >= 0 && fg < 8;
    return Glyph{U' ', bright ? fg + 8 : fg, family == TerminalFamily::screen ? -1 : bg, false, false, false};
  }

  void erase(int r, int from, int to) {
    note_drawing(false);
    for (int c = std::max(from, 0); c < std::min(to, cols); ++c) cells[static_cast<std::size_t>(r * cols + c)] = erased();
  }

  static int number(const std::string& s, int fallback) {
    if (s.empty()) return fallback;
    const int n = std::stoi(s);
    return n == 0 ? fallback : n;
  }

  static std::vector<std::string> split(const std::string& params) {
    std::vector<std::string> parts;
    std::size_t start = 0;
    for (;;) {
      const std::size_t semi = params.find(';', start);
      parts.push_back(params.substr(start, semi == std::string::npos ? std::string::npos : semi - start));
      if (semi == std::string::npos) return parts;
      start = semi + 1;
    }
  }

  // The DEC special graphics the writer may use; any other byte of the set is an error.
  char32_t dec_graphic(unsigned char b) {
    static constexpr std::pair<char, char32_t> kSet[] = {
        {'`', 0x25C6}, {'a', 0x2592}, {'f', 0x00B0}, {'g', 0x00B1}, {'j', 0x2518}, {'k', 0x2510},
        {'l', 0x250C}, {'m', 0x2514}, {'n', 0x253C}, {'q', 0x2500}, {'t', 0x251C}, {'u', 0x2524},
        {'v', 0x2534}, {'w', 0x252C}, {'x', 0x2502}, {'y', 0x2264}, {'z', 0x2265}, {'{', 0x03C0},
        {'}', 0x00A3}, {'~', 0x00B7}};
    for (auto [c, cp] : kSet) {
      if (c == static_cast<char>(b)) return cp;
    }
    if (b >= 0x5f) error("unexpected DEC graphics byte " + std::to_string(b));
    return b;
  }

  std::size_t escape(std::string_view bytes, std::size_t i) {
    if ((charset == Charset::cp437 || family == TerminalFamily::ansi_bbs) && i + 1 < bytes.size() && bytes[i + 1] == '(')
      error("ESC ( to a BBS client or in code page 437");
    if (charset != Charset::utf8 && i + 2 < bytes.size() && bytes[i + 1] == '(' &&
        (bytes[i + 2] == '0' || bytes[i + 2] == 'B')) {
      if (family != TerminalFamily::linux_console) g0_graphics = bytes[i + 2] == '0';
      return i + 3;
    }
    if (i + 1 < bytes.size() && bytes[i + 1] == 'M') {  // RI, one row up
      if (row == 0) error("RI on the first row scrolls the screen");
      row = std::max(row - 1, 0);
      return i + 2;
    }
    if (i + 1 >= bytes.size() || bytes[i + 1] != '[') {
      error("ESC not followed by [");
      return i + 1;
    }
    std::size_t j = i + 2;
    std::string params, inter;
    while (j < bytes.size() && bytes[j] >= 0x30 && bytes[j] <= 0x3f) params += bytes[j++];
    while (j < bytes.size() && bytes[j] >= 0x20 && bytes[j] <= 0x2f) inter += bytes[j++];
    if (j >= bytes.size() || bytes[j] < 0x40 || bytes[j] > 0x7e) {
      error("unterminated CSI");
      return j;
    }
    csi(params, inter, bytes[j]);
    return j + 1;
  }

  void clamp() {
    row = std::clamp(row, 0, rows - 1);
    col = std::clamp(col, 0, cols - 1);
  }

  void csi(const std::string& params, const std::string& inter, char final) {
    const bool priv = !params.empty() && params[0] == '?';
    if (!inter.empty()) {
      if (inter == " " && final == 'q' && !priv) {
        cursor_shape = params + " q";
        return;
      }
      if (inter == "$" && final == 'x' && !priv) {
        fill_rectangle(params);
        return;
      }
      if (inter == "$" && final == 'v' && !priv) {
        copy_rectangle(params);
        return;
      }
      error("unexpected CSI " + params + inter + final);
      return;
    }
    if (priv) {
      const std::string mode = params.substr(1);
      if (final == 'c') {
        cursor_shape = params + "c";
      } else if ((final == 'h' || final == 'l') && mode == "25") {
        cursor_visible = final == 'h';
      } else if (final == 'h' && mode == "2026") {
        if (sync_depth != 0) error("nested synchronized update");
        sync_depth = 1;
      } else if (final == 'l' && mode == "2026") {
        if (sync_depth != 1) error("synchronized update ended twice");
        sync_depth = 0;
        ++sync_frames;
      } else {
        error("unexpected private mode " + params + final);
      }
      return;
    }
    switch (final) {
      case 'H': {
        const auto p = split(params);
        row = number(p[0], 1) - 1;
        col = number(p.size() > 1 ? p[1] : "", 1) - 1;
        clamp();
        return;
      }
      case 'A': row -= number(params, 1), clamp(); return;
      case 'B': row += number(params, 1), clamp(); return;
      case 'C': col += number(params, 1), clamp(); return;
      case 'D': col -= number(params, 1), clamp(); return;
      case 'G': col = number(params, 1) - 1, clamp(); return;
      case 'd': row = number(params, 1) - 1, clamp(); return;
      case 'J':
        if (params == "2") {
          for (int r = 0; r < rows; ++r) erase(r, 0, cols);
        } else if (params.empty() || params == "0") {
          erase(row, col, cols);
          for (int r = row + 1; r < rows; ++r) erase(r, 0, cols);
        } else {
          error("unexpected ED " + params);
        }
        return;
      case 'K':
        if (!params.empty() && params != "0") error("unexpected EL " + params);
        erase(row, col, cols);
        return;
      case 'X': erase(row, col, col + number(params, 1)); return;
      case 'm': sgr(params); return;
      default: error(std::string("unexpected CSI final ") + final);
    }
  }

  // DECFRA: Pch ; Pt ; Pl ; Pb ; Pr, 1-based and inclusive, the rest of the screen by default,
  // in the current rendition; the cursor stays.
  void fill_rectangle(const std::string& params) {
    if (family != TerminalFamily::vt420) {
      error("DECFRA where the family has none");
      return;
    }
    const auto p = split(params);
    if (p.size() != 5) {
      error("DECFRA with " + std::to_string(p.size()) + " parameters");
      return;
    }
    const int ch = number(p[0], 0);
    if (ch < 32 || ch > 126) error("DECFRA of character " + std::to_string(ch));
    const int top = number(p[1], 1) - 1, left = number(p[2], 1) - 1;
    const int bottom = std::min(number(p[3], rows), rows) - 1, right = std::min(number(p[4], cols), cols) - 1;
    if (top > bottom || left > right) error("DECFRA of an empty rectangle");
    note_drawing(false);
    for (int r = top; r <= bottom; ++r)
      for (int c = left; c <= right; ++c)
        cells[static_cast<std::size_t>(r * cols + c)] = Glyph{static_cast<char32_t>(ch), fg, bg, bold, underline, reverse};
  }

  // DECCRA: Pts ; Pls ; Pbs ; Prs ; Pps ; Ptd ; Pld ; Ppd, 1-based and inclusive, page 1 only:
  // characters and renditions as they were before the copy; the cursor stays.
  void copy_rectangle(const std::string& params) {
    if (family != TerminalFamily::vt420) {
      error("DECCRA where the family has none");
      return;
    }
    const auto p = split(params);
    if (p.size() != 8 || number(p[4], 1) != 1 || number(p[7], 1) != 1) {
      error("DECCRA other than of page 1 with 8 parameters: " + params);
      return;
    }
    const int top = number(p[0], 1) - 1, left = number(p[1], 1) - 1;
    const int bottom = number(p[2], rows) - 1, right = number(p[3], cols) - 1;
    const int to_top = number(p[5], 1) - 1, to_left = number(p[6], 1) - 1;
    if (top > bottom || left > right || bottom >= rows || right >= cols || to_top + bottom - top >= rows ||
        to_left + right - left >= cols) {
      error("DECCRA outside the screen: " + params);
      return;
    }
    note_drawing(false);
    const std::vector<Glyph> before = cells;
    for (int r = top; r <= bottom; ++r)
      for (int c = left; c <= right; ++c)
        cells[static_cast<std::size_t>((to_top + r - top) * cols + to_left + c - left)] =
            before[static_cast<std::size_t>(r * cols + c)];
  }

  void sgr(const std::string& params) {
    const auto p = split(params);
    for (std::size_t k = 0; k < p.size(); ++k) {
      const int n = p[k].empty() ? 0 : std::stoi(p[k]);
      if (n == 0) {
        fg = bg = -1, bold = underline = reverse = false;
      } else if (n == 1) {
        bold = true;
      } else if (n == 4) {
        underline = true;
      } else if (n == 7) {
        reverse = true;
      } else if (n == 22) {
        if (family == TerminalFamily::ansi_bbs) error("SGR 22 on a BBS client, where only 0 ends bold");
        bold = false;
      } else if (n == 24) {
        if (family == TerminalFamily::ansi_bbs) error("SGR 24 on a BBS client, where only 0 ends underline");
        underline = false;
      } else if (n == 27) {
        if (family == TerminalFamily::ansi_bbs) error("SGR 27 on a BBS client, where only 0 ends reverse");
        reverse = false;
      } else if (n >= 30 && n <= 37) {
        fg = n - 30;
      } else if (n >= 90 && n <= 97 && family == TerminalFamily::linux_console) {
        fg = n - 90;
        bold = true;
      } else if (n >= 90 && n <= 97) {
        if (family == TerminalFamily::ansi_bbs) error("SGR 90-97 on a BBS client");
        fg = n - 90 + 8;
      } else if (n >= 40 && n <= 47) {
        bg = n - 40;
      } else if (n == 39) {
        fg = -1;
      } else if (n == 49) {
        bg = -1;
      } else if ((n == 38 || n == 48) && k + 4 < p.size() && p[k + 1] == "2") {
        const long rgb = 0x1000000L | (std::stol(p[k + 2]) << 16) | (std::stol(p[k + 3]) << 8) | std::stol(p[k + 4]);
        (n == 38 ? fg : bg) = rgb;
        k += 4;
      } else {
        error("unexpected SGR " + p[k]);
      }
    }
  }
};

// What a PC colour must become, written out here on its own rather than taken from the writer.
inline constexpr long kAnsiForPc[16] = {0, 4, 2, 6, 1, 5, 3, 7, 8, 12, 10, 14, 9, 13, 11, 15};
inline constexpr long kCgaRgb[16] = {0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA, 0xAA5500, 0xAAAAAA,
                                     0x555555, 0x5555FF, 0x55FF55, 0x55FFFF, 0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF};

inline long expected_colour(int pc, ColourDepth depth) {
  return depth == ColourDepth::truecolor ? (0x1000000L | kCgaRgb[pc]) : kAnsiForPc[pc];
}

// The single-line box character drawn for a double or mixed one where only single lines exist.
inline char32_t single_line(char32_t cp) {
  static constexpr std::pair<char32_t, char32_t> kSingle[] = {
      {0x2550, 0x2500}, {0x2551, 0x2502}, {0x2552, 0x250C}, {0x2553, 0x250C}, {0x2554, 0x250C},
      {0x2555, 0x2510}, {0x2556, 0x2510}, {0x2557, 0x2510}, {0x2558, 0x2514}, {0x2559, 0x2514},
      {0x255A, 0x2514}, {0x255B, 0x2518}, {0x255C, 0x2518}, {0x255D, 0x2518}, {0x255E, 0x251C},
      {0x255F, 0x251C}, {0x2560, 0x251C}, {0x2561, 0x2524}, {0x2562, 0x2524}, {0x2563, 0x2524},
      {0x2564, 0x252C}, {0x2565, 0x252C}, {0x2566, 0x252C}, {0x2567, 0x2534}, {0x2568, 0x2534},
      {0x2569, 0x2534}, {0x256A, 0x253C}, {0x256B, 0x253C}, {0x256C, 0x253C}};
  for (auto [from, to] : kSingle) {
    if (from == cp) return to;
  }
  return cp;
}

// Whether a cell that should show `want` shows it as well as the charset allows: exactly when
// the charset (or the DEC set) has it, lines single, shades as the DEC set's one shade, and
// otherwise some visible ASCII look-alike. Without the DEC set (the console) lines and corners
// are ASCII ones and shades some visible character.
inline bool shows(char32_t shown, char32_t want, Charset charset, bool dec_set = true) {
  if (charset == Charset::utf8 || shown == want) return shown == want;
  // In code page 437 only the glyphs of the control codes need look-alikes.
  if (charset == Charset::cp437) {
    const int code = unicode_to_cp437(want);
    return (code < 32 || code == 127) && shown > U' ' && shown < 0x7F;
  }
  if (want == U' ' || want == 0xA0) return shown == U' ';
  const bool in_charset = charset == Charset::latin1 ? want <= 0xFF : want < 0x80;
  if (in_charset) return false;
  if (want >= 0x2500 && want <= 0x257F && !dec_set) return std::u32string_view(U"+-|=").find(shown) != std::u32string_view::npos;
  if (want >= 0x2500 && want <= 0x257F) return shown == single_line(want);
  if (want >= 0x2591 && want <= 0x2593 && dec_set) return shown == 0x2592;
  static constexpr char32_t kDecSymbols[] = {0x25C6, 0x00B0, 0x00B1, 0x2264, 0x2265, 0x03C0, 0x00A3, 0x00B7};
  const bool dec = std::find(std::begin(kDecSymbols), std::end(kDecSymbols), shown) != std::end(kDecSymbols);
  return (shown > U' ' && shown < 0x7F) || dec || (charset == Charset::latin1 && shown > 0xA0 && shown <= 0xFF);
}

// True when the terminal's cell at row r, column c (0-based) shows what the video cell says.
inline bool cell_shown(const MiniTerminal& t, Cell cell, int r, int c, bool blink_visible, ColourDepth depth) {
  const std::uint8_t ch = cell_char(cell);
  const std::uint8_t a = cell_attr(cell);
  const bool hidden = (a & 0x80) && !blink_visible;
  const auto& g = t.at(r, c);
  const bool dec_set = t.family != TerminalFamily::linux_console && t.family != TerminalFamily::ansi_bbs;
  if (depth == ColourDepth::monochrome) {
    const int fg = a & 7, bg = (a >> 4) & 7;
    const bool invisible = fg == 0 && bg == 0;
    const bool reverse = fg == 0 && bg == 7;
    const bool underline = fg == 1 && !hidden;
    const char32_t cp = (ch == 0 || hidden || invisible) ? U' ' : cp437_to_unicode(ch);
    bool ok = shows(g.cp, cp, t.charset, dec_set) && g.fg == -1 && g.bg == -1 && g.reverse == reverse && g.underline == underline;
    if (ok && (cp != U' ' || reverse || underline)) ok = g.bold == ((a & 8) != 0 && !reverse);
    return ok;
  }
  const char32_t cp = (ch == 0 || hidden) ? U' ' : cp437_to_unicode(ch);
  bool ok = shows(g.cp, cp, t.charset, dec_set) && g.bg == expected_colour((a >> 4) & 7, depth) && !g.bold && !g.underline && !g.reverse;
  // The console draws the cursor in a cell's foreground: there a blank's counts too.
  if (ok && (cp != U' ' || t.family == TerminalFamily::linux_console)) ok = g.fg == expected_colour(a & 15, depth);
  return ok;
}

// The first cell (row * 80 + col) of the 80 x 25 corner (80 x 24 on a terminal of 24 rows) that
// does not show what the cells say; -1 when all do. A BBS client's bottom-right cell, which is
// never written there, is left out.
inline int first_mismatch(const MiniTerminal& t, const std::array<Cell, kScreenCells>& cells, bool blink_visible,
                          ColourDepth depth) {
  const int rows = std::min(t.rows, kScreenRows);
  for (int r = 0; r < rows; ++r) {
    for (int c = 0; c < kScreenCols; ++c) {
      if (t.family == TerminalFamily::ansi_bbs && t.rows == rows && t.cols == kScreenCols && r == rows - 1 &&
          c == kScreenCols - 1)
        continue;
      if (!cell_shown(t, cells[static_cast<std::size_t>(r * kScreenCols + c)], r, c, blink_visible, depth))
        return r * kScreenCols + c;
    }
  }
  return -1;
}

}  // namespace nodeapp::testing_support
