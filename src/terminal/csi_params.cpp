/*
 * Splits a control sequence's parameter bytes in one pass into marker, numbers and intermediates,
 * and reads modifier bits back out of the result.
 */
#include "terminal/csi_params.h"

#include "platform/keys.h"

namespace nodeapp {
namespace {

constexpr long kMaxParam = 10'000'000;

}  // namespace

CsiParams parse_params(std::string_view s) {
  CsiParams r;
  std::size_t i = 0;
  if (!s.empty() && s[0] >= 0x3c && s[0] <= 0x3f) r.marker = static_cast<unsigned char>(s[i++]);
  bool any = false;
  for (; i < s.size(); ++i) {
    auto c = static_cast<unsigned char>(s[i]);
    if (c >= 0x20 && c <= 0x2f) {
      r.intermediates += static_cast<char>(c);
      continue;
    }
    if (!r.intermediates.empty()) {
      r.bad = true;
      break;
    }
    // Waits for the first parameter byte, so "" and "$" give no parameters, but ";" gives two
    // empty ones.
    if (!any) {
      r.p.push_back({-1});
      any = true;
    }
    if (c >= '0' && c <= '9') {
      long& v = r.p.back().back();
      v = v < 0 ? 0 : v;
      // Tested before growing, so v peaks at 99,999,999, which fits a 32-bit long.
      if (v < kMaxParam) v = v * 10 + (c - '0');
    } else if (c == ':') {
      r.p.back().push_back(-1);
    } else if (c == ';') {
      r.p.push_back({-1});
    } else {
      r.bad = true;
      break;
    }
  }
  return r;
}

int mods_of(const CsiParams& p, std::size_t i) {
  long m = p.sub(i, 0, 1);
  // The parameter is the bits plus one: 5 gives 4, and a missing one gives 0.
  return m < 1 ? 0 : static_cast<int>((m - 1) & (keys::kShift | keys::kAlt | keys::kCtrl));
}

}  // namespace nodeapp
