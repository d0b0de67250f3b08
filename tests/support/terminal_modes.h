#pragma once
// Reading what a stream of bytes sent to a terminal leaves switched on.
#include <string>
#include <string_view>
#include <vector>

namespace nodeapp::testing_support {

// The terminal states that `sent` leaves other than a terminal's defaults, one name each:
// "?N" for a DEC private mode left set (for 7 and 25, left reset), "?1036" also when it was
// changed without being saved (XTSAVE) first or not restored (XTRESTORE) at the end, "cursor
// shape", "attributes" (the last SGR not a plain reset) and "charset" (G0 not ASCII).
inline std::vector<std::string> modes_left_on(std::string_view sent) {
  struct Mode {
    int number;
    char last;  // 'h', 'l', 'r' (restored) or 0 (never touched)
    bool ever_set;
    bool saved_before_set;
  };
  std::vector<Mode> modes;
  auto mode = [&modes](int n) -> Mode& {
    for (Mode& m : modes)
      if (m.number == n) return m;
    modes.push_back({n, 0, false, false});
    return modes.back();
  };
  bool saved_1036 = false;
  bool shape_changed = false, attributes = false, charset = false;
  for (std::size_t i = 0; i + 1 < sent.size(); ++i) {
    if (sent[i] != '\x1b') continue;
    if (sent[i + 1] == '(' && i + 2 < sent.size()) {
      charset = sent[i + 2] != 'B';
      continue;
    }
    if (sent[i + 1] != '[') continue;
    std::size_t j = i + 2;
    const bool private_mode = j < sent.size() && sent[j] == '?';
    if (private_mode) ++j;
    const std::size_t params_at = j;
    while (j < sent.size() && ((sent[j] >= '0' && sent[j] <= '9') || sent[j] == ';')) ++j;
    const std::string params(sent.substr(params_at, j - params_at));
    if (j < sent.size() && sent[j] == ' ' && j + 1 < sent.size() && sent[j + 1] == 'q') {
      shape_changed = !(params.empty() || params == "0");
      continue;
    }
    if (j >= sent.size()) break;
    const char final = sent[j];
    if (!private_mode && final == 'm') attributes = !(params.empty() || params == "0");
    if (!private_mode) continue;
    if (final == 'c') shape_changed = !(params.empty() || params == "0");  // the Linux console's
    if (final != 'h' && final != 'l' && final != 's' && final != 'r') continue;
    std::size_t from = 0;
    while (from <= params.size()) {
      const std::size_t to = std::min(params.find(';', from), params.size());
      if (to > from) {
        const int n = std::stoi(params.substr(from, to - from));
        Mode& m = mode(n);
        if (final == 's') {
          if (n == 1036) saved_1036 = true;
        } else {
          if (final == 'h' && !m.ever_set) {
            m.ever_set = true;
            m.saved_before_set = saved_1036;
          }
          m.last = final;
        }
      }
      from = to + 1;
    }
  }
  std::vector<std::string> left;
  for (const Mode& m : modes) {
    bool ok = false;
    if (m.number == 1036) {
      ok = !m.ever_set || (m.saved_before_set && m.last == 'r');
    } else if (m.number == 7 || m.number == 25) {
      ok = m.last != 'l';
    } else {
      ok = m.last != 'h';
    }
    if (!ok) left.push_back("?" + std::to_string(m.number));
  }
  if (shape_changed) left.push_back("cursor shape");
  if (attributes) left.push_back("attributes");
  if (charset) left.push_back("charset");
  return left;
}

}  // namespace nodeapp::testing_support
