#include "findfilex/screen_module.h"

#include "platform/platform.h"
#include "screen/screen.h"

namespace nodeapp {

namespace {
constexpr std::uint16_t kVga = 8;
constexpr std::uint16_t kMonochromeBit = 0x8000;
}  // namespace

std::uint16_t display_adapter_query(const Platform& pc) {
  return static_cast<std::uint16_t>(kVga | (pc.monochrome() ? kMonochromeBit : 0));
}

std::int16_t display_is_colour(std::uint16_t adapter_answer) {
  const unsigned kind = adapter_answer & 0xFF;
  if ((adapter_answer & kMonochromeBit) != 0 || kind == 3 || kind == 4 || kind == 5) return 0;
  return -1;
}

std::int16_t display_is_colour(const Screen& s) { return display_is_colour(display_adapter_query(s.pc)); }

}  // namespace nodeapp
