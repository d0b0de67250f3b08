#include "platform/host_locale.h"

#include "platform/cp437.h"

namespace nodeapp {

std::optional<std::string> installed_locale_codeset(const char*) { return std::nullopt; }

// The host layer writes text to a console as UTF-16 and elsewhere as UTF-8 (write_all.h).
Charset charset_from_process() { return Charset::utf8; }

}  // namespace nodeapp
