#include "appfile/application_report.h"

#include <cstdint>
#include <ostream>
#include <string>
#include <utility>

#include "appfile/application_file.h"
#include "platform/cp437.h"
#include "platform/utf8.h"
#include "screen/failure.h"

namespace nodeapp {
namespace {

std::uint8_t byte(char c) { return static_cast<std::uint8_t>(c); }

// A value as a reader sees it: every code as its glyph, in the charset of the output.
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

// The character a code stands for in UTF-8 for data output: ASCII, control codes included,
// stays itself; codes from 128 up are their code page 437 characters.
std::string data_utf8(std::string_view cp437) {
  std::string out;
  for (char c : cp437) {
    if (byte(c) < 128) {
      out += c;
    } else {
      out += cp437_utf8(byte(c));
    }
  }
  return out;
}

// A file name as given on the command line, made valid UTF-8: a byte that does not start or
// continue a well-formed sequence becomes U+FFFD.
std::string valid_utf8(std::string_view text) {
  std::string out;
  std::size_t i = 0;
  while (i < text.size()) {
    const std::uint8_t b = byte(text[i]);
    if (b < 0x80) {
      out += text[i++];
      continue;
    }
    const Utf8Lead lead = utf8_lead(b);
    const auto need = static_cast<std::size_t>(lead.need);
    char32_t cp = lead.bits;
    bool ok = need > 0 && i + need < text.size();
    for (std::size_t k = 1; ok && k <= need; ++k) {
      ok = utf8_continuation(byte(text[i + k]));
      cp = (cp << 6) | (byte(text[i + k]) & 0x3F);
    }
    ok = ok && utf8_character_ok(cp, lead.min);
    if (ok) {
      out.append(text.substr(i, need + 1));
      i += need + 1;
    } else {
      out += "\xEF\xBF\xBD";
      ++i;
    }
  }
  return out;
}

// A JSON string of UTF-8 text: quotation mark, backslash and the control characters escaped.
std::string json_string(std::string_view utf8) {
  static constexpr char kHex[] = "0123456789abcdef";
  std::string out = "\"";
  for (char c : utf8) {
    switch (c) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\b': out += "\\b"; break;
      case '\f': out += "\\f"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      default:
        if (byte(c) < 0x20 || byte(c) == 0x7F) {
          out += "\\u00";
          out += kHex[byte(c) >> 4];
          out += kHex[byte(c) & 0xF];
        } else {
          out += c;
        }
    }
  }
  return out + "\"";
}

std::string csv_field(const std::string& utf8) {
  if (utf8.find_first_of(",\"\r\n") == std::string::npos) return utf8;
  std::string out = "\"";
  for (char c : utf8) {
    if (c == '"') out += '"';
    out += c;
  }
  return out + "\"";
}

// Appended rather than "literal" + string here and below, on which GCC 12 at -O3 warns falsely.
std::string quoted(std::string_view cp437, Charset charset) {
  std::string q = "\"";
  q += shown(cp437, charset);
  q += '"';
  return q;
}

// What is wrong with a value by the rules of field k, or empty. The placeholder letters of the
// value the form starts the field with ("MM/DD/YY") may stand where they are: an untouched or
// partly typed field is what the form saves.
std::string value_problem(const std::string& value, const FieldTable& rules, int k, Charset charset) {
  const auto f = static_cast<std::size_t>(k);
  const std::string& initial = rules.value[f];
  const std::string& mask = rules.mask[f];
  const auto length = static_cast<std::size_t>(rules.length[f]);
  if (value.size() > length) {
    return quoted(value, charset) + " is " + std::to_string(value.size()) +
           " characters long; the field holds " + std::to_string(length);
  }
  for (std::size_t i = 0; i < value.size(); ++i) {
    const char c = value[i];
    if (field_accepts(rules.type[f], byte(c)) || (i < initial.size() && initial[i] == c)) continue;
    std::string problem = quoted(value, charset) + ": " + quoted(std::string_view(&c, 1), charset);
    if (byte(c) < 32 || byte(c) > 126) problem += " (code " + std::to_string(byte(c)) + ")";
    return problem + " at position " + std::to_string(i + 1) + " is not " + field_type_takes(rules.type[f]);
  }
  for (std::size_t i = 0; i < value.size() && i < mask.size(); ++i) {
    if (mask_separator(mask[i]) && value[i] != mask[i]) {
      return quoted(value, charset) + ": position " + std::to_string(i + 1) + " holds " +
             quoted(value.substr(i, 1), charset) + " where the mask has \"" + mask[i] + "\"";
    }
  }
  return {};
}

}  // namespace

std::string_view field_key(int field) { return field_row(field).key; }

// A line without a label of its own (the second address line) is reported under the label of
// the field it continues.
std::string_view report_label(int field) {
  if (field < 1 || field > kFieldCount) return "";
  for (int k = field; k >= 1; --k) {
    if (const char* label = field_label(k)) return label;
  }
  return "";
}

ApplicationRecord read_application(Dos& dos, const std::string& path) {
  FieldTable fields = create_field_table();
  read_application_file(dos, fields, path);
  ApplicationRecord app;
  app.file = path;
  app.value = std::move(fields.value);
  return app;
}

std::string application_text(const ApplicationRecord& app, Charset charset) {
  std::string out;
  for (int k = 1; k <= kFieldCount; ++k) {
    const std::string& v = app.value[static_cast<std::size_t>(k)];
    out += report_label(k);
    if (!v.empty()) (out += ' ') += shown(v, charset);
    out += '\n';
  }
  return out;
}

std::string applications_json(std::span<const ApplicationRecord> apps) {
  if (apps.empty()) return "[]\n";
  std::string out = "[\n";
  for (std::size_t a = 0; a < apps.size(); ++a) {
    out += "  {\n    \"file\": " + json_string(valid_utf8(apps[a].file));
    for (int k = 1; k <= kFieldCount; ++k) {
      out += ",\n    " + json_string(field_key(k)) + ": " +
             json_string(data_utf8(apps[a].value[static_cast<std::size_t>(k)]));
    }
    out += a + 1 < apps.size() ? "\n  },\n" : "\n  }\n";
  }
  return out + "]\n";
}

std::string applications_csv(std::span<const ApplicationRecord> apps) {
  std::string out = "file";
  for (int k = 1; k <= kFieldCount; ++k) (out += ',') += field_key(k);
  out += "\r\n";
  for (const ApplicationRecord& app : apps) {
    out += csv_field(valid_utf8(app.file));
    for (int k = 1; k <= kFieldCount; ++k) (out += ',') += csv_field(data_utf8(app.value[static_cast<std::size_t>(k)]));
    out += "\r\n";
  }
  return out;
}

std::vector<std::string> application_problems(const ApplicationRecord& app, Charset charset) {
  FieldTable rules = create_field_table();
  init_field_table(rules);
  std::vector<std::string> lines;
  for (int k = 1; k <= kFieldCount; ++k) {
    const std::string problem = value_problem(app.value[static_cast<std::size_t>(k)], rules, k, charset);
    if (!problem.empty()) lines.push_back(app.file + ": " + std::string(report_label(k)) + " " + problem);
  }
  return lines;
}

int report_applications(ReportKind kind, Dos& dos, std::span<const std::string> files,
                        Charset charset, std::ostream& out, std::ostream& err) {
  bool bad = false;
  bool first_text = true;
  std::vector<ApplicationRecord> apps;
  for (const std::string& file : files) {
    ApplicationRecord app;
    try {
      app = read_application(dos, file);
    } catch (const Failure& failure) {
      err << "nodeapp: " << file << ": " << failure.what() << '\n';
      bad = true;
      continue;
    }
    switch (kind) {
      case ReportKind::text:
        if (!first_text) out << '\n';
        first_text = false;
        out << application_text(app, charset);
        break;
      case ReportKind::check:
        for (const std::string& line : application_problems(app, charset)) {
          out << line << '\n';
          bad = true;
        }
        break;
      case ReportKind::json:
      case ReportKind::csv:
        apps.push_back(std::move(app));
        break;
    }
    out.flush();
  }
  if (kind == ReportKind::json) out << applications_json(apps);
  if (kind == ReportKind::csv) out << applications_csv(apps);
  out.flush();
  return bad ? 1 : 0;
}

}  // namespace nodeapp
