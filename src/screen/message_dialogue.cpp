#include "screen/message_dialogue.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <string>

#include "platform/keys.h"
#include "screen/screen.h"

namespace nodeapp {
namespace {

constexpr int kBoxRows = 8;
constexpr int kBoxCols = 50;
constexpr int kBoxLeft = 15;           // 1-based column of the box's left edge
constexpr int kSavedRows = kBoxRows + 1;  // the box and its shadow row
constexpr int kMessageCol = 20;
constexpr std::size_t kMessageMax = 40;
constexpr int kButtonFirstCol = 35;
constexpr int kButtonLastCol = 42;
constexpr std::uint8_t kButtonAttribute = 14;
constexpr std::uint8_t kShadowAttribute = 8;
constexpr std::uint8_t kDefaultColour = 78;  // yellow on red
constexpr std::uint8_t kMonoColour = 112;    // black on light grey

// Mouse target in driver units (8 per cell): columns 35 to 43 of the button rows.
constexpr int kTargetLeft = 8 * (kButtonFirstCol - 1);
constexpr int kTargetRight = 8 * (43 - 1);

std::string repeat(std::uint8_t ch, int n) { return std::string(static_cast<std::size_t>(n), static_cast<char>(ch)); }
std::string chr(std::uint8_t ch) { return std::string(1, static_cast<char>(ch)); }

// The box, row by row, in code page 437.
std::array<std::string, kBoxRows> box_image() {
  const std::string dv = chr(0xBA);
  return {
      chr(0xC9) + repeat(0xCD, 48) + chr(0xBB),
      dv + "  " + chr(0xDA) + chr(0xC4) + "Error" + repeat(0xC4, 36) + chr(0xBF) + "  " + dv,
      dv + "  " + chr(0xB3) + std::string(42, ' ') + chr(0xB3) + "  " + dv,
      dv + "  " + chr(0xC0) + repeat(0xC4, 42) + chr(0xD9) + "  " + dv,
      dv + std::string(17, ' ') + chr(0xDA) + repeat(0xC4, 10) + chr(0xB7) + std::string(19, ' ') + dv,
      dv + std::string(17, ' ') + chr(0xB3) + "   Okay   " + dv + std::string(19, ' ') + dv,
      dv + std::string(17, ' ') + chr(0xD4) + repeat(0xCD, 10) + chr(0xBC) + std::string(19, ' ') + dv,
      chr(0xC8) + repeat(0xCD, 48) + chr(0xBC),
  };
}

void set_attribute(Cell& cell, std::uint8_t attribute) { cell = make_cell(cell_char(cell), attribute); }

// Blocks without reading the keyboard: a waiting key would end wait_input at once.
void wait_mouse_change(Screen& s) {
  if (s.pc.key_waiting()) {
    s.pc.wait_tick_change();
  } else {
    s.pc.wait_input();
  }
}

using SavedRows = std::array<Cell, kSavedRows * kScreenCols>;

// The rows the box and its shadow cover, from the box's first row (0-based).
SavedRows save_rows(Screen& s, int first) {
  SavedRows saved{};
  for (int row = 0; row < kSavedRows; ++row)
    for (int col = 0; col < kScreenCols; ++col)
      saved[static_cast<std::size_t>(row * kScreenCols + col)] = s.pc.cell(first + row, col);
  return saved;
}

void restore_rows(Screen& s, int first, const SavedRows& saved) {
  for (int row = 0; row < kSavedRows; ++row)
    for (int col = 0; col < kScreenCols; ++col)
      s.pc.cell(first + row, col) = saved[static_cast<std::size_t>(row * kScreenCols + col)];
}

// The box in its colour with its shadow, the message (cut to kMessageMax) and the button.
void draw_box(Screen& s, int first, std::string_view message, std::uint8_t box_attr) {
  const auto image = box_image();
  for (int row = 0; row < kBoxRows; ++row)
    for (int col = 0; col < kBoxCols; ++col)
      s.pc.cell(first + row, kBoxLeft - 1 + col) =
          make_cell(static_cast<std::uint8_t>(image[static_cast<std::size_t>(row)][static_cast<std::size_t>(col)]), box_attr);

  const int right_shadow_col = kBoxLeft - 1 + kBoxCols;  // column 65, 0-based 64
  for (int row = first + 1; row <= first + kBoxRows - 1; ++row)
    set_attribute(s.pc.cell(row, right_shadow_col), kShadowAttribute);
  for (int col = kBoxLeft; col <= right_shadow_col; ++col)
    set_attribute(s.pc.cell(first + kBoxRows, col), kShadowAttribute);

  const std::uint8_t text_attr = box_attr == kMonoColour ? box_attr : static_cast<std::uint8_t>(box_attr + 1);
  const std::string_view shown = message.substr(0, std::min(message.size(), kMessageMax));
  for (std::size_t i = 0; i < shown.size(); ++i)
    s.pc.cell(first + 2, kMessageCol - 1 + static_cast<int>(i)) = make_cell(static_cast<std::uint8_t>(shown[i]), text_attr);

  for (int col = kButtonFirstCol; col <= kButtonLastCol; ++col)
    set_attribute(s.pc.cell(first + 5, col - 1), kButtonAttribute);
}

// Waits for Enter, or (with the mouse) a left click on the button released; other keys are
// read and dropped. r: the box's 1-based top row.
void wait_for_okay(Screen& s, int r, bool mouse) {
  const int target_top = 8 * (r + 4);
  const int target_bottom = target_top + 8;
  for (;;) {
    if (mouse) {
      const MouseState m = s.pc.mouse_state();
      if (m.left) {
        const bool inside = m.x >= kTargetLeft && m.x <= kTargetRight && m.y >= target_top && m.y <= target_bottom;
        if (inside) {
          while (s.pc.mouse_state().left) wait_mouse_change(s);
          return;
        }
        // Held down elsewhere: look again once the mouse changes, keys stay waiting.
        wait_mouse_change(s);
        continue;
      }
    }
    if (s.pc.key_waiting()) {
      const std::string key = s.pc.read_key();
      if (key == keys::kEnter) return;
      continue;
    }
    s.pc.wait_input();
  }
}

}  // namespace

int message_dialogue(Screen& s, int top_row, std::string_view message, int colour, int mouse_flag) {
  const int r = std::clamp<int>(static_cast<std::int16_t>(top_row), 1, kScreenRows - kBoxRows);

  std::uint8_t box_attr = static_cast<std::uint8_t>(colour & 0xFF);
  if (static_cast<std::int16_t>(colour) == 0) box_attr = s.pc.video_mode() == 7 ? kMonoColour : kDefaultColour;

  bool mouse = false;
  if (static_cast<std::int16_t>(mouse_flag) != 0) mouse = s.pc.mouse_reset();

  const CursorState saved_cursor = hide_shown_cursor(s);
  const int first = r - 1;  // 0-based row of the box's first line
  const SavedRows saved = save_rows(s, first);
  draw_box(s, first, message, box_attr);

  if (mouse) s.pc.mouse_enable(true);
  flush_keys(s);
  s.pc.bell();
  wait_for_okay(s, r, mouse);
  if (mouse) s.pc.mouse_enable(false);

  restore_rows(s, first, saved);
  show_cursor_again(s, saved_cursor);
  return 0;
}

}  // namespace nodeapp
