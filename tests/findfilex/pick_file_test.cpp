#include "findfilex/pick_file.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <string>

#include "platform/dos.h"
#include "platform/keys.h"
#include "screen/screen.h"
#include "screen/window_stack.h"
#include "support/fake_platform.h"
#include "support/frames.h"
#include "support/host_files.h"

namespace nodeapp {
namespace {

namespace fs = std::filesystem;
using testing_support::Frame;
using testing_support::frame_attr;
using testing_support::frame_before;
using testing_support::frame_char;
using testing_support::frame_text;
using testing_support::padded;

// A name as the picker lists it: padded to 12 characters.
constexpr int kNameWidth = 12;

// What the window's top frame row shows where a title of `length` characters is centred.
std::string title_at(const Frame& f, int length) { return frame_text(f, 16, 40 - length / 2, length); }

class PickFileTest : public ::testing::Test {
 protected:
  void touch(const fs::path& rel) {
    fs::create_directories((pc.drive_c() / rel).parent_path());
    std::ofstream(pc.drive_c() / rel) << "x";
  }
  void touch_all(std::initializer_list<fs::path> rels) {
    for (const fs::path& rel : rels) touch(rel);
  }
  // F01.APP, F02.APP, ... in directory `dir`; their names sort in number order.
  void make_apps(int count, const fs::path& dir = {}) {
    for (int i = 1; i <= count; ++i) touch(dir / app(i));
  }
  static std::string app(int i) {
    char name[16];
    std::snprintf(name, sizeof name, "F%02d.APP", i);
    return name;
  }
  // Right `start + 10` s into the run, then `key` at `start + 20` s.
  void right_then(double start, const std::string& key) {
    pc.type_at(start + 10, keys::kRight);
    pc.type_at(start + 20, key);
  }

  FakePlatform pc;
  Screen s{pc};
  Dos& dos = pc.dos();
};

TEST_F(PickFileTest, OneMatchReturnsAtOnceWithoutAWindow) {
  touch_all({"foo.app", "OTHER.TXT", "apps/JOHN1993.APP"});
  const auto before = pc.video;
  // No key is scripted: reading one would throw ScriptExhausted.
  EXPECT_EQ(pick_file(s, "*.app"), "C:\\" + padded("FOO.APP", kNameWidth));
  EXPECT_EQ(pick_file(s, "C:\\APPS\\*.APP"), "C:\\APPS\\JOHN1993.APP");
  // A trailing backslash after a name that is no directory goes, and the name is searched for.
  EXPECT_EQ(pick_file(s, "C:\\APPS\\john1993.app\\"), "C:\\APPS\\JOHN1993.APP");
  EXPECT_EQ(pc.video, before);
  EXPECT_EQ(open_window_count(s), 0);
  EXPECT_EQ(dos.current_directory(), "");
}

TEST_F(PickFileTest, GridRowsFollowTheCount) {
  struct Case {
    int files;
    int rows;
  } cases[] = {{2, 5}, {19, 5}, {20, 6}, {23, 6}, {24, 7}, {55, 14}, {56, 15}, {60, 15}, {64, 15}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.files) + " files");
    FakePlatform pc;
    Screen s(pc);
    for (int i = 1; i <= c.files; ++i) std::ofstream(pc.drive_c() / app(i)) << "x";
    pc.type_at(100, keys::kEsc);
    EXPECT_EQ(pick_file(s, "*.APP"), "");
    const int top = 21 - c.rows;
    const Frame* shown = nullptr;
    for (const auto& f : pc.frames)
      if (f.at_us < 100'000'000) shown = &f;
    ASSERT_NE(shown, nullptr);
    const Frame& f = *shown;
    // The window covers rows top to 22 and columns 11 to 70, and nothing above it.
    for (int col : {11, 40, 70}) {
      EXPECT_EQ(frame_attr(f, top, col), 48);
      EXPECT_EQ(frame_attr(f, 22, col), 48);
      EXPECT_NE(frame_attr(f, top - 1, col), 48);
    }
    EXPECT_EQ(frame_attr(f, 22, 11), 48);
    EXPECT_NE(frame_attr(f, 22, 71), 48);
    // Names run row by row over four columns; at most 60 of them.
    const int listed = std::min(c.files, 60);
    for (int k = 1; k <= listed; ++k) {
      const int row = top + 1 + (k - 1) / 4;
      const int col = 14 + 14 * ((k - 1) % 4);
      ASSERT_EQ(frame_text(f, row, col, 12), padded(app(k), kNameWidth)) << "entry " << k;
      EXPECT_EQ(frame_attr(f, row, col), k == 1 ? 14 : 48);
    }
    if (c.files > 60) {
      for (int row = top; row <= 22; ++row)
        EXPECT_EQ(frame_text(f, row, 11, 60).find(app(61)), std::string::npos) << "row " << row;
    }
    // The grid's last row is empty when the count is a multiple of four below 56.
    if (c.files == 20) {
      EXPECT_EQ(frame_text(f, 21, 12, 58), std::string(58, ' '));
    }
    const std::array<Cell, kScreenCells> blank{};
    EXPECT_EQ(pc.video, blank);  // closed: everything beneath is back
  }
}

TEST_F(PickFileTest, ArrowsMoveInsideTheListOnly) {
  make_apps(6);  // rows 17 (F01-F04) and 18 (F05-F06)
  struct Case {
    std::vector<std::string> keys;
    int chosen;
  } cases[] = {
      {{}, 1},
      {{keys::kLeft}, 1},
      {{keys::kUp}, 1},
      {{keys::kRight, keys::kRight}, 3},
      {{keys::kRight, keys::kRight, keys::kRight, keys::kRight, keys::kRight}, 6},
      {{keys::kRight, keys::kRight, keys::kRight, keys::kRight, keys::kRight, keys::kRight}, 6},
      {{keys::kDown}, 5},
      {{keys::kDown, keys::kDown}, 5},
      {{keys::kRight, keys::kDown}, 6},
      {{keys::kRight, keys::kRight, keys::kDown}, 3},  // only 3 names follow
      {{keys::kDown, keys::kUp}, 1},
      {{keys::kDown, keys::kRight, keys::kUp}, 2},
      {{keys::kDown, keys::kLeft}, 4},  // Left from a row's first name to the row above
      {{keys::kRight, keys::kRight, keys::kRight, keys::kRight}, 5},
      {{keys::plain('x'), keys::kF1, keys::kHome, keys::kRight}, 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.keys.size()) + " keys, choosing " + app(c.chosen));
    pc.frames.clear();
    const double start = pc.now();
    for (std::size_t i = 0; i < c.keys.size(); ++i) pc.type_at(start + 10 + static_cast<double>(i), c.keys[i]);
    const double enter_at = start + 20;
    pc.type_at(enter_at, keys::kEnter);
    EXPECT_EQ(pick_file(s, "*.app"), "C:\\" + padded(app(c.chosen), kNameWidth));
    const Frame& f = frame_before(pc, enter_at);
    for (int k = 1; k <= 6; ++k) {
      const int row = 17 + (k - 1) / 4;
      const int col = 14 + 14 * ((k - 1) % 4);
      EXPECT_EQ(frame_text(f, row, col, 12), padded(app(k), kNameWidth));
      for (int i = 0; i < 12; ++i) ASSERT_EQ(frame_attr(f, row, col + i), k == c.chosen ? 14 : 48) << "entry " << k;
    }
  }
}

std::string trimmed(std::string path) {
  path.erase(path.find_last_not_of(' ') + 1);
  return path;
}

TEST_F(PickFileTest, EnterReturnsDirectoryAndPaddedNameAndTheDirectoryStays) {
  touch_all({"Apps/foo.app", "Apps/BAR.APP", "Apps/sub/X.APP", "Apps/sub/Y.APP", "ROOT1.APP", "ROOT2.APP"});
  ASSERT_EQ(dos.change_directory("\\APPS"), DosError::ok);
  right_then(0, keys::kEnter);
  EXPECT_EQ(pick_file(s, "*.app"), "C:\\APPS\\FOO.APP     ");
  EXPECT_EQ(dos.current_directory(), "APPS");
  // The title names the directory and the mask in upper case, centred on the top frame row.
  const std::string title = " C:\\APPS\\*.APP ";
  EXPECT_EQ(title_at(frame_before(pc, 20), static_cast<int>(title.size())), title);

  // A directory in the argument is searched, and the current one is current again afterwards.
  const struct {
    const char* mask;
    const char* expected;
    const char* title;
  } cases[] = {
      {"c:\\apps\\sub\\*.app", "C:\\APPS\\SUB\\Y.APP       ", " C:\\APPS\\SUB\\*.APP "},
      {"sub\\*.*", "SUB\\Y.APP       ", " SUB\\*.* "},  // relative to the current directory
      {"C:\\APPS\\SUB", "C:\\APPS\\SUB\\Y.APP       ", " C:\\APPS\\SUB\\*.* "},
      {"C:\\APPS\\SUB\\", "C:\\APPS\\SUB\\Y.APP       ", " C:\\APPS\\SUB\\*.* "},
      {"C:", "C:\\ROOT2.APP   ", " C:\\*.* "},  // a bare drive lists its root
      {"C:APPS\\SUB", "C:\\APPS\\SUB\\Y.APP       ", " C:\\APPS\\SUB\\*.* "},  // taken from the root
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.mask);
    pc.frames.clear();
    const double start = pc.now();
    right_then(start, keys::kEnter);
    const std::string result = pick_file(s, c.mask);
    EXPECT_EQ(result, c.expected);
    EXPECT_EQ(dos.current_directory(), "APPS");
    const std::string t = c.title;
    EXPECT_EQ(title_at(frame_before(pc, start + 20), static_cast<int>(t.size())), t);
    // The result opens the real file from the directory that is current again.
    DosReader reader;
    EXPECT_EQ(dos.open_for_reading(trimmed(result), reader), DosError::ok);
  }
}

TEST_F(PickFileTest, EscReturnsNothingAndRestoresTheDirectory) {
  touch_all({"apps/A.APP", "apps/B.APP", "other/C.APP", "other/D.APP"});
  ASSERT_EQ(dos.change_directory("\\APPS"), DosError::ok);
  right_then(0, keys::kEsc);
  EXPECT_EQ(pick_file(s, "\\OTHER\\*.APP"), "");
  EXPECT_EQ(dos.current_directory(), "APPS");
  EXPECT_EQ(open_window_count(s), 0);
  EXPECT_EQ(pc.keys_left(), 0u);
}

// The remembered directory is the upper-case text the platform reports; a neighbour whose name
// differs from the current directory's only in case must not be listed, read or left current.
TEST_F(PickFileTest, CurrentDirectoryWithANeighbourInAnotherCase) {
  fs::create_directories(pc.drive_c() / "Apps");
  std::ofstream(pc.drive_c() / "Apps" / "A.APP") << "mine A";
  std::ofstream(pc.drive_c() / "Apps" / "B.APP") << "mine B";
  touch("APPS/X.APP");
  touch("APPS/Y.APP");
  ASSERT_EQ(dos.change_directory("\\Apps"), DosError::ok);
  const struct {
    std::string key;
    std::string result;
  } cases[] = {{keys::kEnter, "C:\\APPS\\" + padded("A.APP", kNameWidth)},
               {keys::kRight, "C:\\APPS\\" + padded("B.APP", kNameWidth)},
               {keys::kEsc, ""}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.result);
    const double start = pc.now();
    pc.type_at(start + 10, c.key);
    if (c.key == keys::kRight) pc.type_at(start + 11, keys::kEnter);
    const std::string result = pick_file(s, "*.app");
    EXPECT_EQ(result, c.result);
    EXPECT_EQ(frame_text(frame_before(pc, start + 10), 17, 14, 12), padded("A.APP", kNameWidth));
    EXPECT_EQ(frame_text(frame_before(pc, start + 10), 17, 28, 12), padded("B.APP", kNameWidth));
    EXPECT_EQ(*dos.host_path("NEW.APP"), pc.drive_c() / "Apps" / "NEW.APP");
    if (!result.empty()) {
      DosReader reader;
      ASSERT_EQ(dos.open_for_reading(trimmed(result), reader), DosError::ok);
      EXPECT_EQ(reader.get(), 'm');
    }
  }
}

// A folder's name in the title is code page 437, as DOS shows it: a cell per character, in
// upper case where the code page has the capital, "?" for a character it lacks.
TEST_F(PickFileTest, TitleShowsTheFoldersNameInCodePage437) {
  struct Case {
    fs::path folder;
    std::string dos_path;
    std::string title;
  };
  const Case cases[] = {
      {u8"Apps/M\u00fcller", "\\Apps\\M\xc3\xbcller", " C:\\APPS\\M\x9aLLER\\*.APP "},
      {u8"Apps/Cr\u00e8me", "\\Apps\\Cr\xc3\xa8me", " C:\\APPS\\CR\x8aME\\*.APP "},  // no capital e grave
      {u8"Apps/\u20ac5", "\\Apps\\\xe2\x82\xac" "5", " C:\\APPS\\?5\\*.APP "},
      {u8"Apps/\u6f22\u5b57", "\\Apps\\\xe6\xbc\xa2\xe5\xad\x97", " C:\\APPS\\??\\*.APP "},
#ifndef _WIN32  // a name in Latin-1 bytes: Windows names are UTF-16
      {"Apps/M\xfcller", "\\Apps\\M\xfcller", " C:\\APPS\\M?LLER\\*.APP "},
#endif
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.title);
    touch_all({c.folder / "A.APP", c.folder / "B.APP"});
    ASSERT_EQ(dos.change_directory(c.dos_path), DosError::ok);
    pc.frames.clear();
    const double start = pc.now();
    pc.type_at(start + 10, keys::kEsc);
    EXPECT_EQ(pick_file(s, "*.APP"), "");
    EXPECT_EQ(title_at(frame_before(pc, start + 10), static_cast<int>(c.title.size())), c.title);
    // The frame goes on right after the title: it takes a cell per character.
    const int end = 40 - static_cast<int>(c.title.size()) / 2 + static_cast<int>(c.title.size());
    EXPECT_EQ(frame_char(frame_before(pc, start + 10), 16, end), frame_char(frame_before(pc, start + 10), 16, 12));
  }
}

TEST_F(PickFileTest, LongTitleIsCutTo49CharactersAndABlank) {
  const std::string deep = "ABCDEFGH\\ABCDEFGH\\ABCDEFGH\\ABCDEFGH\\ABCDEFGH\\ABCDEFGH";
  fs::create_directories(pc.drive_c() / "ABCDEFGH/ABCDEFGH/ABCDEFGH/ABCDEFGH/ABCDEFGH/ABCDEFGH");
  touch("ABCDEFGH/ABCDEFGH/ABCDEFGH/ABCDEFGH/ABCDEFGH/ABCDEFGH/ONE.APP");
  touch("ABCDEFGH/ABCDEFGH/ABCDEFGH/ABCDEFGH/ABCDEFGH/ABCDEFGH/TWO.APP");
  ASSERT_EQ(dos.change_directory("\\" + deep), DosError::ok);
  pc.type_at(10, keys::kEnter);
  EXPECT_EQ(pick_file(s, "*.app"), "C:\\" + deep + "\\ONE.APP     ");
  const std::string full = " C:\\" + deep + "\\*.APP ";
  ASSERT_GT(full.size(), 50u);
  const std::string shown = full.substr(0, 49) + " ";
  const Frame& f = frame_before(pc, 10);
  EXPECT_EQ(frame_text(f, 16, 15, 50), shown);  // column 40 - 50 / 2
  // The frame line goes on either side of the title.
  EXPECT_EQ(frame_char(f, 16, 14), frame_char(f, 16, 65));
  EXPECT_EQ(frame_attr(f, 16, 15), 48);
}

TEST_F(PickFileTest, EachFailureShowsItsMessageUntilEnter) {
  touch_all({"apps/A.APP", "apps/B.APP", "apps/NOTE.TXT"});
  const struct {
    const char* mask;
    const char* message;
  } cases[] = {
      {"A:", "Illegal drive or directory!"},
      {"A:\\*.APP", "Illegal drive or directory!"},
      {"\\NODIR\\*.APP", "Illegal drive or directory!"},
      {"C:\\APPS\\A.APP\\X\\*.*", "Illegal drive or directory!"},
      {"*.A+P", "Not a legal filename!"},
      {"MY FILE.APP", "Not a legal filename!"},
      {"C:\\APPS\\LONGNAME9.APP", "Not a legal filename!"},
      {"C:\\APPS\\*.XYZ", "No match found!"},
      {"*.APP", "No match found!"},  // the root holds none
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.mask);
    pc.frames.clear();
    const auto before = pc.video;
    const double start = pc.now();
    pc.type_at(start + 5, keys::kEsc);  // not Enter: the box stays
    pc.type_at(start + 10, keys::kEnter);
    EXPECT_EQ(pick_file(s, c.mask), "");
    const std::string message = c.message;
    for (double at : {start + 5, start + 10}) {
      const Frame& f = frame_before(pc, at);
      EXPECT_EQ(frame_text(f, 11, 20, static_cast<int>(message.size())), message);
      EXPECT_EQ(frame_text(f, 10, 20, 5), "Error");
    }
    EXPECT_EQ(pc.keys_left(), 0u);
    EXPECT_EQ(pc.video, before);
    EXPECT_EQ(open_window_count(s), 0);
    EXPECT_EQ(dos.current_directory(), "");
  }
  // A directory that passed the checks is left again after "No match found!".
  ASSERT_EQ(dos.change_directory("\\APPS"), DosError::ok);
  pc.type_at(pc.now() + 10, keys::kEnter);
  EXPECT_EQ(pick_file(s, "\\*.APP"), "");
  EXPECT_EQ(dos.current_directory(), "APPS");
}

TEST_F(PickFileTest, MessageClosesOnAClickWhenAMouseIsThere) {
  pc.mouse_present = true;
  // The "Okay" label on row 14 (top row 9 + 5), column 36: driver position (280, 104).
  pc.mouse_at(10, MouseState{280, 104, true});
  pc.mouse_at(11, MouseState{280, 104, false});
  EXPECT_EQ(pick_file(s, "*.APP"), "");
  EXPECT_EQ(frame_text(frame_before(pc, 10), 11, 20, 15), "No match found!");
  EXPECT_GE(pc.now(), 11.0);
}

TEST_F(PickFileTest, MonochromeDisplayUsesGreyAndBrightWhite) {
  touch("A.APP");
  touch("B.APP");
  for (bool mono : {false, true}) {
    SCOPED_TRACE(mono ? "monochrome" : "colour");
    pc.mono = mono;
    pc.frames.clear();
    const double start = pc.now();
    pc.type_at(start + 10, keys::kEsc);
    EXPECT_EQ(pick_file(s, "*.APP"), "");
    const Frame& f = frame_before(pc, start + 10);
    const int normal = mono ? 112 : 48;
    const int highlight = mono ? 15 : 14;
    EXPECT_EQ(frame_attr(f, 16, 11), normal);   // frame
    EXPECT_EQ(frame_attr(f, 16, 35), normal);   // title
    EXPECT_EQ(frame_attr(f, 19, 40), normal);   // inside
    EXPECT_EQ(frame_attr(f, 17, 14), highlight);
    EXPECT_EQ(frame_attr(f, 17, 28), normal);
    EXPECT_EQ(frame_text(f, 17, 28, 12), padded("B.APP", kNameWidth));
  }
}

}  // namespace
}  // namespace nodeapp
