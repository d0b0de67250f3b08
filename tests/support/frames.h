#pragma once
// Whole screens in tests: a busy screen to draw over, and cells of a screen or a presented frame
// read at 1-based rows and columns.
#include <array>
#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

#include "support/fake_platform.h"

namespace nodeapp::testing_support {

using Video = std::array<Cell, kScreenCells>;
using Frame = FakePlatform::Frame;

// A screen where every cell differs from its neighbours in character and attribute, so that a
// misplaced save, draw or restore shows up. `step` spreads the attributes over the cells.
inline Video pattern(int step) {
  Video v{};
  for (int i = 0; i < kScreenCells; ++i)
    v[static_cast<std::size_t>(i)] =
        make_cell(static_cast<std::uint8_t>(33 + i % 91), static_cast<std::uint8_t>(0x11 + (i * step) % 0x6E));
  return v;
}

inline Cell at(const Video& v, int row, int col) { return v[static_cast<std::size_t>((row - 1) * kScreenCols + col - 1)]; }

inline Cell frame_cell(const Frame& f, int row, int col) { return at(f.video, row, col); }
inline std::uint8_t frame_char(const Frame& f, int row, int col) { return cell_char(frame_cell(f, row, col)); }
inline std::uint8_t frame_attr(const Frame& f, int row, int col) { return cell_attr(frame_cell(f, row, col)); }

inline std::string frame_text(const Frame& f, int row, int col, int length) {
  std::string out;
  for (int i = 0; i < length; ++i) out += static_cast<char>(frame_char(f, row, col + i));
  return out;
}

// Where a text was shown at a place over the presented frames: the first frame of each run of
// consecutive frames that show it.
inline std::vector<const Frame*> appearances(const FakePlatform& pc, int row, int col, const std::string& text) {
  std::vector<const Frame*> out;
  bool shown = false;
  for (const auto& f : pc.frames) {
    const bool now = frame_text(f, row, col, static_cast<int>(text.size())) == text;
    if (now && !shown) out.push_back(&f);
    shown = now;
  }
  return out;
}

// The first presented frame that shows `text` at the place; nullptr when none did.
inline const Frame* first_frame_showing(const FakePlatform& pc, int row, int col, const std::string& text) {
  const std::vector<const Frame*> shown = appearances(pc, row, col, text);
  return shown.empty() ? nullptr : shown.front();
}

// The moments, in seconds of the virtual clock, at which the text began to be shown there.
inline std::vector<double> shown_at(const FakePlatform& pc, int row, int col, const std::string& text) {
  std::vector<double> out;
  for (const Frame* f : appearances(pc, row, col, text)) out.push_back(static_cast<double>(f->at_us) / 1e6);
  return out;
}

// The last frame presented before a moment of the virtual clock.
inline const Frame& frame_before(const FakePlatform& pc, double seconds) {
  const Frame* found = nullptr;
  for (const auto& f : pc.frames)
    if (f.at_us < static_cast<std::int64_t>(seconds * 1e6)) found = &f;
  if (found == nullptr) throw std::logic_error("no frame before that moment");
  return *found;
}

}  // namespace nodeapp::testing_support
