/*
 * Checks the file name, path and display helpers against tables of inputs and expected answers,
 * where -1 means yes and 0 means no. The path tests run on a fake PC whose drive C is a real
 * directory tree on the host, filled by the fixture. Its current directory outlasts a table row,
 * so each row sets it first and then checks where the helper left it.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "findfilex/findfilex.h"
#include "findfilex/mixed.h"
#include "findfilex/screen_module.h"
#include "platform/dos.h"
#include "screen/screen.h"
#include "support/fake_platform.h"

namespace nodeapp {
namespace {

namespace fs = std::filesystem;

TEST(IsLegalFileName, Table) {
  struct Case {
    // A std::string, since the NUL row needs its explicit length of 5; as a C string it would end
    // after "NUL" and be a legal name.
    std::string name;
    int legal;
  } cases[] = {
      {"*.app", -1},
      {"*.*", -1},
      {"A.B.C", -1},  // only the first dot is measured; "B.C" is the 3 after it
      {"NAME", -1},
      {".", -1},
      {"FILENAME.EXT", -1},
      {"FILENAME", -1},
      {"????????.???", -1},
      {"A.", -1},
      {"\x80\xE9.APP", -1},  // characters above 127 are allowed
      {"FILENAME9.EXT", 0},
      {"NAME.TEXT", 0},
      {"LONGNAME9", 0},
      {"A.B.CD", 0},
      {"", 0},
      {"MY FILE", 0},
      {"C:NAME", 0},
      {"DIR\\NAME", 0},
      {"A\"B", 0},
      {"A/B", 0},
      {"A[1]", 0},
      {"A|B", 0},
      {"<A>", 0},
      {"A+B", 0},
      {"A=B", 0},
      {"A;B", 0},
      {"A,B", 0},
      {"TAB\tX", 0},
      {std::string("NUL\0X", 5), 0},
      {"\x1f", 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE("name \"" + c.name + "\"");
    EXPECT_EQ(is_legal_file_name(c.name), c.legal);
  }
}

class PathChecks : public ::testing::Test {
 protected:
  PathChecks() {
    fs::create_directories(pc.drive_c() / "Dos" / "sub");
    fs::create_directories(pc.drive_c() / "APPS");
    // The temporary stream closes at the end of the statement, so the file is on disk before a
    // test asks for it. It gives the tables a path that exists but is no directory.
    std::ofstream(pc.drive_c() / "Dos" / "FILE.TXT") << "x";
  }
  // Must stay ahead of dos, which is bound to a part of it; members are initialised in the order
  // they are declared.
  FakePlatform pc;
  Dos& dos = pc.dos();
};

TEST_F(PathChecks, DirectoryExists) {
  struct Case {
    const char* path;
    int exists;
    // directory_exists changes its argument: a trailing backslash goes even when the answer is 0,
    // as with C:\NOPE\, but stays on a root such as C:\.
    const char* path_after;
  } cases[] = {
      {"C:\\", -1, "C:\\"},
      {"c:\\", -1, "c:\\"},
      {"\\", -1, "\\"},
      {"C:\\DOS", -1, "C:\\DOS"},
      {"C:\\DOS\\", -1, "C:\\DOS"},
      {"C:\\dos\\SUB\\", -1, "C:\\dos\\SUB"},
      {"SUB", -1, "SUB"},  // relative to the current directory
      {"..", -1, ".."},
      {"C:\\NOPE\\", 0, "C:\\NOPE"},
      {"C:\\DOS\\FILE.TXT", 0, "C:\\DOS\\FILE.TXT"},
      {"C:\\DOS\\*.*", 0, "C:\\DOS\\*.*"},
      {"A:\\", 0, "A:\\"},
      {"A:", 0, "A:"},
      {"B:\\DOS", 0, "B:\\DOS"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    ASSERT_EQ(dos.change_directory("C:\\DOS"), DosError::ok);
    std::string path = c.path;
    EXPECT_EQ(directory_exists(dos, path), c.exists);
    EXPECT_EQ(path, c.path_after);
    EXPECT_EQ(dos.current_directory(), "DOS");
    // Drives count from 0 for A, so 2 is C.
    EXPECT_EQ(dos.current_drive(), 2);
  }
}

// The directory test goes back to the directory itself, even one that has gone meanwhile.
TEST_F(PathChecks, DirectoryExistsKeepsAVanishedCurrentDirectory) {
  fs::create_directories(pc.drive_c() / "GONE");
  ASSERT_EQ(dos.change_directory("C:\\GONE"), DosError::ok);
  // Removed on the host, so the fake DOS still names GONE as current while directory_exists looks
  // at another directory.
  fs::remove(pc.drive_c() / "GONE");
  std::string path = "C:\\DOS";
  EXPECT_EQ(directory_exists(dos, path), -1);
  EXPECT_EQ(dos.current_directory(), "GONE");
}

TEST_F(PathChecks, ChangeDriveAndDirectory) {
  struct Case {
    const char* from;
    const char* path;
    const char* after;
  } cases[] = {
      {"", "C:\\DOS", "DOS"},
      {"APPS", "c:\\dos\\sub", "DOS\\SUB"},
      {"DOS", "C:\\", ""},
      {"APPS", "\\DOS", "DOS"},  // no drive: only the directory changes
      {"DOS", "SUB", "DOS\\SUB"},
      {"DOS\\SUB", "..", "DOS"},
      {"DOS", "A:\\", "DOS"},  // drive A holds no disk: nothing changes
      {"DOS", "C:\\NOPE", "DOS"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.from) + " -> " + c.path);
    // The added backslash makes the start absolute, so a row doesn't depend on where the last one
    // ended; an empty start gives the root.
    ASSERT_EQ(dos.change_directory(std::string("\\") + c.from), DosError::ok);
    change_drive_and_directory(dos, c.path);
    EXPECT_EQ(dos.current_directory(), c.after);
    EXPECT_EQ(dos.current_drive(), 2);
    EXPECT_EQ(current_drive_and_directory(dos), std::string("C:\\") + c.after);
  }
}

TEST(DisplayIsColour, AdapterKinds) {
  for (unsigned kind = 1; kind <= 9; ++kind) {
    SCOPED_TRACE(kind);
    const bool hercules = kind >= 3 && kind <= 5;
    EXPECT_EQ(display_is_colour(static_cast<std::uint16_t>(kind)), hercules ? 0 : -1);
    // Video memory bits of the high byte do not matter; the monochrome bit always does.
    EXPECT_EQ(display_is_colour(static_cast<std::uint16_t>(kind | 0x0300)), hercules ? 0 : -1);
    // The top bit overrides the kind: 8 alone is colour, 0x8008 is not.
    EXPECT_EQ(display_is_colour(static_cast<std::uint16_t>(kind | 0x8000)), 0);
  }
}

TEST(DisplayIsColour, FollowsThePlatform) {
  FakePlatform pc;
  Screen s(pc);
  EXPECT_EQ(display_adapter_query(pc), 8);
  EXPECT_EQ(display_is_colour(s), -1);
  pc.mono = true;
  EXPECT_EQ(display_adapter_query(pc), 0x8008);
  // The same Screen gives the new answer, so the adapter is asked again and not remembered from
  // its construction.
  EXPECT_EQ(display_is_colour(s), 0);
}

}  // namespace
}  // namespace nodeapp
