/*
 * Checks the form's field table and what reaches the screen from it. The table is first examined
 * as data, empty after creation and then filled by the init call. Next, draw_form runs on a screen
 * prefilled with a marker cell, so the cells it writes can be told apart and counted. Last, the
 * editor runs over the drawn form and is compared with literal places and contents, not with the
 * field table, so a wrong entry there cannot confirm itself.
 */
#include "form/field_table.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "form/editor_rig.h"
#include "screen/screen.h"
#include "support/fake_platform.h"
#include "support/host_files.h"

namespace nodeapp {
namespace {

using testing_support::padded;

// Serves as both mask and start value: 14 characters, with separators at positions 2, 6 and 10 and
// blanks where typed characters go.
const std::string kPhone = " -   -   -    ";

TEST(CreateFieldTable, StartsEmptyWithNineteenDistinctHeaderLines) {
  const FieldTable t = create_field_table();
  for (int k = 1; k <= kFieldCount; ++k) {
    SCOPED_TRACE(k);
    EXPECT_EQ(t.value[k], "");
    EXPECT_EQ(t.mask[k], "");
    EXPECT_EQ(t.length[k], 0);
    EXPECT_EQ(t.column[k], 0);
    EXPECT_EQ(t.row[k], 0);
    EXPECT_EQ(t.type[k], 0);
  }
  // The header texts themselves are checked where the user meets them, in the saved file.
  std::set<std::string> distinct;
  for (int k = 1; k <= kHeaderCount; ++k) {
    SCOPED_TRACE(k);
    const std::string& h = t.header[k];
    // The opening mark takes 6 characters and the closing one 7, so 13 is the least that holds
    // both. It is an ASSERT because a header shorter than 7 would make h.size() - 7 wrap around,
    // and substr would throw.
    ASSERT_GE(h.size(), 13u);
    EXPECT_EQ(h.substr(0, 6), "***** ");
    EXPECT_EQ(h.substr(h.size() - 7), ": *****");
    distinct.insert(h);
  }
  EXPECT_EQ(distinct.size(), static_cast<std::size_t>(kHeaderCount));
  EXPECT_EQ(t.header[0], "");
}

TEST(InitFieldTable, GivesTemplatesToTheMaskedFieldsAndABlankToTheRest) {
  FieldTable t = create_field_table();
  init_field_table(t);
  const struct {
    int field;
    std::string value;
    std::string mask;
  } masked[] = {
      {3, "MM/DD/YY", "  /  /  "},
      {4, kPhone, kPhone},
      {8, kPhone, kPhone},
      {16, "YY/MM", "  /  "},
  };
  std::set<int> with_mask;
  for (const auto& c : masked) {
    SCOPED_TRACE(c.field);
    EXPECT_EQ(t.value[c.field], c.value);
    EXPECT_EQ(t.mask[c.field], c.mask);
    with_mask.insert(c.field);
  }
  for (int k = 1; k <= kFieldCount; ++k) {
    if (with_mask.count(k) != 0) continue;
    SCOPED_TRACE(k);
    EXPECT_EQ(t.value[k], " ");
    EXPECT_EQ(t.mask[k], "");
  }
}

// What the editor relies on: fields inside the form window, apart from each other, and masks
// that start and end on an editable position.
TEST(InitFieldTable, KeepsTheInvariantsTheEditorReliesOn) {
  FieldTable t = create_field_table();
  init_field_table(t);
  for (int k = 1; k <= kFieldCount; ++k) {
    SCOPED_TRACE(k);
    EXPECT_GE(t.row[k], 3);
    EXPECT_LE(t.row[k], 22);
    EXPECT_GE(t.column[k], 4);
    // The last column of a field is column + length - 1; field 19, at 47 with length 28, ends
    // exactly on 74.
    EXPECT_LE(t.column[k] + t.length[k] - 1, 74);
    EXPECT_LE(static_cast<int>(t.value[k].size()), t.length[k]);
    const std::string& m = t.mask[k];
    if (!m.empty()) {
      EXPECT_EQ(static_cast<int>(m.size()), t.length[k]);
      EXPECT_EQ(m.front(), ' ');
      EXPECT_EQ(m.back(), ' ');
      EXPECT_EQ(m.find_first_not_of(" -/"), std::string::npos);
      EXPECT_EQ(t.type[k], 2);
      // The template shows the separators where the mask has them.
      for (std::size_t i = 0; i < m.size(); ++i) {
        if (m[i] != ' ') {
          EXPECT_EQ(t.value[k][i], m[i]) << "position " << i + 1;
        }
      }
    }
    for (int j = k + 1; j <= kFieldCount; ++j) {
      if (t.row[j] != t.row[k]) continue;
      // The strict comparison leaves at least one free column between neighbours: a field at 16
      // with length 30 ends on 45, so the next may start at 47 but not at 46.
      const bool apart = t.column[j] > t.column[k] + t.length[k] || t.column[k] > t.column[j] + t.length[j];
      EXPECT_TRUE(apart) << "fields " << k << " and " << j;
    }
  }
}

TEST(InitFieldTable, PutsBackWhatALoadOrTheEditorChanged) {
  FieldTable t = create_field_table();
  init_field_table(t);
  const FieldTable fresh = t;
  for (int k = 1; k <= kFieldCount; ++k) t.value[k] = "JOHN SMITH " + std::to_string(k);
  t.value[3] = "12/31/99";
  t.mask[3] = "xxxxxxxx";
  t.mask[16].clear();
  t.length[5] = 2;
  init_field_table(t);
  for (int k = 1; k <= kFieldCount; ++k) {
    SCOPED_TRACE(k);
    EXPECT_EQ(t.value[k], fresh.value[k]);
    EXPECT_EQ(t.mask[k], fresh.mask[k]);
    EXPECT_EQ(t.length[k], fresh.length[k]);
  }
  EXPECT_EQ(t.header, fresh.header);
}

// Runs draw_form once for each test on a screen full of marker cells. The field table only tells
// the tests where the fields lie; draw_form is given the screen alone.
class DrawForm : public ::testing::Test {
 protected:
  static constexpr Cell kUntouched = make_cell('~', 0x52);
  void SetUp() override {
    pc.video.fill(kUntouched);
    init_field_table(fields);
    draw_form(s);
  }
  // Every cell of a text at a place, in one attribute.
  void expect_text(int row, int col, const std::string& text, std::uint8_t attr) {
    SCOPED_TRACE(text);
    EXPECT_EQ(pc.text_at(row, col, static_cast<int>(text.size())), text);
    for (int i = 0; i < static_cast<int>(text.size()); ++i) EXPECT_EQ(pc.attr_at(row, col + i), attr) << i;
  }
  FakePlatform pc;
  // Built from pc, so it has to be declared after it: members are initialised in the order of
  // declaration.
  Screen s{pc};
  FieldTable fields = create_field_table();
};

struct Placed {
  int row, col;
  std::string text;
};

// Nineteen labels for twenty fields: field 6, on row 7, has none of its own. WritesNothingElse
// adds up these lengths, so a new label belongs here too.
const Placed kLabels[] = {
    {4, 5, "Your Name:"},
    {4, 50, "Your Age:"},
    {5, 5, "Birth Date:"},
    {5, 35, "Voice Phone Number:"},
    {6, 5, "Address:"},
    {9, 17, "BBS Name:"},
    {10, 9, "BBS Phone Number:"},
    {11, 5, "Current BBS Software:"},
    {13, 10, "Mailer:"},
    {13, 35, "Crash Mail Support:"},
    {14, 5, "Modem Brand:"},
    {14, 43, "MAX Baud Rate:"},
    {15, 41, "MNP Support:"},
    {16, 5, "Hours Of Operation:"},
    {17, 5, "System Has Been Running:"},
    {17, 43, "Approx. Number of Users:"},
    {19, 5, "Are you applying to be a HUB:"},
    {20, 5, "If NO, What is your HUB's Tarvex Address:"},
    {21, 5, "Other Network Address:"},
};

TEST_F(DrawForm, TitleAndKeyHintsOnTheFrameRows) {
  expect_text(2, 26, "Tarvex Node Application Form", 0x4B);
  expect_text(2, 5, " F1 for help ", 0x0E);
  expect_text(23, 53, " Ctrl F10 to quit/save ", 0x0E);
}

TEST_F(DrawForm, LabelsInLightGreyOnBlack) {
  for (const Placed& l : kLabels) expect_text(l.row, l.col, l.text, 0x07);
}

TEST_F(DrawForm, AnswerHintsStandOneColumnRightOfTheirFields) {
  for (int k : {11, 14, 18}) {
    SCOPED_TRACE(k);
    // One column stays free after the field: field 11 covers 55 to 57, 58 is the gap and the hint
    // starts at 59.
    const int col = fields.column[k] + fields.length[k] + 1;
    expect_text(fields.row[k], col, "YES/NO", 0x07);
    EXPECT_EQ(pc.video[static_cast<std::size_t>((fields.row[k] - 1) * kScreenCols + col - 2)], kUntouched);
  }
  // The loop follows the table, so it would pass if a field and its hint moved together; these
  // literals pin the places themselves.
  expect_text(13, 59, "YES/NO", 0x07);
  expect_text(15, 58, "YES/NO", 0x07);
  expect_text(19, 39, "YES/NO", 0x07);
}

TEST_F(DrawForm, WritesNothingElse) {
  // Title, the two key hints with their outer blanks, and three times YES/NO: 82 cells before the
  // labels are added.
  std::size_t written = 28 + 13 + 23 + 3 * 6;
  for (const Placed& l : kLabels) written += l.text.size();
  std::size_t changed = 0;
  for (Cell c : pc.video) changed += c != kUntouched ? 1 : 0;
  // Blanks inside a text count as well, since their attribute differs from the marker's. A stray
  // cell makes the sum too high, and overlapping texts make it too low.
  EXPECT_EQ(changed, written);
  // No value is drawn: every field's cells are as they were.
  for (int k = 1; k <= kFieldCount; ++k) {
    const std::string untouched(static_cast<std::size_t>(fields.length[k]), '~');
    EXPECT_EQ(pc.text_at(fields.row[k], fields.column[k], fields.length[k]), untouched) << k;
  }
}

// The fields as the user meets them in the open form: place, length, what the editor starts
// with, and what it shows after "a1." is typed (letters, digits, or digits and - . /).
struct ShownField {
  int field, row, col, length;
  std::string initial;
  std::string after_typing;
};

const std::string kTyped = "a1.";

// Text fields keep all three keys, fields 2, 13 and 17 only the digit, and masked ones the digit
// and the dot. In a phone number the 1 fills position 1, the separator at 2 is passed over, and
// the dot lands on 3.
const ShownField kShownFields[] = {
    {1, 4, 16, 30, "", "a1."},
    {2, 4, 60, 3, "", "1"},
    {3, 5, 17, 8, "MM/DD/YY", "1./DD/YY"},
    {4, 5, 55, 14, kPhone, "1-.  -   -    "},
    {5, 6, 14, 40, "", "a1."},
    {6, 7, 14, 40, "", "a1."},
    {7, 9, 27, 35, "", "a1."},
    {8, 10, 27, 14, kPhone, "1-.  -   -    "},
    {9, 11, 27, 40, "", "a1."},
    {10, 13, 18, 15, "", "a1."},
    {11, 13, 55, 3, "", "a1."},
    {12, 14, 18, 20, "", "a1."},
    {13, 14, 58, 6, "", "1"},
    {14, 15, 54, 3, "", "a1."},
    {15, 16, 25, 20, "", "a1."},
    {16, 17, 30, 5, "YY/MM", "1./MM"},
    {17, 17, 68, 6, "", "1"},
    {18, 19, 35, 3, "", "a1."},
    {19, 20, 47, 28, "", "a1."},
    {20, 21, 28, 35, "", "a1."},
};

TEST(OpenForm, ShowsEachFieldAtItsPlaceInItsLength) {
  testing_support::EditorRig rig;
  constexpr Cell kUntouched = make_cell('~', 0x52);
  constexpr std::uint8_t kFieldAttribute = 0x17;  // grey on blue
  rig.pc.video.fill(kUntouched);
  draw_form(rig.s);
  rig.run({});
  std::size_t field_cells = 0;
  for (const ShownField& f : kShownFields) {
    SCOPED_TRACE(f.field);
    EXPECT_EQ(rig.pc.text_at(f.row, f.col, f.length), padded(f.initial, f.length));
    for (int i = 0; i < f.length; ++i) EXPECT_EQ(rig.pc.attr_at(f.row, f.col + i), kFieldAttribute) << i;
    // The blue strip ends on both sides.
    EXPECT_NE(rig.pc.attr_at(f.row, f.col - 1), kFieldAttribute);
    EXPECT_NE(rig.pc.attr_at(f.row, f.col + f.length), kFieldAttribute);
    field_cells += static_cast<std::size_t>(f.length);
  }
  std::size_t blue = 0;
  for (Cell c : rig.pc.video) blue += cell_attr(c) == kFieldAttribute ? 1 : 0;
  EXPECT_EQ(blue, field_cells);
}

TEST(OpenForm, EachFieldTakesTheCharactersOfItsKind) {
  testing_support::EditorRig rig;
  std::vector<std::string> keys;
  for (int k = 1; k <= kFieldCount; ++k) {
    for (char c : kTyped) keys.emplace_back(1, c);
    // Down goes to the next field, so the twenty rounds fill the fields in number order. The local
    // vector does not hide the keys namespace, because a name before :: is looked up only among
    // namespaces and types.
    keys.push_back(keys::kDown);
  }
  rig.run(keys);
  for (const ShownField& f : kShownFields) {
    SCOPED_TRACE(f.field);
    EXPECT_EQ(rig.pc.text_at(f.row, f.col, f.length), padded(f.after_typing, f.length));
  }
}

}  // namespace
}  // namespace nodeapp
