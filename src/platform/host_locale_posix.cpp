#include "platform/host_locale.h"

#include <langinfo.h>

#include <clocale>
#include <cstdlib>

#include "platform/cp437.h"

namespace nodeapp {

// The process's own locale is put back at once, so that nothing else (upper-casing names, say)
// starts to follow it. (newlocale would leave it alone, but in a static program it reports no
// codeset.)
std::optional<std::string> installed_locale_codeset(const char* name) {
  const char* current = std::setlocale(LC_CTYPE, nullptr);
  const std::string saved = current != nullptr ? current : "C";
  if (std::setlocale(LC_CTYPE, name) == nullptr) return std::nullopt;
  std::string codeset = ::nl_langinfo(CODESET);
  std::setlocale(LC_CTYPE, saved.c_str());
  return codeset;
}

Charset charset_from_process() {
  return locale_charset(std::getenv("LC_ALL"), std::getenv("LC_CTYPE"), std::getenv("LANG"));
}

}  // namespace nodeapp
