#include "terminal/mouse_reports.h"

namespace nodeapp {

bool MouseReports::is_sgr(unsigned char final_byte, const CsiParams& p) {
  return p.marker == '<' && (final_byte == 'M' || final_byte == 'm') && p.intermediates.empty();
}

MouseState MouseReports::sgr(unsigned char final_byte, const CsiParams& p) {
  return report(static_cast<int>(p.get(0, 0)), static_cast<int>(p.get(1, 1)), static_cast<int>(p.get(2, 1)),
                final_byte == 'm');
}

bool MouseReports::is_rxvt(unsigned char final_byte, const CsiParams& p) {
  return final_byte == 'M' && p.size() == 3 && p.marker == 0 && p.intermediates.empty();
}

MouseState MouseReports::rxvt(const CsiParams& p) {
  return report(static_cast<int>(p.get(0, 32)) - 32, static_cast<int>(p.get(1, 1)), static_cast<int>(p.get(2, 1)),
                false);
}

MouseState MouseReports::x10(std::string_view bytes) {
  auto value = [&](std::size_t i) { return i < bytes.size() ? static_cast<unsigned char>(bytes[i]) - 32 : 0; };
  return report(value(0), value(1), value(2), false);
}

// The button code's low two bits name the button (3: released, in the old encodings); 32 marks
// a motion, 64 and 128 the wheel and the extra buttons, which leave the left one as it is.
MouseState MouseReports::report(int button, int col, int row, bool release) {
  state_.x = 8 * ((col < 1 ? 1 : col) - 1);
  state_.y = 8 * ((row < 1 ? 1 : row) - 1);
  if ((button & (64 | 128)) == 0) {
    int b = button & 3;
    if (release) {
      if (b == 0) state_.left = false;
    } else if (b == 0) {
      state_.left = true;  // a press, or a drag with the left button held
    } else if (b == 3 && (button & 32) == 0) {
      state_.left = false;  // the old encodings' release, which does not say which button
    }
  }
  return state_;
}

}  // namespace nodeapp
