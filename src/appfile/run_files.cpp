#include "appfile/run_files.h"

#include <algorithm>
#include <optional>
#include <system_error>

#include "platform/dos.h"
#include "platform/shell_quote.h"

namespace fs = std::filesystem;

namespace nodeapp {
namespace {

// The host path a DOS path leads to, when a file is there (itself or through a link): what a
// save there would replace.
std::optional<fs::path> existing(const Dos& dos, const std::string& path) {
  const std::optional<fs::path> host = dos.host_path(path);
  std::error_code ec;
  if (!host || !fs::is_regular_file(fs::status(*host, ec))) return std::nullopt;
  return host;
}

// One file, however it was reached: through a link, or by another spelling of its folder.
bool same_file(const fs::path& a, const fs::path& b) {
  std::error_code ec;
  const bool same = fs::equivalent(a, b, ec);
  return !ec && same;
}

bool among(const std::vector<fs::path>& paths, const fs::path& p) {
  return std::any_of(paths.begin(), paths.end(), [&p](const fs::path& q) { return same_file(p, q); });
}

}  // namespace

void note_loaded(RunFiles& files, const Dos& dos, const std::string& path) {
  if (const auto host = existing(dos, path)) files.loaded.push_back(*host);
}

void note_saved(RunFiles& files, const Dos& dos, const std::string& file_name) {
  const auto host = existing(dos, file_name);
  if (host && !among(files.saved, *host)) files.saved.push_back(*host);
}

bool replaces_other_file(const RunFiles& files, const Dos& dos, const std::string& file_name) {
  const auto host = existing(dos, file_name);
  return host && !among(files.loaded, *host) && !among(files.saved, *host);
}

std::string saved_files_report(const RunFiles& files, Charset charset) {
  std::string out;
  for (const fs::path& p : files.saved) {
    // UTF-8 on Windows too, as the other messages' names are.
    const std::u8string path = p.u8string();
    out += "nodeapp: saved " + shell_quoted(std::string(path.begin(), path.end()), charset) + "\n";
  }
  return out;
}

}  // namespace nodeapp
