// --json: one JSON array with an object per application, in UTF-8; and the JSON pieces that
// --check --json writes too.
#include <algorithm>
#include <cstdint>
#include <ostream>
#include <string>

#include "appfile/application_report.h"
#include "appfile/report_writer.h"
#include "platform/cp437.h"

namespace nodeapp {
namespace {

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

// The bytes in base64 (RFC 4648, padded), which any script can turn back into them.
std::string base64(std::string_view bytes) {
  static constexpr char kDigits[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  for (std::size_t i = 0; i < bytes.size(); i += 3) {
    const std::size_t n = std::min<std::size_t>(3, bytes.size() - i);
    std::uint32_t group = 0;
    for (std::size_t k = 0; k < 3; ++k) group = (group << 8) | (k < n ? byte(bytes[i + k]) : 0u);
    for (std::size_t k = 0; k < 4; ++k) out += k <= n ? kDigits[(group >> (18 - 6 * k)) & 0x3F] : '=';
  }
  return out;
}

}  // namespace

std::string json_string(std::string_view utf8) {
  // The characters escaped by a letter of their own, and the letters.
  static constexpr std::string_view kLettered = "\"\\\b\f\n\r\t";
  static constexpr std::string_view kLetters = "\"\\bfnrt";
  std::string out = "\"";
  const auto code_escape = [&out](std::uint8_t code) {
    static constexpr char kHex[] = "0123456789abcdef";
    ((out += "\\u00") += kHex[code >> 4]) += kHex[code & 0xF];
  };
  for (std::size_t i = 0; i < utf8.size(); ++i) {
    const char c = utf8[i];
    if (byte(c) == 0xC2 && i + 1 < utf8.size() && byte(utf8[i + 1]) < 0xA0) {
      code_escape(byte(utf8[++i]));  // a C1 control
    } else if (const std::size_t letter = kLettered.find(c); letter != std::string_view::npos) {
      (out += '\\') += kLetters[letter];
    } else if (byte(c) < 0x20 || byte(c) == 0x7F) {
      code_escape(byte(c));
    } else {
      out += c;
    }
  }
  return out + "\"";
}

std::string json_file_keys(std::string_view name, std::string_view separator) {
  const std::string utf8 = valid_utf8(name);
  std::string out = "\"file\": " + json_string(utf8);
  if (utf8 != name) (((out += separator) += "\"file_bytes\": \"") += base64(name)) += '"';
  return out;
}

void JsonArray::next(std::ostream& out) {
  out << (empty_ ? "[\n" : ",\n");
  empty_ = false;
}

void JsonArray::close(std::ostream& out) const { out << (empty_ ? "[]\n" : "\n]\n"); }

std::string application_json(const ApplicationRecord& app) {
  std::string out = "  {\n    " + json_file_keys(app.file, ",\n    ");
  for (int k = 1; k <= kFieldCount; ++k) {
    out += ",\n    " + json_string(field_key(k)) + ": " + json_string(data_utf8(answer_of(app, k)));
  }
  return out + "\n  }";
}

namespace {

class JsonWriter final : public ReportWriter {
 public:
  explicit JsonWriter(std::ostream& out) : out_(out) {}

  bool application(const ApplicationRecord& app) override {
    array_.next(out_);
    out_ << application_json(app);
    return false;
  }

  void finish(const ReportTally&) override { array_.close(out_); }

 private:
  std::ostream& out_;
  JsonArray array_;
};

}  // namespace

std::unique_ptr<ReportWriter> json_writer(std::ostream& out) { return std::make_unique<JsonWriter>(out); }

}  // namespace nodeapp
