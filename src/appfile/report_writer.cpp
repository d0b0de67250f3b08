/*
 * Stateless text helpers for the reports: they convert or trim bytes for output, and compare a
 * field's recorded length with its kept bytes to detect and word a cut.
 */
#include "appfile/report_writer.h"

#include <string>

#include "platform/cp437.h"
#include "platform/utf8.h"

namespace nodeapp {

std::string shown(std::string_view cp437, Charset charset) {
  std::string out;
  for (char c : cp437) {
    if (charset == Charset::utf8) {
      out += cp437_utf8(byte(c));
    } else {
      out += cp437_plain_byte(byte(c), charset);
    }
  }
  return out;
}

std::string valid_utf8(std::string_view text) {
  std::string out;
  for (std::size_t i = 0; i < text.size();) {
    const std::size_t size = utf8_character_at(text, i).size;
    if (size == 0) {
      // Only one byte is skipped, so the loop always advances and a good character right after a
      // bad byte survives.
      out += "\xEF\xBF\xBD";
      ++i;
    } else {
      out.append(text.substr(i, size));
      i += size;
    }
  }
  return out;
}

std::string_view trim_blanks(std::string_view v) {
  const std::size_t first = v.find_first_not_of(' ');
  // Empty or all blanks; substr at npos would throw.
  if (first == std::string_view::npos) return {};
  // For "  ab " first is 2 and the last non-blank 3, giving length 2.
  return v.substr(first, v.find_last_not_of(' ') - first + 1);
}

bool value_cut(const ApplicationRecord& app, int field) {
  const auto f = static_cast<std::size_t>(field);
  return app.length[f] > app.value[f].size();
}

std::string cut_text(const ApplicationRecord& app, int field) {
  const auto f = static_cast<std::size_t>(field);
  return "a value of " + std::to_string(app.length[f]) + " bytes, cut to " + std::to_string(app.value[f].size());
}

}  // namespace nodeapp
