#pragma once
// A form on the fake PC for editor tests: keys are scripted, then the editor runs to its finish.
#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <vector>

#include "form/field_editor.h"
#include "form/field_table.h"
#include "platform/keys.h"
#include "screen/screen.h"
#include "support/fake_platform.h"

namespace nodeapp::testing_support {

// A key script: an extended key text stays one key, any other text is typed character by character.
inline std::vector<std::string> script(std::initializer_list<std::string> parts) {
  std::vector<std::string> out;
  for (const std::string& p : parts) {
    if (p.size() == 2 && p[0] == '\0') {
      out.push_back(p);
    } else {
      for (char c : p) out.emplace_back(1, c);
    }
  }
  return out;
}

struct EditorRig {
  FakePlatform pc;
  Screen s{pc};
  FieldTable fields = create_field_table();
  bool load_requested = false;
  bool clear_requested = false;

  EditorRig() { init_field_table(fields); }

  // Types the keys now, then `finish` a second later, and runs the editor. The pause makes the
  // editor wait, so the last frame shows the screen and the cursor just before the finish.
  void run(const std::vector<std::string>& keys, const std::string& finish = keys::kCtrlF10) {
    const double start = pc.now();
    pc.type_keys_at(start, keys);
    pc.type_at(start + 1.0, finish);
    edit_form(s, fields, load_requested, clear_requested);
  }

  // Keys that lead from field 1 to field k.
  static std::vector<std::string> to_field(int k) {
    return std::vector<std::string>(static_cast<std::size_t>(k - 1), keys::kDown);
  }

  // The cursor as the editor left it while waiting for the finishing key (1-based).
  const CursorState& last_cursor() const {
    static const CursorState none{-1, -1, false, -1, -1};
    if (pc.frames.empty()) {
      ADD_FAILURE() << "the editor never waited for a key";
      return none;
    }
    return pc.frames.back().cursor;
  }
  int cursor_row() const { return last_cursor().row + 1; }
  int cursor_col() const { return last_cursor().col + 1; }

  // What field k shows on the screen, all of its length.
  std::string shown(int k) const { return pc.text_at(fields.row[k], fields.column[k], fields.length[k]); }
};

}  // namespace nodeapp::testing_support
