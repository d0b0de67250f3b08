#pragma once
// Bracketed paste (mode 2004, which the program asks for): the terminal sends CSI 200 ~ before
// pasted text and CSI 201 ~ after it, so that what is pasted is only typed. Inside a paste the
// decoder keeps the text: characters, line ends and Tab. Every other control byte, every escape
// sequence and every Esc is dropped (an Esc + key there types the key). Only the exact end
// marker ends a paste; one whose end marker never comes ends after a second of silence.
#include <cstdint>
#include <string_view>

#include "terminal/csi_params.h"

namespace nodeapp {

class BracketedPaste {
 public:
  static constexpr std::int64_t kIdleUs = 1'000'000;

  bool active() const { return active_; }
  // CSI 200 ~, outside a paste: one begins.
  static bool is_start(unsigned char final_byte, const CsiParams& p) {
    return final_byte == '~' && p.get(0, -1) == 200;
  }
  void start() { active_ = true; }
  // A sequence ended inside the paste: the bytes between CSI and the final byte, and whether
  // there were more than were kept. Pasted text may hold look-alikes of the end marker, such as
  // CSI 201;1~ or CSI 0201~, and what follows them must stay text.
  void sequence_ended(unsigned char final_byte, std::string_view params, bool overflowed) {
    if (final_byte == '~' && params == "201" && !overflowed) active_ = false;
  }
  // The control bytes besides CR and LF that pasted text keeps.
  static bool keeps_control(unsigned char b) { return b == '\t'; }
  // When the paste is given up if no byte comes: -1 when none is open.
  std::int64_t deadline(std::int64_t last_byte_us) const { return active_ ? last_byte_us + kIdleUs : -1; }
  // The end marker never came.
  void give_up() { active_ = false; }

 private:
  bool active_ = false;
};

}  // namespace nodeapp
