/*
 * Runs the form editor on a fake PC with scripted keys and checks the field values, the cursor,
 * the colours and the request flags. Each test builds a rig, may preset values or flags, and calls
 * run, which queues the keys and, a second later, a finishing key. What the user saw before
 * finishing is read from the last recorded frame, while values, flags and the hidden cursor are
 * read after the editor has returned. Editing of single fields is table driven, one named test for
 * each row; the other tests loop over small tables or check one rule.
 */
#include "form/field_editor.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <ostream>
#include <string>
#include <vector>

#include "form/editor_rig.h"
#include "screen/window_stack.h"
#include "support/frames.h"

namespace nodeapp {
namespace {

using testing_support::EditorRig;
using testing_support::script;

const std::string kR = keys::kRight;
const std::string kL = keys::kLeft;
const std::string kBs = keys::kBackspace;
const std::string kCtrlBs = keys::kCtrlBackspace;
// The Ctrl letters double other keys: Ctrl S and Ctrl D act as Left and Right, Ctrl E and Ctrl X
// as Up and Down.
const std::string kCtrlD = keys::text_of('d', keys::kCtrl);
const std::string kCtrlE = keys::text_of('e', keys::kCtrl);
const std::string kCtrlS = keys::text_of('s', keys::kCtrl);
const std::string kCtrlX = keys::text_of('x', keys::kCtrl);

// Exactly as long as field 5, so one inserted character has to push the last one out.
const std::string kForty = "0123456789012345678901234567890123456789";

struct EditCase {
  // Also becomes the test's name once its punctuation is replaced, so two rows must not differ in
  // punctuation alone.
  const char* name;
  int field;
  std::vector<std::string> keys;
  std::string value;  // after the editor has trimmed it
  int offset;         // 1-based cursor position in the field before the finish
};

// Field 1 is plain text of 30 columns, field 2 holds 3 digits, field 3 starts as MM/DD/YY, and
// field 4 is a phone mask of 14 columns with dashes in columns 2, 6 and 10. The editor starts in
// overtype. Typing 123199 into field 3 fills columns 1 and 2, skips the slash to 4 and 5, skips
// again to 7 and 8, and stays on 8. Typing 12345 into field 2 puts 3, 4 and 5 in turn on column 3,
// which leaves 125.
const EditCase kEditCases[] = {
    {"date typed from the first column jumps the separators", 3, script({"123199"}), "12/31/99", 8},
    {"typing on the last column replaces it again and again", 2, script({"12345"}), "125", 3},
    {"Right on the last column stays", 2, script({"1", kR, kR, kR, kR, "9"}), "1 9", 3},
    {"Left on the first column stays", 1, script({kL, kL, "x"}), "x", 2},
    {"Right moves without typing an M", 1, script({kR, kR, "x"}), "  x", 4},
    {"Ctrl S and Ctrl D move like the arrows", 1, script({"abc", kCtrlS, kCtrlS, kCtrlD}), "abc", 3},
    {"Left jumps back over a separator", 3, script({"12", kL}), "12/DD/YY", 2},
    {"Left over the phone's first dash", 4, script({"1", kL}), "1-   -   -", 1},
    {"Backspace right of a separator blanks the digit before it", 3, script({"12", kBs}), "1 /DD/YY", 2},
    {"Backspace in a masked field blanks without shifting", 3, script({"123", kBs}), "12/ D/YY", 4},
    {"Backspace on the first column does nothing", 1, script({"ab", keys::kHome, kBs}), "ab", 1},
    {"Backspace in a plain field closes the gap", 1, script({"abcd", kL, kL, kBs}), "acd", 2},
    {"Del in a plain field moves the rest left", 1, script({"abc", keys::kHome, keys::kDel}), "bc", 1},
    {"Del in a masked field does nothing", 3, script({keys::kDel, "1", keys::kDel}), "1M/DD/YY", 2},
    {"Ctrl Backspace blanks the separators and they stay blank", 3, script({"12", kCtrlBs, "123456"}),
     "12 34 56", 8},
    {"Ctrl Backspace goes back to the first column", 1, script({"abc", kCtrlBs}), "", 1},
    {"insert into a full line drops its last character", 5, script({kForty, keys::kHome, keys::kIns, "X"}),
     "X" + kForty.substr(0, 39), 2},
    {"insert in a masked field shifts the separators", 3, script({keys::kIns, "12"}), "12MM/DD/", 4},
    {"insert in the middle of a value", 1, script({"ac", kL, keys::kIns, "b"}), "abc", 3},
    {"End on a blank field goes to its last column", 1, script({keys::kEnd}), "", 30},
    {"Home on a blank field goes to its first column", 1, script({keys::kEnd, keys::kHome}), "", 1},
    {"End after three letters", 1, script({"abc", keys::kHome, keys::kEnd}), "abc", 4},
    {"End on a full field stays on the last column", 2, script({"123", keys::kHome, keys::kEnd}), "123", 3},
    {"Home lands on the first non-blank character", 1, script({"  abc", keys::kHome}), "  abc", 3},
    {"Home onto a dash is carried past it", 4, script({keys::kHome}), " -   -   -", 3},
    {"type 1 takes digits and blanks only", 2, script({"1a-2"}), "12", 3},
    {"type 2 takes - . / and digits but no letters", 3, script({"a./-"}), ".//-D/YY", 5},
    // The separator the cursor has just stepped over, typed too, is there already.
    {"a date typed with its slashes", 3, script({"07/04/63"}), "07/04/63", 8},
    {"a phone number typed with its dashes", 4, script({"1-902-555-0147"}), "1-902-555-0147", 14},
    {"only the one separator just stepped over is dropped", 3, script({"07//"}), "07//D/YY", 5},
    {"a separator stepped over after Right is dropped too", 3, script({"0", kR, "/4"}), "0M/4D/YY", 5},
    {"insert mode drops the separator just stepped over", 3, script({keys::kIns, "07/"}), "07MM/DD/", 4},
    {"rejected characters act as no key", 3, script({"ebgMHSOPQRIKG;"}), "MM/DD/YY", 1},
    {"rejected characters in a digits field act as no key", 2, script({"1bgeHM"}), "1", 2},
    // An extended key acts by its scan code: scan 19 (Alt R) is the code of Ctrl S, scan 32
    // (Alt D) the code of a blank, which is never typed.
    {"an extended key whose scan code is 19 moves left", 1, script({"abc", keys::extended(19), "x"}), "abx", 4},
    {"an extended key whose scan code is a printable code types nothing", 1,
     script({"ab", keys::kHome, keys::extended(32), keys::extended('7')}), "ab", 1},
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// EditCase. Without it a failing case would be printed as raw bytes.
void PrintTo(const EditCase& c, std::ostream* os) { *os << c.name; }

class EditKeys : public ::testing::TestWithParam<EditCase> {};

TEST_P(EditKeys, ValueAndCursor) {
  const EditCase& c = GetParam();
  EditorRig rig;
  // The editor starts on field 1, so field k takes k - 1 times Down before the keys of the case.
  std::vector<std::string> keys = EditorRig::to_field(c.field);
  keys.insert(keys.end(), c.keys.begin(), c.keys.end());
  rig.run(keys);

  // A key that ended the editor early would leave the later ones in the queue, and the checks
  // below would then judge a half-typed case.
  EXPECT_EQ(rig.pc.keys_left(), 0u) << "the editor finished before the finishing key";
  EXPECT_FALSE(rig.load_requested);
  EXPECT_FALSE(rig.clear_requested);
  EXPECT_EQ(rig.fields.value[c.field], c.value);
  // The stored value has lost its trailing blanks but the screen still shows them, so the
  // expectation is filled up to the field's length before comparing.
  std::string padded = c.value;
  padded.resize(static_cast<std::size_t>(rig.fields.length[c.field]), ' ');
  EXPECT_EQ(rig.shown(c.field), padded);
  EXPECT_EQ(rig.cursor_row(), rig.fields.row[c.field]);
  // Both the column and the offset count from 1, hence the - 1: field 3 starts in column 17, so
  // offset 8 is screen column 24.
  EXPECT_EQ(rig.cursor_col(), rig.fields.column[c.field] + c.offset - 1);
}

INSTANTIATE_TEST_SUITE_P(FieldEditor, EditKeys, ::testing::ValuesIn(kEditCases),
                         [](const ::testing::TestParamInfo<EditCase>& info) {
                           std::string name;
                           // GoogleTest test names may hold only letters, digits and underscores,
                           // so "phone's first" turns into "phone_s_first". The cast is needed
                           // because isalnum is undefined for negative char values.
                           for (const char* p = info.param.name; *p != '\0'; ++p)
                             name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
                           return name;
                         });

TEST(FieldEditor, MovesAmongTheFieldsAndWraps) {
  const std::string D = keys::kDown, U = keys::kUp;
  const struct {
    const char* name;
    std::vector<std::string> keys;
    // The field the cursor waits in before the finish. The 20 fields form a ring: Enter, Up, Up
    // goes 1, 2, 1, 20.
    int field;
  } cases[] = {
      {"Up from the first field", {U}, 20},
      {"Ctrl E from the first field", {kCtrlE}, 20},
      {"Down from the last field", {keys::kPgDn, D}, 1},
      {"Enter from the last field", {keys::kPgDn, keys::kEnter}, 1},
      {"Ctrl X from the last field", {keys::kPgDn, kCtrlX}, 1},
      {"three times Down", {D, D, D}, 4},
      {"Enter then Up then Up", {keys::kEnter, U, U}, 20},
      {"PgDn", {keys::kPgDn}, 20},
      {"PgUp after PgDn", {keys::kPgDn, keys::kPgUp}, 1},
      {"Enter twenty times", std::vector<std::string>(20, keys::kEnter), 1},
      {"back to the first column after typing", script({"abc", D, U}), 1},
      {"the end of one field is not carried to the next", script({keys::kEnd, D}), 2},
      {"an extended key whose scan code is 24 goes to the next field", {keys::extended(24)}, 2},
      {"an extended key whose scan code is 5 goes to the previous field", {keys::extended(5)}, 20},
      {"an extended key whose scan code is 13 goes to the next field", {keys::extended(13)}, 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EditorRig rig;
    rig.run(c.keys);
    EXPECT_EQ(rig.cursor_row(), rig.fields.row[c.field]);
    // A field is entered on its first column, even when the cursor stood further right in the
    // field it came from or was in this one before.
    EXPECT_EQ(rig.cursor_col(), rig.fields.column[c.field]);
  }
}

TEST(FieldEditor, FinishingKeysSetTheirFlags) {
  const struct {
    const char* name;
    std::string key;
    bool load, clear;
  } cases[] = {
      {"Ctrl F10", keys::kCtrlF10, false, false},
      {"Ctrl F5", keys::kCtrlF5, true, false},
      {"Ctrl F8", keys::kCtrlF8, false, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EditorRig rig;
    // The typed text shows that finishing keeps the values. Even Ctrl F8 only raises its flag, and
    // emptying the form is left to the caller.
    rig.run(script({"abc"}), c.key);
    EXPECT_EQ(rig.load_requested, c.load);
    EXPECT_EQ(rig.clear_requested, c.clear);
    EXPECT_EQ(rig.fields.value[1], "abc");
    // This is the cursor after the return; last_cursor would give the one shown while the editor
    // was still waiting.
    EXPECT_FALSE(rig.pc.cursor.visible);
  }
}

// F5, F8 and F10 without Ctrl, which some terminals send for the commands, do nothing but say
// on the bottom frame row which key does the command here; the next key takes the note away.
TEST(FieldEditor, TheBareTwinOfACommandKeyNamesItsStandIn) {
  const struct {
    keys::Key key;
    const char* note;
  } cases[] = {
      {keys::Key::f5, " For Ctrl F5 press Alt 5 "},
      {keys::Key::f8, " For Ctrl F8 press Alt 8 "},
      {keys::Key::f10, " For Ctrl F10 press Alt 0 "},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.note);
    const std::string note = c.note;
    const int width = static_cast<int>(note.size());
    EditorRig rig;
    // The note is written over the window's bottom frame row, so the window and the form have to
    // be drawn before the editor runs.
    open_window(rig.s, 2, 3, 22, 75, 3, 2, 2, -1);
    draw_form(rig.s);
    const std::string frame_row = rig.pc.row_text(23);
    // Screen rows count from 1 and cells from 0, so row 23 begins at 22 * kScreenCols. The cells
    // are kept as well as the text because they also hold the colours.
    const std::vector<Cell> beneath(rig.pc.video.begin() + 22 * kScreenCols, rig.pc.video.begin() + 23 * kScreenCols);

    // The bare key comes last, so the note is still up in the frame taken while the editor waits
    // for the finishing key.
    rig.run(script({"ab", keys::text_of(c.key)}));
    EXPECT_EQ(rig.pc.keys_left(), 0u) << "the twin finished the editor";
    EXPECT_FALSE(rig.load_requested);
    EXPECT_FALSE(rig.clear_requested);
    EXPECT_EQ(rig.fields.value[1], "ab");
    const auto& shown = rig.pc.frames.back();
    EXPECT_EQ(testing_support::frame_text(shown, 23, 5, width), note);
    for (int col = 5; col < 5 + width; ++col) EXPECT_EQ(testing_support::frame_attr(shown, 23, col), 0x0E) << col;
    // The standing hint must survive beside the note: the longest note has 26 characters and
    // covers columns 5 to 30, well short of column 53.
    EXPECT_EQ(testing_support::frame_text(shown, 23, 53, 23), " Ctrl F10 to quit/save ");
    EXPECT_EQ(rig.cursor_row(), 4);  // the cursor stays in the field
    // Field 1 starts in column 16, and two characters have been typed.
    EXPECT_EQ(rig.cursor_col(), 18);

    // A new run starts on the first column in overtype, so c replaces the a of "ab". It is also
    // the key that has to take the note away.
    rig.run(script({keys::text_of(c.key), "c"}));
    EXPECT_EQ(rig.pc.row_text(23), frame_row);
    EXPECT_TRUE(std::equal(beneath.begin(), beneath.end(), rig.pc.video.begin() + 22 * kScreenCols));
    EXPECT_EQ(rig.fields.value[1], "cb");  // the key after the note is taken as ever
  }
}

TEST(FieldEditor, NeverClearsAFlag) {
  EditorRig rig;
  // Set before the run to show that the editor only raises flags. A caller that reuses its flags
  // has to reset them itself, or an old request is seen again.
  rig.clear_requested = true;
  rig.run({}, keys::kCtrlF5);
  EXPECT_TRUE(rig.clear_requested);
  EXPECT_TRUE(rig.load_requested);
}

TEST(FieldEditor, CursorShapeFollowsTheMode) {
  const struct {
    const char* name;
    std::vector<std::string> keys;
    int start;
  } cases[] = {
      {"overtype at the start", {}, 6},
      {"Ins gives insert mode", {keys::kIns}, 0},
      {"Ins twice gives overtype again", {keys::kIns, keys::kIns}, 6},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EditorRig rig;
    rig.run(c.keys);
    EXPECT_TRUE(rig.last_cursor().visible);
    EXPECT_EQ(rig.last_cursor().start, c.start);
    EXPECT_EQ(rig.last_cursor().stop, 7);
    EXPECT_FALSE(rig.pc.cursor.visible) << "the cursor is hidden on return";
  }
}

TEST(FieldEditor, EveryCallStartsAfreshOnFieldOneInOvertype) {
  EditorRig rig;
  // Leaves the first run on field 3 in insert mode, the state that must not reach the second run.
  rig.run(script({keys::kDown, keys::kDown, "7", keys::kIns}));
  EXPECT_EQ(rig.fields.value[3], "7M/DD/YY");
  rig.run(script({"1"}));
  EXPECT_EQ(rig.last_cursor().start, 6);
  EXPECT_EQ(rig.cursor_row(), rig.fields.row[1]);
  // One column on from the start, because the run typed one character.
  EXPECT_EQ(rig.cursor_col(), rig.fields.column[1] + 1);
  EXPECT_EQ(rig.fields.value[1], "1");
  EXPECT_EQ(rig.fields.value[3], "7M/DD/YY");
}

TEST(FieldEditor, ValuesAreFittedToTheirFieldsOnEntryAndTrimmedOnReturn) {
  EditorRig rig;
  // Five characters more than field 1 can hold; the excess is cut off for good and doesn't come
  // back in the returned value.
  rig.fields.value[1] = std::string(35, 'x');
  rig.fields.value[2] = "";
  rig.fields.value[5] = "  abc   ";
  // The explicit length keeps the NUL inside the string; without it the value would be just "A".
  rig.fields.value[7] = std::string("A\0B", 3);
  rig.fields.value[9] = "    ";
  rig.run({});
  EXPECT_EQ(rig.fields.value[1], std::string(30, 'x'));
  EXPECT_EQ(rig.shown(1), std::string(30, 'x'));
  EXPECT_EQ(rig.fields.value[2], "");
  EXPECT_EQ(rig.shown(2), "   ");
  EXPECT_EQ(rig.fields.value[5], "  abc") << "leading blanks stay";
  EXPECT_EQ(rig.fields.value[7], "A B") << "NUL becomes a blank";
  EXPECT_EQ(rig.fields.value[9], "");
  EXPECT_EQ(rig.fields.value[3], "MM/DD/YY");
  // The mask is trimmed like any value: the blanks after its last dash go, so 10 of the 14 columns
  // remain.
  EXPECT_EQ(rig.fields.value[4], " -   -   -");
}

TEST(FieldEditor, ControlCharactersOfALoadedValueAreWrittenAsTheirBytes) {
  EditorRig rig;
  // Six characters: 0x01, 0x1b, the three plain characters [2J, and 0x07. From column 16 on, the
  // last one lands in column 21. If the bytes were acted on as terminal codes, they would not
  // appear as cells.
  rig.fields.value[1] = "\x01\x1b[2J\x07";
  rig.run({});
  EXPECT_EQ(rig.pc.char_at(4, 16), 0x01);
  EXPECT_EQ(rig.pc.char_at(4, 17), 0x1b);
  EXPECT_EQ(rig.pc.char_at(4, 21), 0x07);
  EXPECT_EQ(rig.fields.value[1], "\x01\x1b[2J\x07");
}

// First drawing in the field colour, edits in the edit colour, nothing outside the fields.
TEST(FieldEditor, DrawsOnlyTheFieldsInTheirColours) {
  // Differs from the field colour 0x17 and from a blank, so that a write outside the fields shows
  // up.
  constexpr Cell kUntouched = make_cell('~', 0x52);
  EditorRig rig;
  rig.pc.video.fill(kUntouched);
  rig.run({});
  // Marks the cells that belong to a field, so the second loop can demand that all the others are
  // as they were filled.
  std::vector<bool> in_field(kScreenCells, false);
  for (int k = 1; k <= kFieldCount; ++k) {
    SCOPED_TRACE(k);
    for (int i = 0; i < rig.fields.length[k]; ++i) {
      const int row = rig.fields.row[k], col = rig.fields.column[k] + i;
      // Turns a row and column counted from 1 into an index from 0: row 4, column 16 is 3 *
      // kScreenCols + 15.
      in_field[static_cast<std::size_t>((row - 1) * kScreenCols + col - 1)] = true;
      EXPECT_EQ(rig.pc.attr_at(row, col), 0x17) << "column " << col;
    }
  }
  for (std::size_t i = 0; i < in_field.size(); ++i)
    if (!in_field[i]) {
      EXPECT_EQ(rig.pc.video[i], kUntouched) << "cell " << i;
    }
}

TEST(FieldEditor, EditedCellsShowInTheEditColour) {
  const struct {
    const char* name;
    std::vector<std::string> keys;
    // Tells a full redraw from a single write: field 1 is 30 columns wide, so 30 means the whole
    // field was written again, blanks included.
    int bright;  // cells from the field's first column drawn in the edit colour
  } cases[] = {
      {"overtype writes only the typed cells", script({"ab"}), 2},
      {"insert writes the whole field again", script({keys::kIns, "a"}), 30},
      {"Ctrl Backspace writes the whole field again", script({keys::kEnd, kCtrlBs}), 30},
      {"Del writes the whole field again", script({keys::kDel}), 30},
      {"moving writes nothing", script({keys::kEnd, keys::kHome, kR}), 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EditorRig rig;
    rig.run(c.keys);
    // The two colours differ only in the intensity bit: 0x1F is 0x17 with 0x08 added.
    for (int i = 0; i < 30; ++i) EXPECT_EQ(rig.pc.attr_at(4, 16 + i), i < c.bright ? 0x1F : 0x17) << i;
    EXPECT_EQ(rig.pc.attr_at(4, 60), 0x17) << "other fields keep the field colour";
  }
}

TEST(FieldEditor, MaskedFieldBackspaceRedrawsTheWholeField) {
  EditorRig rig;
  // Two times Down leads to field 3. Typing 12 brightens only columns 1 and 2, so eight bright
  // cells can only come from the redraw that Backspace causes. The cursor has skipped to column 4
  // by then, and Backspace steps back over the slash to blank the 2.
  rig.run(script({keys::kDown, keys::kDown, "12", kBs}));
  for (int i = 0; i < 8; ++i) EXPECT_EQ(rig.pc.attr_at(5, 17 + i), 0x1F) << i;
  EXPECT_EQ(rig.shown(3), "1 /DD/YY");
}

}  // namespace
}  // namespace nodeapp
