#pragma once
// Module MIXED: the file-name check the picker runs on its mask.
#include <cstdint>
#include <string_view>

namespace nodeapp {

// -1 when the text can serve as a DOS file name or mask (wildcards allowed): no forbidden
// character, at most 8 characters before the first dot and at most 3 after it; else 0.
std::int16_t is_legal_file_name(std::string_view name);

}  // namespace nodeapp
