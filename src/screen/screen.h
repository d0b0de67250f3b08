#pragma once
// The text screen and keyboard: 25 x 80 coloured cells with one cursor, key reading, waiting,
// and the general failure path. Rows and columns are 1-based.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/platform.h"
#include "screen/failure.h"
#include "screen/window_stack.h"

namespace nodeapp {

// Everything the screen layer keeps for the run: the PC it draws on, the current colour, the
// cursor, and the window stack. The cursor is owned here; the platform's cursor is what the
// display is told, and only the functions below write it.
struct Screen {
  explicit Screen(Platform& platform) : pc(platform) {}
  Platform& pc;
  int foreground = 7;  // 0-31, 16 and up blink
  int background = 0;  // 0-15, 8 and up show as number - 8
  int row = 1;
  int col = 1;
  bool cursor_visible = false;
  int cursor_start = 6;
  int cursor_stop = 7;
  WindowStack windows;
};

// The PC's colour numbers for set_colour. A foreground of kBlink and up blinks (kBlink +
// kYellow: blinking yellow); a background of 8 and up shows as the number less 8.
inline constexpr int kBlack = 0;
inline constexpr int kBlue = 1;
inline constexpr int kGreen = 2;
inline constexpr int kCyan = 3;
inline constexpr int kRed = 4;
inline constexpr int kMagenta = 5;
inline constexpr int kBrown = 6;
inline constexpr int kGrey = 7;
inline constexpr int kDarkGrey = 8;
inline constexpr int kLightBlue = 9;
inline constexpr int kLightGreen = 10;
inline constexpr int kLightCyan = 11;
inline constexpr int kLightRed = 12;
inline constexpr int kLightMagenta = 13;
inline constexpr int kYellow = 14;
inline constexpr int kWhite = 15;
inline constexpr int kBlink = 16;

// The attribute byte of a colour pair: blink bit, background mod 8, foreground mod 16.
std::uint8_t colour_attribute(int foreground, int background);
std::uint8_t current_attribute(const Screen& s);

void move_cursor(Screen& s, int row, int col);
void set_cursor(Screen& s, int visible);
void set_cursor(Screen& s, int visible, int start, int stop);
// For a box drawn over whatever the display shows: hides the displayed cursor and returns it as
// it was, to be given back with show_cursor_again. The screen layer's own cursor stays as it is.
CursorState hide_shown_cursor(Screen& s);
void show_cursor_again(Screen& s, const CursorState& shown);
// Changes the given parts of the current colour; an omitted part keeps its value.
void set_colour(Screen& s, std::optional<int> foreground, std::optional<int> background = std::nullopt);
void write_text(Screen& s, std::string_view text);
// Moves the cursor to a row and column and writes the text there.
void write_text_at(Screen& s, int row, int col, std::string_view text);
void write_line(Screen& s, std::string_view text);
void clear_screen(Screen& s);

// The oldest waiting key text ("" when none, one character, or NUL + scan code); never waits.
std::string read_key_now(Screen& s);
// Waits for a key and returns its key text: what a poll of read_key_now until it finds a key
// returns, without burning the processor.
std::string next_key(Screen& s);
// Waits for a key: its character code, or minus its scan code for an extended key.
int read_key_code(Screen& s);
void flush_keys(Screen& s);
void wait_seconds(Screen& s, float seconds);

// Writes a text at a row and column in one attribute straight into the cells, without moving
// the cursor; a row or column beyond the screen is brought back to the last one.
void direct_write(Screen& s, int row, int col, std::string_view text, std::uint8_t attribute);

// The general failure path on the screen: the message at the cursor in the colours the cells
// already have, then "Hit any key to return to system" and one key (unless the standard streams
// are redirected). The caller ends the program with status 1.
void report_failure(Screen& s, const Failure& failure);

}  // namespace nodeapp
