#include "form/field_editor.h"

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "form/keyboard_help.h"
#include "platform/keys.h"
#include "screen/screen.h"

namespace nodeapp {
namespace {

enum class Action {
  none, type, backspace, right, left, end, home, next_field, previous_field, first_field,
  last_field, del, erase, toggle_insert, help, clear, load, quit, twin_note,
};

// F5, F8 and F10 without Ctrl do nothing, but some terminals (PuTTY) send them for Ctrl F5, Ctrl
// F8 and Ctrl F10: the form then says which key stands in for the command there.
struct TwinNote {
  std::uint8_t scan;
  std::string_view text;
};
constexpr TwinNote kTwinNotes[] = {
    {keys::code_of(keys::Key::f5).value, " For Ctrl F5 press Alt 5 "},
    {keys::code_of(keys::Key::f8).value, " For Ctrl F8 press Alt 8 "},
    {keys::code_of(keys::Key::f10).value, " For Ctrl F10 press Alt 0 "},
};
// Where the note stands: on the form window's bottom frame row, left of the quit/save hint, in
// the hints' colours.
constexpr int kNoteRow = 23;
constexpr int kNoteCol = 5;

const TwinNote* twin_note(unsigned char scan) {
  for (const TwinNote& note : kTwinNotes) {
    if (note.scan == scan) return &note;
  }
  return nullptr;
}

// Plain keys are dispatched by their character code, extended keys by their scan code. A scan
// code is never typed, but one that equals the code of a control key acts as that key (scan 19,
// Alt R, moves left like Ctrl S), as the key code of a pass is one number for both.
Action plain_action(unsigned char code) {
  if (code >= 32 && code <= 126) return Action::type;
  switch (code) {
    case keys::kCodeBackspace: return Action::backspace;
    case keys::kCodeCtrlD: return Action::right;
    case keys::kCodeCtrlS: return Action::left;
    case keys::kCodeCtrlX:
    case keys::kCodeEnter: return Action::next_field;
    case keys::kCodeCtrlE: return Action::previous_field;
    case keys::kCodeCtrlBackspace: return Action::erase;
    default: return Action::none;
  }
}

Action extended_action(unsigned char scan) {
  switch (scan) {
    case keys::kScanRight: return Action::right;
    case keys::kScanLeft: return Action::left;
    case keys::kScanEnd: return Action::end;
    case keys::kScanHome: return Action::home;
    case keys::kScanDown: return Action::next_field;
    case keys::kScanUp: return Action::previous_field;
    case keys::kScanPgUp: return Action::first_field;
    case keys::kScanPgDn: return Action::last_field;
    case keys::kScanDel: return Action::del;
    case keys::kScanIns: return Action::toggle_insert;
    case keys::kScanF1: return Action::help;
    case keys::kScanCtrlF8: return Action::clear;
    case keys::kScanCtrlF5: return Action::load;
    case keys::kScanCtrlF10: return Action::quit;
    default: {
      const Action control = plain_action(scan);
      return control == Action::type ? Action::none : control;
    }
  }
}

bool all_blank(const std::string& value) { return value.find_first_not_of(' ') == std::string::npos; }

struct Editor {
  Screen& s;
  FieldTable& f;
  int field = 1;
  int col = 0;  // screen column of the cursor
  bool insert = false;
  int cursor_start = 6;
  int cursor_stop = 7;
  // The separator the pass before stepped over without a key; 0 once a key has been read.
  char skipped = 0;
  // The cells under a shown twin note, from kNoteCol on; empty when none is shown.
  std::vector<Cell> under_note = {};

  int first_col() const { return f.column[field]; }
  int last_col() const { return f.column[field] + f.length[field] - 1; }
  int offset() const { return col - f.column[field] + 1; }  // 1-based position in the value
  std::string& value() { return f.value[field]; }
  bool masked() const { return !f.mask[field].empty(); }

  // A separator of the mask at a 1-based position.
  bool separator_at(int pos) const {
    const std::string& mask = f.mask[field];
    if (pos < 1 || pos > static_cast<int>(mask.size())) return false;
    return mask_separator(mask[static_cast<std::size_t>(pos - 1)]);
  }

  void redraw_field() {
    move_cursor(s, f.row[field], first_col());
    write_text(s, value());
  }

  void go_to_field(int k) {
    field = k;
    col = first_col();
  }

  void type(char c) {
    const auto at = static_cast<std::size_t>(offset() - 1);
    if (insert) {
      std::string& v = value();
      v.insert(at, 1, c);
      v.resize(static_cast<std::size_t>(f.length[field]));
      redraw_field();
    } else {
      value()[at] = c;
      write_text(s, std::string(1, c));
    }
    right();
  }

  void right() {
    if (col < last_col()) ++col;
  }

  void left() {
    if (col <= first_col()) return;
    col -= (separator_at(offset() - 1) && offset() - 2 >= 1) ? 2 : 1;
  }

  void del() {
    if (masked()) return;
    std::string& v = value();
    v.erase(static_cast<std::size_t>(offset() - 1), 1);
    v.push_back(' ');
    redraw_field();
  }

  void backspace() {
    if (col <= first_col()) return;
    left();
    value()[static_cast<std::size_t>(offset() - 1)] = ' ';
    if (masked()) {
      redraw_field();
    } else {
      del();
    }
  }

  void end() {
    if (all_blank(value())) {
      col = last_col();
      return;
    }
    const auto last_non_blank = static_cast<int>(value().find_last_not_of(' '));
    col = std::min(first_col() + last_non_blank + 1, last_col());
  }

  void home() {
    if (all_blank(value())) {
      col = first_col();
      return;
    }
    col = first_col() + static_cast<int>(value().find_first_not_of(' '));
  }

  void erase() {
    value().assign(static_cast<std::size_t>(f.length[field]), ' ');
    col = first_col();
    redraw_field();
  }

  void toggle_insert() {
    insert = !insert;
    cursor_start = insert ? 0 : 6;
  }

  // Typing comes in the edit colour, at the cursor, which has the shape of the mode.
  void show_cursor() {
    set_colour(s, kEditForeground, kFieldBackground);
    move_cursor(s, f.row[field], col);
    set_cursor(s, 1, cursor_start, cursor_stop);
  }

  // Written straight into the cells, so the cursor stays in the field.
  void show_note(std::string_view text) {
    for (int i = 0; i < static_cast<int>(text.size()); ++i)
      under_note.push_back(s.pc.cell(kNoteRow - 1, kNoteCol - 1 + i));
    direct_write(s, kNoteRow, kNoteCol, text, colour_attribute(kYellow, kDarkGrey));
  }

  void remove_note() {
    for (std::size_t i = 0; i < under_note.size(); ++i)
      s.pc.cell(kNoteRow - 1, kNoteCol - 1 + static_cast<int>(i)) = under_note[i];
    under_note.clear();
  }
};

// What the editor does next: step over a separator, or what the next key says; a character
// to type comes in `typed`, the note a twin of a command key shows in `note`.
Action next_action(Editor& e, char& typed, std::string_view& note) {
  // A separator is stepped over without a key; the last column never holds one, and the
  // check keeps a malformed mask from stalling the editor there.
  if (e.separator_at(e.offset()) && e.col < e.last_col()) {
    e.skipped = e.f.mask[e.field][static_cast<std::size_t>(e.offset() - 1)];
    return Action::right;
  }
  const std::string key = next_key(e.s);
  const char skipped = e.skipped;
  e.skipped = 0;
  e.remove_note();
  if (key.size() == 2 && key[0] == '\0') {
    const auto scan = static_cast<unsigned char>(key[1]);
    if (const TwinNote* twin = twin_note(scan)) {
      note = twin->text;
      return Action::twin_note;
    }
    return extended_action(scan);
  }
  // The separator the cursor has just stepped over, typed as well (07/04/63): it is there
  // already.
  if (skipped != 0 && key[0] == skipped) return Action::none;
  const auto code = static_cast<unsigned char>(key[0]);
  const Action action = plain_action(code);
  if (action != Action::type) return action;
  if (!field_accepts(e.f.type[e.field], code)) return Action::none;  // a character the field refuses is dropped
  typed = key[0];
  return action;
}

// While editing every value is exactly as long as its field, so every offset exists; each is
// drawn in the fields' colour.
void show_fields(Screen& s, FieldTable& fields) {
  for (int k = 1; k <= kFieldCount; ++k) {
    fields.value[k].resize(static_cast<std::size_t>(fields.length[k]), ' ');
  }
  set_colour(s, kFieldForeground, kFieldBackground);
  for (int k = 1; k <= kFieldCount; ++k) {
    move_cursor(s, fields.row[k], fields.column[k]);
    write_text(s, fields.value[k]);
  }
}

// The commands that end the editing, and what each asks of the caller: true for those.
bool ends_editing(Action action, bool& load_requested, bool& clear_requested) {
  switch (action) {
    case Action::clear: clear_requested = true; return true;
    case Action::load: load_requested = true; return true;
    case Action::quit: return true;
    default: return false;
  }
}

// Does what an action inside the form says.
void perform(Editor& e, Action action, char typed, std::string_view note) {
  switch (action) {
    case Action::none: break;
    case Action::type: e.type(typed); break;
    case Action::backspace: e.backspace(); break;
    case Action::right: e.right(); break;
    case Action::left: e.left(); break;
    case Action::end: e.end(); break;
    case Action::home: e.home(); break;
    case Action::next_field: e.go_to_field(e.field % kFieldCount + 1); break;
    case Action::previous_field: e.go_to_field(e.field == 1 ? kFieldCount : e.field - 1); break;
    case Action::first_field: e.go_to_field(1); break;
    case Action::last_field: e.go_to_field(kFieldCount); break;
    case Action::del: e.del(); break;
    case Action::erase: e.erase(); break;
    case Action::toggle_insert: e.toggle_insert(); break;
    case Action::help: show_keyboard_help(e.s); break;
    case Action::twin_note: e.show_note(note); break;
    case Action::clear:
    case Action::load:
    case Action::quit: break;  // they end the editing (ends_editing)
  }
}

// The values as the form keeps them: a NUL as a blank, and no trailing blanks.
void trim_values(FieldTable& fields) {
  for (int k = 1; k <= kFieldCount; ++k) {
    std::string& v = fields.value[k];
    for (char& c : v) {
      if (c == '\0') c = ' ';
    }
    const auto last = v.find_last_not_of(' ');
    v.erase(last == std::string::npos ? 0 : last + 1);
  }
}

}  // namespace

void edit_form(Screen& s, FieldTable& fields, bool& load_requested, bool& clear_requested) {
  Editor e{s, fields};
  set_cursor(s, 0);
  show_fields(s, fields);
  e.go_to_field(1);
  for (;;) {
    e.show_cursor();
    char typed = 0;
    std::string_view note;
    const Action action = next_action(e, typed, note);
    if (ends_editing(action, load_requested, clear_requested)) break;
    perform(e, action, typed, note);
  }
  trim_values(fields);
  set_cursor(s, 0);
}

}  // namespace nodeapp
