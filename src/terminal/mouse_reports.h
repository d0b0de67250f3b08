#pragma once
// Mouse reports in the three encodings terminals use, read as the PC's mouse driver gives the
// mouse: the cell's top left in pixels of 8 x 8 text cells (x = 8 * (column - 1)), and whether the
// left button is held. The decoder finds the reports in its input and hands them here.
#include <cstddef>
#include <string_view>

#include "platform/platform.h"
#include "terminal/csi_params.h"

namespace nodeapp {

class MouseReports {
 public:
  // SGR reports (mode 1006, which the program asks for): CSI < button ; column ; row M, with m
  // in place of M for a release.
  static bool is_sgr(unsigned char final_byte, const CsiParams& p);
  MouseState sgr(unsigned char final_byte, const CsiParams& p);
  // rxvt's decimal reports: CSI button + 32 ; column ; row M.
  static bool is_rxvt(unsigned char final_byte, const CsiParams& p);
  MouseState rxvt(const CsiParams& p);
  // The old reports: CSI M and three bytes, the button, the column and the row, each + 32.
  static constexpr std::size_t kX10Bytes = 3;
  MouseState x10(std::string_view bytes);

 private:
  MouseState report(int button, int col, int row, bool release);

  MouseState state_;
};

}  // namespace nodeapp
