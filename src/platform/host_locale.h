#pragma once
// The host's locales, under the charset rules of cp437.h.
#include <optional>
#include <string>

namespace nodeapp {

// The codeset (nl_langinfo(CODESET)) of the locale of that name where it is installed; nullopt
// where it is not, and on a host without such locales (Windows).
std::optional<std::string> installed_locale_codeset(const char* name);

}  // namespace nodeapp
