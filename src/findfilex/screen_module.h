#pragma once
// Module SCREEN: whether the display shows colour, from the display adapter query.
#include <cstdint>

namespace nodeapp {

class Platform;
struct Screen;

// The adapter query's 16-bit answer: the adapter kind in the low byte (a terminal counts as a
// VGA, kind 8), bit 15 set when the attached display is monochrome.
std::uint16_t display_adapter_query(const Platform& pc);

// -1 for a colour display, 0 for a monochrome one: monochrome when the answer's monochrome bit
// is set or the adapter is one of the Hercules cards (kinds 3, 4 and 5).
std::int16_t display_is_colour(std::uint16_t adapter_answer);
std::int16_t display_is_colour(const Screen& s);

}  // namespace nodeapp
