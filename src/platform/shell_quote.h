#pragma once
// File names in messages, quoted as the GNU tools quote them (ls --quoting-style=shell-escape):
// as they are when the shell would take them so, else in single quotes, with each byte the
// terminal would take as a control written as $'\033'. No byte of a name reaches the terminal
// as a control.
#include <string>
#include <string_view>

#include "platform/cp437.h"

namespace nodeapp {

// The name as a shell word; bytes the charset cannot show are escaped too.
std::string shell_quoted(std::string_view name, Charset charset);

}  // namespace nodeapp
