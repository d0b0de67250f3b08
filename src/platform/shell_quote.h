#pragma once
// File names in messages, quoted so that the user's shell reads them back as they are, and so
// that no byte of a name reaches the terminal as a control.
//
// On a POSIX system as the GNU tools quote them (ls --quoting-style=shell-escape): as they are
// when the shell would take them so, else in single quotes, with each byte the terminal would
// take as a control written as $'\033'.
//
// On Windows as cmd and PowerShell both read them: as they are when neither would take a
// character for something else, else in double quotes, inside which both take every character
// as itself but for a few that one of them reads: a `"` is doubled (as both read it), and `$`
// before a name, `` ` `` and PowerShell's curly double quotes get PowerShell's backtick (which
// cmd keeps: such a name reads back right in PowerShell only). Control characters are written as
// PowerShell's escapes (`` `e ``, `` `u{9B} ``), which cmd shows as they are.
#include <string>
#include <string_view>

#include "platform/cp437.h"

namespace nodeapp {

// The name as the host's shell word: POSIX's or Windows'.
std::string shell_quoted(std::string_view name, Charset charset);

// The two ways, on any host. Bytes the charset cannot show are escaped too; a Windows name is
// UTF-8, and a byte that is not is shown as U+FFFD.
std::string posix_shell_quoted(std::string_view name, Charset charset);
std::string windows_shell_quoted(std::string_view name);

// Whether every byte of the name shows in the charset as itself: nothing to escape.
bool shows_as_is(std::string_view name, Charset charset);

}  // namespace nodeapp
