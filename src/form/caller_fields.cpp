#include "form/caller_fields.h"

#include <algorithm>
#include <string_view>

namespace nodeapp {
namespace {

constexpr int kNameField = 1;
constexpr int kVoicePhoneField = 4;
constexpr int kAddressField = 5;

// The digits of a phone number written with the usual separators; nullopt for anything else.
std::optional<std::string> phone_digits(std::string_view phone) {
  std::string digits;
  for (char c : phone) {
    if (c >= '0' && c <= '9') {
      digits += c;
    } else if (std::string_view(" ()-.+/").find(c) == std::string_view::npos) {
      return std::nullopt;
    }
  }
  return digits;
}

bool placeholder(const std::string& digits) {
  return std::all_of(digits.begin(), digits.end(), [&](char c) { return c == digits[0]; }) ||
         digits.ends_with("1234567890");
}

// Printable ASCII and code page 437 letters, as a loaded file may hold them; no controls.
bool shows_as_text(std::string_view text) {
  return std::all_of(text.begin(), text.end(), [](char c) {
    const auto b = static_cast<unsigned char>(c);
    return b >= 32 && b != 127;
  });
}

}  // namespace

std::string phone_for_field(const std::string& phone) {
  const std::optional<std::string> digits = phone_digits(phone);
  if (!digits || placeholder(*digits)) return {};
  const std::size_t n = digits->size();
  if (n != 7 && n != 10 && n != 11) return {};
  // The digits fill the template's blanks from the right: 7 the local number, 10 with the area
  // code, 11 with the country code too.
  std::string value = field_row(kVoicePhoneField).initial;
  std::size_t next = n;
  for (std::size_t i = value.size(); i-- > 0 && next > 0;) {
    if (!mask_separator(value[i])) value[i] = (*digits)[--next];
  }
  return value;
}

void fill_from_caller(FieldTable& fields, const Caller& caller) {
  if (!caller.name.empty() && shows_as_text(caller.name))
    fields.value[kNameField] = caller.name.substr(0, static_cast<std::size_t>(fields.length[kNameField]));
  if (!caller.location.empty() && shows_as_text(caller.location) &&
      caller.location.size() <= static_cast<std::size_t>(fields.length[kAddressField]))
    fields.value[kAddressField] = caller.location;
  if (const std::string phone = phone_for_field(caller.phone); !phone.empty()) fields.value[kVoicePhoneField] = phone;
}

}  // namespace nodeapp
