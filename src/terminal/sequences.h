#pragma once
// The escape sequences the screen writer sends, each in its shortest form: renditions (SGR),
// cursor moves, rectangle fills and copies, the cursor's shape and the modes around a frame.
// Pure: strings in, strings out.
#include <cstdint>
#include <string>
#include <string_view>

#include "terminal/screen_writer.h"

namespace nodeapp::writer {

inline constexpr std::string_view kSyncBegin = "\x1b[?2026h";
inline constexpr std::string_view kSyncEnd = "\x1b[?2026l";
inline constexpr std::string_view kCursorShow = "\x1b[?25h";
inline constexpr std::string_view kCursorHide = "\x1b[?25l";
inline constexpr std::string_view kClear = "\x1b[0m\x1b[2J";
inline constexpr std::string_view kDecGraphics = "\x1b(0";
inline constexpr std::string_view kAsciiSet = "\x1b(B";

// The rendition after asking for `want` while `current` is set: parts left open keep theirs.
Rendition merged(const Rendition& current, const Rendition& want);
// SGR parameters that set `r` from the reset state ("0;..."), and those that step from one
// rendition to another; with bright_sets_bold, SGR 90-97 also turn bold on and 30-37 leave it
// on (the Linux console), so leaving a bright colour takes SGR 22 first.
std::string sgr_params_from_reset(const Rendition& r, ColourDepth depth);
std::string sgr_params_between(const Rendition& from, const Rendition& to, ColourDepth depth, bool bright_sets_bold);

// CSI n final, with a count of 1 left out.
std::string csi_count(int n, char final);
// Absolute position (0-based in, 1-based out), with the defaults left out.
std::string cursor_position(int row, int col);
// The shortest way from one cursor position to another; from_row < 0 means not known.
std::string cursor_move(int from_row, int from_col, int to_row, int to_col);

// Cells top .. bottom by left .. right (0-based, inclusive).
struct Rect {
  int top, left, bottom, right;
};
// DECFRA: the rectangle filled with blanks in the current rendition. The cursor does not move.
std::string fill_rectangle_bytes(const Rect& r);

// DECCRA: the cells of column `from`, rows top .. bottom, copied with their renditions to the
// same rows of column `to`. The cursor does not move.
struct ColumnCopy {
  int top, bottom, from, to;
};
std::string copy_column_bytes(const ColumnCopy& c);

}  // namespace nodeapp::writer
