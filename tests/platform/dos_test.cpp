#include "platform/dos.h"

#include <gtest/gtest.h>
#ifndef _WIN32
#include <sys/resource.h>
#include <sys/file.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <fcntl.h>
#include <unistd.h>
#else
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>
#endif

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <fstream>
#include <functional>
#include <sstream>
#include <system_error>

#include "support/as_unprivileged.h"
#include "support/host_files.h"
#include "support/temp_dir.h"

namespace nodeapp {
namespace {

namespace fs = std::filesystem;

class DosTest : public ::testing::Test {
 protected:
  void SetUp() override {
    root_ = testing_support::make_temp_dir(fs::temp_directory_path());
  }
  void TearDown() override {
    std::error_code ec;
    for (auto it = fs::recursive_directory_iterator(root_, ec); !ec && it != fs::recursive_directory_iterator();
         it.increment(ec))
      fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, ec);
    fs::permissions(root_, fs::perms::owner_all, fs::perm_options::add, ec);
    fs::remove_all(root_, ec);
  }

  void put(const fs::path& rel, const std::string& bytes) {
    fs::create_directories((root_ / rel).parent_path());
    std::ofstream(root_ / rel, std::ios::binary) << bytes;
  }
  std::string get(const fs::path& rel) const {
    std::ifstream in(root_ / rel, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
  }
  std::vector<std::string> entries(const fs::path& rel = {}) const {
    return testing_support::directory_names(root_ / rel);
  }
  static std::string read_all(Dos& dos, const std::string& path, DosError& err) {
    DosReader reader;
    err = dos.open_for_reading(path, reader);
    std::string out;
    for (int ch; (ch = reader.get()) >= 0;) out += static_cast<char>(ch);
    return out;
  }
  static std::vector<std::string> find_all(Dos& dos, const std::string& mask) {
    std::vector<std::string> names;
    std::string name;
    for (bool more = dos.find_first(mask, name); more; more = dos.find_next(name)) names.push_back(name);
    return names;
  }

  fs::path root_;
};

TEST(DosNames, WildcardsFollowTheFieldRule) {
  struct Case {
    const char* mask;
    const char* name;
    bool matches;
  } cases[] = {
      {"*.APP", "JOHN1993.APP", true},
      {"*.app", "john1993.app", true},
      {"*.APP", "JOHN1993.APX", false},
      {"*.APP", "APP", false},
      {"*.*", "JOHN1993.APP", true},
      {"*.*", "NOEXT", true},
      {"*", "NOEXT", true},
      {"*", "A.B", false},
      {"*.", "NOEXT", true},
      {"*.", "A.B", false},
      {"A?.TXT", "A.TXT", true},
      {"A?.TXT", "AB.TXT", true},
      {"A?.TXT", "ABC.TXT", false},
      {"?????.*", "ABCDE.X", true},
      {"?????.*", "ABCDEF.X", false},
      {"*.AP?", "X.AP", true},
      {"*.AP?", "X.APPS", false},
      // What follows a "*" in its field is ignored.
      {"J*93.APP", "JOHN1993.APP", true},
      {"J*93.APP", "JANE.APP", true},
      {"J*93.APP", "XJOHN.APP", false},
      {"*X.A*Z", "ANY.ABC", true},
      {"JOHN1993.APP", "john1993.APP", true},
      {"JOHN.APP", "JOHN1993.APP", false},
      // Overlong mask fields are cut to their 8 and 3 characters, as find first does.
      {"ABCDEFGHIJ.APPX", "ABCDEFGH.APP", true},
      // Names that cannot be DOS names never match.
      {"*.*", "LONGNAME9.APP", false},
      {"*.*", "A.B.C", false},
      {"*.*", ".HIDDEN", false},
      {"", "A", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.mask) + " vs " + c.name);
    EXPECT_EQ(dos_name_matches(c.mask, c.name), c.matches);
  }
}

TEST(DosNames, EightThreeForm) {
  struct Case {
    const char* name;
    bool fits;
  } cases[] = {
      {"A", true},         {"FILENAME.EXT", true}, {"john1993.app", true}, {"A-B_C~1.$$$", true},
      {"FILENAME9", false}, {"NAME.TEXT", false},   {"A.B.C", false},       {".APP", false},
      {"NAME.", false},    {"", false},            {"MY FILE", false},     {"A+B", false},
      {"A\"B", false},     {"A*", false},          {"A?", false},          {"caf\xc3\xa9", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(fits_dos_name(c.name), c.fits);
  }
}

TEST_F(DosTest, ChangeDirectoryResolvesPathsWithoutCase) {
  fs::create_directories(root_ / "Apps" / "sub");
  fs::create_directories(root_ / "DATA");
  put("Apps/john1993.app", "x");
  struct Case {
    const char* from;
    const char* path;
    DosError result;
    const char* after;
  } cases[] = {
      {"", "\\APPS", DosError::ok, "APPS"},
      {"", "C:\\apps\\SUB", DosError::ok, "APPS\\SUB"},
      {"", "c:\\Apps\\sub\\", DosError::ok, "APPS\\SUB"},
      {"APPS", "SUB", DosError::ok, "APPS\\SUB"},
      {"APPS\\SUB", "..", DosError::ok, "APPS"},
      {"APPS\\SUB", "..\\..\\DATA", DosError::ok, "DATA"},
      {"APPS", ".\\sub\\.", DosError::ok, "APPS\\SUB"},
      {"APPS", "C:SUB", DosError::ok, "APPS\\SUB"},
      {"APPS", "\\", DosError::ok, ""},
      {"APPS", "C:\\", DosError::ok, ""},
      {"APPS", "A:\\", DosError::drive_not_ready, "APPS"},
      {"APPS", "a:", DosError::drive_not_ready, "APPS"},
      {"APPS", "D:\\APPS", DosError::drive_not_ready, "APPS"},
      {"APPS", "\\MISSING", DosError::path_not_found, "APPS"},
      {"APPS", "\\MISSING\\..\\DATA", DosError::path_not_found, "APPS"},
      {"APPS", "\\MISSING\\..", DosError::path_not_found, "APPS"},
      {"APPS", "JOHN1993.APP", DosError::path_not_found, "APPS"},
      {"APPS", "\\..", DosError::path_not_found, "APPS"},
      {"APPS", "", DosError::path_not_found, "APPS"},
      {"", "C:/apps/SUB", DosError::ok, "APPS\\SUB"},
      {"APPS\\SUB", "/", DosError::ok, ""},
      {"APPS", "sub/..\\SUB", DosError::ok, "APPS\\SUB"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.from) + " cd " + c.path);
    Dos dos(root_, c.from);
    EXPECT_EQ(dos.change_directory(c.path), c.result);
    EXPECT_EQ(dos.current_directory(), c.after);
    EXPECT_EQ(dos.current_drive(), 2);
  }
}

TEST_F(DosTest, OtherDrivesCannotBeSelected) {
  Dos dos(root_, "");
  dos.select_drive(0);
  EXPECT_EQ(dos.current_drive(), 2);
  dos.select_drive(2);
  EXPECT_EQ(dos.current_drive(), 2);
}

#ifndef _WIN32  // names that differ only in case: Windows' file systems hold one of them
TEST_F(DosTest, ExactNameWinsOverOtherCases) {
  put("Mixed", "exact");
  put("MIXED", "upper");
  put("only", "lower");
  Dos dos(root_, "");
  DosError err;
  EXPECT_EQ(read_all(dos, "Mixed", err), "exact");
  EXPECT_EQ(read_all(dos, "MIXED", err), "upper");
  EXPECT_EQ(read_all(dos, "ONLY", err), "lower");
  EXPECT_EQ(err, DosError::ok);
  EXPECT_EQ(*dos.host_path("ONLY"), root_ / "only");
  EXPECT_EQ(*dos.host_path("new\\name.app"), root_ / "NEW" / "NAME.APP");
  EXPECT_FALSE(dos.host_path("A:\\X").has_value());
}
#endif

// The current directory reports itself in upper case; that text must lead back to the same
// directory, not to a neighbour whose name differs only in case.
TEST_F(DosTest, ReportedCurrentDirectoryLeadsBackToItself) {
  struct Case {
    const char* current;  // host case
    const char* path;     // given to change_directory, "*" for the reported form
    const char* host;     // where relative names then resolve, host case
  } cases[] = {
      {"Apps", "*", "Apps"},
      {"APPS", "*", "APPS"},
      {"apps", "*", "apps"},
      {"Apps\\Sub", "*", "Apps/Sub"},
      {"apps\\SUB", "*", "apps/SUB"},
      {"Apps\\Sub", "..", "Apps"},
      {"Apps\\Sub", "C:\\APPS", "Apps"},
      {"Apps", "SUB", "Apps/SUB"},     // below the current directory the exact name still wins
      {"Apps", "\\APPS\\sub", "Apps/sub"},
      {"", "\\APPS", "APPS"},          // away from the current directory too
      {"Apps", "\\apps", "Apps"},      // on the current directory's path, any case means it
      {"", "\\apps", "apps"},
  };
  for (const char* dir : {"Apps/Sub", "Apps/SUB", "Apps/sub", "APPS", "apps/SUB"}) fs::create_directories(root_ / dir);
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.current) + " cd " + c.path);
    Dos dos(root_, c.current);
    const std::string path = std::string(c.path) == "*" ? "C:\\" + dos.current_directory() : c.path;
    ASSERT_EQ(dos.change_directory(path), DosError::ok);
    EXPECT_EQ(*dos.host_path("X.APP"), root_ / c.host / "X.APP");
  }
}

// A slash separates names as a backslash does, so a host path inside a DOS path never reaches a
// file outside drive C:.
TEST_F(DosTest, SlashesInPathsStayInsideDriveC) {
  const fs::path outside = testing_support::make_temp_dir(fs::temp_directory_path());
  std::ofstream(outside / "SECRET.APP") << "outside";
  fs::create_directories(root_ / "APPS");
  const std::string host = outside.string();
  const std::string paths[] = {"\\" + host, "C:\\" + host, "APPS\\" + host, "\\APPS\\..\\" + host, "C:" + host};
  Dos dos(root_, "APPS");
  for (const std::string& path : paths) {
    SCOPED_TRACE(path);
    EXPECT_NE(dos.change_directory(path), DosError::ok);
    EXPECT_EQ(dos.current_directory(), "APPS");
    DosError err;
    EXPECT_EQ(read_all(dos, path + "\\SECRET.APP", err), "");
    EXPECT_NE(err, DosError::ok);
    EXPECT_NE(dos.write_file(path + "\\NEW.APP", "x"), DosError::ok);
    const auto mapped = dos.host_path(path + "\\SECRET.APP");
    if (mapped) {
      EXPECT_EQ(fs::weakly_canonical(*mapped).string().rfind(fs::weakly_canonical(root_).string(), 0), 0u)
          << mapped->string();
    }
  }
  EXPECT_FALSE(fs::exists(outside / "NEW.APP"));
  std::error_code ec;
  fs::remove_all(outside, ec);
}

TEST_F(DosTest, OpenForReadingReportsWhatIsMissing) {
  fs::create_directories(root_ / "apps" / "DIR.APP");
  put("apps/john1993.app", "JOHN");
  struct Case {
    const char* path;
    DosError result;
  } cases[] = {
      {"C:\\APPS\\JOHN1993.APP", DosError::ok},
      {"APPS\\JOHN1993.APP", DosError::ok},
      {"\\APPS\\NONE.APP", DosError::file_not_found},
      {"\\NODIR\\JOHN1993.APP", DosError::path_not_found},
      {"\\APPS\\JOHN1993.APP\\X", DosError::path_not_found},
      {"\\APPS\\DIR.APP", DosError::access_denied},
      {"A:\\JOHN1993.APP", DosError::drive_not_ready},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    Dos dos(root_, "");
    DosError err;
    const std::string text = read_all(dos, c.path, err);
    EXPECT_EQ(err, c.result);
    EXPECT_EQ(text, c.result == DosError::ok ? "JOHN" : "");
  }
}

#ifndef _WIN32  // a named pipe (mkfifo)
TEST_F(DosTest, FindListsOrdinaryEightThreeFilesInNameOrder) {
  for (const char* name : {"b.app", "A.APP", "c.txt", "NOEXT", ".hidden.app", "LONGNAME9.APP", "two.dots.app",
                           "MY FILE.APP", "sub/INSIDE.APP"})
    put(name, "x");
  fs::create_directories(root_ / "DIR.APP");
  fs::create_symlink(root_ / "A.APP", root_ / "link.app");
  fs::create_symlink(root_ / "DIR.APP", root_ / "DLINK.APP");
  fs::create_symlink(root_ / "gone", root_ / "DEAD.APP");
  ASSERT_EQ(mkfifo((root_ / "PIPE.APP").c_str(), 0600), 0);

  Dos dos(root_, "");
  EXPECT_EQ(find_all(dos, "*.APP"), (std::vector<std::string>{"A.APP", "B.APP", "LINK.APP"}));
  EXPECT_EQ(find_all(dos, "*.app"), (std::vector<std::string>{"A.APP", "B.APP", "LINK.APP"}));
  EXPECT_EQ(find_all(dos, "*.*"), (std::vector<std::string>{"A.APP", "B.APP", "C.TXT", "LINK.APP", "NOEXT"}));
  EXPECT_EQ(find_all(dos, "*"), (std::vector<std::string>{"NOEXT"}));
  EXPECT_EQ(find_all(dos, "?.*"), (std::vector<std::string>{"A.APP", "B.APP", "C.TXT"}));
  EXPECT_EQ(find_all(dos, "\\SUB\\*.*"), (std::vector<std::string>{"INSIDE.APP"}));
  EXPECT_TRUE(find_all(dos, "*.XYZ").empty());
  EXPECT_TRUE(find_all(dos, "\\NODIR\\*.*").empty());
  EXPECT_TRUE(find_all(dos, "A:*.*").empty());

  // The search is over the current directory, and a new search starts afresh.
  ASSERT_EQ(dos.change_directory("SUB"), DosError::ok);
  std::string name;
  ASSERT_TRUE(dos.find_first("*.*", name));
  EXPECT_EQ(name, "INSIDE.APP");
  EXPECT_FALSE(dos.find_next(name));
  EXPECT_FALSE(dos.find_next(name));
}
#endif

#ifndef _WIN32  // POSIX's off_t and time_t
// A file past 4 GB (an SD card holds them) is listed and replaced like any other; a 32-bit build
// needs 64-bit file offsets for that, and 64-bit time to last past 2038.
TEST_F(DosTest, FilesPastFourGigabytesAreListedAndReplaced) {
  static_assert(sizeof(off_t) == 8, "build with _FILE_OFFSET_BITS=64");
#if !defined(__GLIBC__) || __GLIBC__ > 2 || (__GLIBC__ == 2 && __GLIBC_MINOR__ >= 34)
  static_assert(sizeof(time_t) == 8, "build with _TIME_BITS=64");  // glibc has it from 2.34
#endif
  put("BIG.APP", "");
  put("SMALL.APP", "x");
  if (::truncate((root_ / "BIG.APP").c_str(), off_t{5} << 30) != 0)
    GTEST_SKIP() << "no sparse 5 GB file here: " << std::strerror(errno);
  Dos dos(root_, "");
  EXPECT_EQ(find_all(dos, "*.APP"), (std::vector<std::string>{"BIG.APP", "SMALL.APP"}));
  EXPECT_EQ(dos.write_file("BIG.APP", "now small"), DosError::ok);
  EXPECT_EQ(get("BIG.APP"), "now small");
}
#endif

#ifndef _WIN32  // names that differ only in case: Windows' file systems hold one of them
// Names that differ only in case are both listed, in the host's spelling, and each leads to its
// own file; other names stay upper case.
TEST_F(DosTest, CaseTwinsAreBothListedAndEachLoadsItsOwnFile) {
  put("same.app", "1");
  put("SAME.APP", "2");
  put("Other.app", "3");
  Dos dos(root_, "");
  const std::vector<std::string> names = find_all(dos, "*.APP");
  EXPECT_EQ(names, (std::vector<std::string>{"OTHER.APP", "SAME.APP", "same.app"}));
  DosError err;
  EXPECT_EQ(read_all(dos, "SAME.APP", err), "2");
  EXPECT_EQ(read_all(dos, "same.app", err), "1");
  EXPECT_EQ(read_all(dos, "OTHER.APP", err), "3");
}
#endif

TEST_F(DosTest, WriteCreatesUpperCaseOrReplacesTheMatchingFile) {
  fs::create_directories(root_ / "apps");
  put("apps/john1993.app", "old");
  Dos dos(root_, "APPS");
  EXPECT_EQ(dos.write_file("JOHN1993.APP", "new contents"), DosError::ok);
  EXPECT_EQ(dos.write_file("jane.app", "jane"), DosError::ok);
  EXPECT_EQ(dos.write_file("C:\\top.app", "top"), DosError::ok);
  EXPECT_EQ(entries("apps"), (std::vector<std::string>{"JANE.APP", "john1993.app"}));
  EXPECT_EQ(get("apps/john1993.app"), "new contents");
  EXPECT_EQ(get("apps/JANE.APP"), "jane");
  EXPECT_EQ(get("TOP.APP"), "top");
  EXPECT_EQ(dos.write_file("jane.app", ""), DosError::ok);
  EXPECT_EQ(get("apps/JANE.APP"), "");
}

#ifndef _WIN32  // POSIX modes and links; the rewrite in place is POSIX's
TEST_F(DosTest, WriteKeepsModeAndWritesThroughLinks) {
  put("real/OLD.APP", "old");
  fs::permissions(root_ / "real" / "OLD.APP", fs::perms(0640));
  fs::create_symlink(root_ / "real" / "OLD.APP", root_ / "LINK.APP");
  Dos dos(root_, "");
  EXPECT_EQ(dos.write_file("LINK.APP", "via link"), DosError::ok);
  EXPECT_TRUE(fs::is_symlink(root_ / "LINK.APP"));
  EXPECT_EQ(get("real/OLD.APP"), "via link");
  EXPECT_EQ(fs::status(root_ / "real" / "OLD.APP").permissions(), fs::perms(0640));
}
#endif

TEST_F(DosTest, WriteRefusesWhatIsNoFile) {
  fs::create_directories(root_ / "DIR.APP");
  Dos dos(root_, "");
  EXPECT_EQ(dos.write_file("DIR.APP", "x"), DosError::access_denied);
  EXPECT_EQ(dos.write_file("\\NODIR\\X.APP", "x"), DosError::path_not_found);
  EXPECT_EQ(dos.write_file("A:\\X.APP", "x"), DosError::drive_not_ready);
  EXPECT_EQ(dos.write_file("\\", "x"), DosError::access_denied);
  EXPECT_EQ(entries(), (std::vector<std::string>{"DIR.APP"}));
}

#ifndef _WIN32  // a file-size limit (RLIMIT_FSIZE)
// A file-size limit fails the write part-way (EFBIG once SIGXFSZ is ignored, which write_file
// does itself); this works as root too, since root is not exempt from RLIMIT_FSIZE.
TEST_F(DosTest, FailedWriteLeavesTheOldFileWhole) {
  const std::string old_bytes = "the old application, forty bytes long...";
  put("OLD.APP", old_bytes);
  Dos dos(root_, "");
  rlimit saved{};
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
  rlimit tiny = saved;
  tiny.rlim_cur = 16;
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &tiny), 0);
  const DosError replace = dos.write_file("old.app", std::string(4096, 'n'));
  const DosError create = dos.write_file("NEW.APP", std::string(4096, 'n'));
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &saved), 0);

  EXPECT_EQ(replace, DosError::disk_full);
  EXPECT_EQ(create, DosError::disk_full);
  EXPECT_EQ(get("OLD.APP"), old_bytes);
  EXPECT_EQ(entries(), (std::vector<std::string>{"OLD.APP"}));  // no temporary file left behind
}
#endif

#ifndef _WIN32  // the lock a save holds (flock)
// A save killed before its rename leaves its temporary file; the next save there removes it, but
// not the one of a save still under way (it holds the file's lock).
TEST_F(DosTest, AbandonedTemporaryFilesGoAtTheNextSave) {
  put(".nodeapp-save-4242-0", "abandoned");
  put(".nodeapp-save-4242-1", "under way");
  put(".nodeapp-other", "not ours");
  const int busy = ::open((root_ / ".nodeapp-save-4242-1").c_str(), O_RDONLY);
  ASSERT_GE(busy, 0);
  ASSERT_EQ(::flock(busy, LOCK_EX), 0);
  Dos dos(root_, "");
  EXPECT_EQ(dos.write_file("NEW.APP", "new"), DosError::ok);
  ::close(busy);
  EXPECT_EQ(entries(), (std::vector<std::string>{".nodeapp-other", ".nodeapp-save-4242-1", "NEW.APP"}));
  EXPECT_EQ(dos.write_file("NEW.APP", "again"), DosError::ok);
  EXPECT_EQ(entries(), (std::vector<std::string>{".nodeapp-other", "NEW.APP"}));
}
#else
// The same on Windows, where a save under way has its temporary file open without sharing.
TEST_F(DosTest, AbandonedTemporaryFilesGoAtTheNextSave) {
  put(".nodeapp-save-4242-0", "abandoned");
  put(".nodeapp-save-4242-1", "under way");
  put(".nodeapp-other", "not ours");
  const HANDLE busy = CreateFileW((root_ / ".nodeapp-save-4242-1").c_str(), GENERIC_READ, 0, nullptr,
                                  OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(busy, INVALID_HANDLE_VALUE);
  Dos dos(root_, "");
  EXPECT_EQ(dos.write_file("NEW.APP", "new"), DosError::ok);
  CloseHandle(busy);
  EXPECT_EQ(entries(), (std::vector<std::string>{".nodeapp-other", ".nodeapp-save-4242-1", "NEW.APP"}));
  EXPECT_EQ(dos.write_file("NEW.APP", "again"), DosError::ok);
  EXPECT_EQ(entries(), (std::vector<std::string>{".nodeapp-other", "NEW.APP"}));
}

// A read-only file, and one another program holds open without sharing, stay as they are and
// give the message a read-only file gives on Linux.
TEST_F(DosTest, ReadOnlyAndHeldFilesAreKept) {
  put("RO.APP", "read-only");
  put("HELD.APP", "held");
  ASSERT_TRUE(SetFileAttributesW((root_ / "RO.APP").c_str(), FILE_ATTRIBUTE_READONLY));
  const HANDLE held = CreateFileW((root_ / "HELD.APP").c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING,
                                  FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(held, INVALID_HANDLE_VALUE);
  Dos dos(root_, "");
  EXPECT_EQ(dos.write_file("RO.APP", "new"), DosError::access_denied);
  EXPECT_EQ(dos.write_file("HELD.APP", "new"), DosError::access_denied);
  DosReader reader;
  EXPECT_EQ(dos.open_for_reading("HELD.APP", reader), DosError::access_denied);
  CloseHandle(held);
  SetFileAttributesW((root_ / "RO.APP").c_str(), FILE_ATTRIBUTE_NORMAL);
  EXPECT_EQ(get("RO.APP"), "read-only");
  EXPECT_EQ(get("HELD.APP"), "held");
  EXPECT_EQ(entries(), (std::vector<std::string>{"HELD.APP", "RO.APP"}));
}
#endif

#ifndef _WIN32  // the lock a save holds (flock)
// The temporary file is locked from the moment it is made until it has been renamed, so the
// clean-up of another save in the same folder (another program, or this one) leaves it alone.
TEST_F(DosTest, TemporaryFileIsLockedUntilRenamed) {
  put("OLD.APP", "old");
  Dos dos(root_, "");
  std::vector<SaveStep> locked_at;
  std::vector<SaveStep> seen;
  dos.set_save_fault_hook([&](SaveStep step) {
    if (step == SaveStep::create || step == SaveStep::lock || step == SaveStep::sync_directory) return 0;
    seen.push_back(step);
    for (const auto& e : fs::directory_iterator(root_)) {
      if (!e.path().filename().string().starts_with(".nodeapp-save-")) continue;
      const int fd = ::open(e.path().c_str(), O_RDONLY);
      if (fd < 0) continue;
      if (::flock(fd, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK) locked_at.push_back(step);
      ::close(fd);
    }
    if (step == SaveStep::rename) {
      // A save of another file in the same folder, just before the rename.
      Dos other(root_, "");
      EXPECT_EQ(other.write_file("OTHER.APP", "other"), DosError::ok);
    }
    return 0;
  });
  EXPECT_EQ(dos.write_file("OLD.APP", "new"), DosError::ok);
  const std::vector<SaveStep> all{SaveStep::write, SaveStep::fsync, SaveStep::close, SaveStep::rename};
  EXPECT_EQ(seen, all);
  EXPECT_EQ(locked_at, all);
  EXPECT_EQ(get("OLD.APP"), "new");
  EXPECT_EQ(entries(), (std::vector<std::string>{"OLD.APP", "OTHER.APP"}));
}
#endif

// Each step of a save made to fail in turn: the condition reported, the old file whole and
// nothing left behind. A directory that cannot be synced after the rename fails nothing.
TEST_F(DosTest, EachStepOfASaveFailingInTurn) {
  struct Case {
    SaveStep step;
    int err;
    DosError reported;
  } cases[] = {
      {SaveStep::create, ENOSPC, DosError::disk_full},
      {SaveStep::create, EMFILE, DosError::too_many_files},
      {SaveStep::lock, ENOLCK, DosError::ok},  // a file system without locks saves all the same
      {SaveStep::write, ENOSPC, DosError::disk_full},
      {SaveStep::write, EIO, DosError::drive_not_ready},
      {SaveStep::fsync, EIO, DosError::drive_not_ready},
#ifdef EDQUOT
      {SaveStep::close, EDQUOT, DosError::disk_full},
#endif
      {SaveStep::rename, EBUSY, DosError::permission_denied},
      {SaveStep::sync_directory, EIO, DosError::ok},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.step));
    put("OLD.APP", "old");
    Dos dos(root_, "");
    dos.set_save_fault_hook([&](SaveStep s) { return s == c.step ? c.err : 0; });
    EXPECT_EQ(dos.write_file("OLD.APP", "new"), c.reported);
    EXPECT_EQ(get("OLD.APP"), c.reported == DosError::ok ? "new" : "old");
    EXPECT_EQ(entries(), (std::vector<std::string>{"OLD.APP"}));
  }
}

#ifndef _WIN32  // POSIX modes and links; the rewrite in place is POSIX's
// The same for the rewrite in place, taken when the directory refuses the temporary file. The
// old bytes are gone once the write has run: the price of a directory that takes no new name.
TEST_F(DosTest, EachStepOfAnInPlaceRewriteFailingInTurn) {
  struct Case {
    SaveStep step;
    int err;
    DosError reported;
    const char* left;
  } cases[] = {
      {SaveStep::create, EACCES, DosError::access_denied, "the old contents"},
      {SaveStep::write, ENOSPC, DosError::disk_full, "the old contents"},
      {SaveStep::fsync, EIO, DosError::drive_not_ready, "new"},
#ifdef EDQUOT
      {SaveStep::close, EDQUOT, DosError::disk_full, "new"},
#endif
      {SaveStep::rename, EBUSY, DosError::ok, "new"},  // no rename in place
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.step));
    put("OLD.APP", "the old contents");
    Dos dos(root_, "");
    int creates = 0;
    dos.set_save_fault_hook([&](SaveStep s) {
      if (s == SaveStep::create && creates++ == 0) return EACCES;  // the temporary file
      return s == c.step ? c.err : 0;
    });
    EXPECT_EQ(dos.write_file("OLD.APP", "new"), c.reported);
    EXPECT_EQ(creates, 2);
    EXPECT_EQ(get("OLD.APP"), c.left);
    EXPECT_EQ(entries(), (std::vector<std::string>{"OLD.APP"}));
  }
}
#endif

#ifndef _WIN32  // a tmpfs of its own (mount)
// A file system with no inode left fails a create with ENOSPC; DOS calls that a directory with
// no room for another file. Needs a small file system of its own (mounting needs root).
TEST_F(DosTest, NoInodeLeftIsTooManyFiles) {
  const fs::path mnt = root_ / "mnt";
  fs::create_directories(mnt);
  if (::mount("tmpfs", mnt.c_str(), "tmpfs", 0, "size=1m,nr_inodes=8") != 0)
    GTEST_SKIP() << "cannot mount a small file system here";
  int made = 0;
  for (; made < 100; ++made) {
    fs::path name = mnt / "F";
    name += std::to_string(made);  // not "F" + string, on which GCC 12 at -O3 warns falsely
    std::ofstream f(name);
    if (!f) break;
  }
  Dos dos(root_, "MNT");
  const DosError err = dos.write_file("NEW.APP", "x");
  ::umount(mnt.c_str());
  EXPECT_LT(made, 100);
  EXPECT_EQ(err, DosError::too_many_files);
}
#endif

// DOS names hold no control byte; on the host a NUL would cut the name short, so that "..",
// NUL, "X" would name the parent.
TEST_F(DosTest, ControlBytesInPathsNameNothing) {
  put("SUB/IN.APP", "in");
  put("TOP.APP", "top");
  Dos dos(root_, "SUB");
  const std::string parent_nul("..\0X", 4);
  const std::string top_nul("\\TOP.APP\0", 9);
  EXPECT_EQ(dos.change_directory(parent_nul), DosError::path_not_found);
  EXPECT_EQ(dos.change_directory("..\x01"), DosError::path_not_found);
  EXPECT_EQ(dos.current_directory(), "SUB");
  std::string name;
  EXPECT_FALSE(dos.find_first(std::string("..\0\\*.*", 7), name));
  EXPECT_FALSE(dos.find_first(std::string("*.*\0", 4), name));
  DosError err;
  EXPECT_EQ(read_all(dos, top_nul, err), "");
  EXPECT_EQ(err, DosError::bad_file_name);
  EXPECT_EQ(dos.write_file(top_nul, "changed"), DosError::bad_file_name);
  EXPECT_EQ(dos.write_file("NEW\tAPP", "x"), DosError::bad_file_name);
  EXPECT_FALSE(dos.host_path(parent_nul));
  EXPECT_EQ(get("TOP.APP"), "top");
  EXPECT_EQ(entries("SUB"), std::vector<std::string>{"IN.APP"});
}

#ifndef _WIN32  // permission bits
// Runs `fn` where permission bits hold (see as_unprivileged). Returns the DosError, or nullopt
// when root could not give up its rights.
std::optional<DosError> without_root(const std::function<DosError()>& fn) {
  const std::optional<int> code = testing_support::as_unprivileged([&] { return static_cast<int>(fn()); });
  if (!code) return std::nullopt;
  return static_cast<DosError>(*code);
}

TEST_F(DosTest, ReadOnlyDirectoryRewritesInPlaceAndReadOnlyFileIsKept) {
  put("ro/OLD.APP", "the old contents, longer than the new");
  put("rw/LOCKED.APP", "locked");
  // The child of without_root must be able to reach the folders.
  fs::permissions(root_, fs::perms(0755));
  fs::permissions(root_ / "ro", fs::perms(0555));
  fs::permissions(root_ / "rw", fs::perms(0777));
  fs::permissions(root_ / "ro" / "OLD.APP", fs::perms(0666));
  fs::permissions(root_ / "rw" / "LOCKED.APP", fs::perms(0444));
  Dos dos(root_, "");

  const auto replace = without_root([&] { return dos.write_file("\\RO\\OLD.APP", "new"); });
  const auto create = without_root([&] { return dos.write_file("\\RO\\NEW.APP", "new"); });
  const auto locked = without_root([&] { return dos.write_file("\\RW\\LOCKED.APP", "new"); });
  if (!replace || !create || !locked) GTEST_SKIP() << "running as root and cannot switch to an unprivileged user";

  // The directory takes no new name, but the old file can be written: it is rewritten in place.
  EXPECT_EQ(*replace, DosError::ok);
  EXPECT_EQ(*create, DosError::access_denied);
  EXPECT_EQ(*locked, DosError::access_denied);
  EXPECT_EQ(get("ro/OLD.APP"), "new");
  EXPECT_EQ(get("rw/LOCKED.APP"), "locked");
  EXPECT_EQ(entries("ro"), (std::vector<std::string>{"OLD.APP"}));
  EXPECT_EQ(entries("rw"), (std::vector<std::string>{"LOCKED.APP"}));
}

// A read-only file of the user who saves stays as it is: the folder would let the new file be
// renamed over it, but the user has made it read-only. Made and saved by user 65534 as root.
TEST_F(DosTest, ReadOnlyFileOfTheSaverIsKept) {
  fs::permissions(root_, fs::perms(0777));
  Dos dos(root_, "");
  const auto kept = without_root([&] {
    std::ofstream(root_ / "MINE.APP", std::ios::binary) << "mine";
    ::chmod((root_ / "MINE.APP").c_str(), 0444);
    return dos.write_file("MINE.APP", "new");
  });
  if (!kept) GTEST_SKIP() << "running as root and cannot switch to an unprivileged user";
  EXPECT_EQ(*kept, DosError::access_denied);
  EXPECT_EQ(get("MINE.APP"), "mine");
  struct stat st {};
  ASSERT_EQ(::stat((root_ / "MINE.APP").c_str(), &st), 0);
  EXPECT_EQ(st.st_uid, geteuid() == 0 ? 65534u : geteuid());  // the saver's own file
  EXPECT_EQ(st.st_mode & 0777, 0444u);
  EXPECT_EQ(entries(), (std::vector<std::string>{"MINE.APP"}));
}
#endif

// The save-fault tables check what ENOSPC, EDQUOT, EMFILE, EACCES, EBUSY and EIO become. The
// errno values no save fault there reaches: each reports as its kind there does, and a missing
// file or folder, which only reading and changing directory meet, as what it is.
TEST(DosErrors, ErrnoMapping) {
  const struct {
    int err;
    int like;
  } kin[] = {
      {EFBIG, ENOSPC}, {EPERM, EACCES}, {EROFS, EACCES}, {EISDIR, EACCES},
      {ENFILE, EMFILE}, {ETXTBSY, EBUSY},
  };
  for (const auto& c : kin) {
    SCOPED_TRACE(c.err);
    EXPECT_EQ(dos_error_from_errno(c.err), dos_error_from_errno(c.like));
  }
  EXPECT_EQ(dos_error_from_errno(ENOENT), DosError::file_not_found);
  EXPECT_EQ(dos_error_from_errno(ENOTDIR), DosError::path_not_found);
  EXPECT_EQ(dos_error_from_errno(ENAMETOOLONG), DosError::bad_file_name);
  EXPECT_EQ(dos_error_from_errno(EXDEV), DosError::other);
}

class DosForHost : public DosTest {
 protected:
  void SetUp() override {
    DosTest::SetUp();
    saved_cwd_ = fs::current_path();
  }
  void TearDown() override {
    fs::current_path(saved_cwd_);
    DosTest::TearDown();
  }
  fs::path saved_cwd_;
};

TEST_F(DosForHost, CurrentDirectoryIsTheWorkingDirectoryInDosForm) {
  // Longer than the 63 characters a DOS directory could hold, in mixed case, with a blank.
  const fs::path deep = fs::canonical(root_) / "Home" / "alice" / "My Applications For The Network" / "apps-2024";
  fs::create_directories(deep);
  put(deep.lexically_relative(fs::canonical(root_)) / "Form.app", "found");
  fs::current_path(deep);

  Dos dos = Dos::for_host();
  std::string expected;
  for (const auto& part : deep.relative_path()) {
    if (!expected.empty()) expected += '\\';
    for (char ch : part.string()) expected += static_cast<char>(ch >= 'a' && ch <= 'z' ? ch - 32 : ch);
  }
  EXPECT_EQ(dos.current_directory(), expected);
  EXPECT_GT(expected.size(), 63u);
#ifdef _WIN32
  // The drive is the process's own, whichever it is; C: is C:.
  const std::string drive = deep.root_name().string();
  ASSERT_EQ(drive.size(), 2u);
  EXPECT_EQ(dos.current_drive(), (drive[0] & ~0x20) - 'A');
  EXPECT_EQ(dos.drive_c(), fs::path("C:\\"));
#else
  const std::string drive = "C:";
  EXPECT_EQ(dos.current_drive(), 2);
  EXPECT_EQ(dos.drive_c(), fs::path("/"));
#endif

  // The upper-case path leads back to the real directory, and relative names resolve against it.
  DosError err;
  EXPECT_EQ(read_all(dos, "FORM.APP", err), "found");
  EXPECT_EQ(read_all(dos, drive + "\\" + expected + "\\FORM.APP", err), "found");
  ASSERT_EQ(dos.change_directory("\\"), DosError::ok);
  EXPECT_EQ(dos.current_directory(), "");
  EXPECT_EQ(fs::current_path(), deep);  // the process itself never moves
  ASSERT_EQ(dos.change_directory(drive + "\\" + expected), DosError::ok);
  EXPECT_EQ(dos.current_directory(), expected);
}

#ifdef _WIN32
// The host's drives are the drives: each keeps its own current directory, and one the host does
// not have cannot be selected.
TEST_F(DosForHost, EachDriveKeepsItsOwnCurrentDirectory) {
  fs::current_path(fs::canonical(root_));
  Dos dos = Dos::for_host();
  const int home = dos.current_drive();
  const std::string here = dos.current_directory();
  ASSERT_FALSE(here.empty());
  const DWORD present = GetLogicalDrives();
  int other = -1;
  int absent = -1;
  for (int d = 0; d < 26; ++d) {
    if (d != home && (present & (1u << d)) && other < 0 && fs::is_directory(std::string(1, 'A' + d) + ":\\")) other = d;
    if (!(present & (1u << d)) && absent < 0) absent = d;
  }
  if (other < 0) GTEST_SKIP() << "no second drive here";
  const std::string letter(1, static_cast<char>('A' + other));
  fs::create_directories(letter + ":\\nodeapp-drive-test");

  dos.select_drive(other);
  EXPECT_EQ(dos.current_drive(), other);
  EXPECT_EQ(dos.current_directory(), "");
  EXPECT_EQ(dos.change_directory("NODEAPP-DRIVE-TEST"), DosError::ok);
  EXPECT_EQ(dos.current_directory(), "NODEAPP-DRIVE-TEST");
  dos.select_drive(home);
  EXPECT_EQ(dos.current_directory(), here);
  // A path on the other drive goes from that drive's own current directory.
  EXPECT_EQ(dos.write_file(letter + ":SAVED.APP", "there"), DosError::ok);
  EXPECT_EQ(testing_support::read_host_file(fs::path(letter + ":\\nodeapp-drive-test\\SAVED.APP")), "there");
  dos.select_drive(other);
  EXPECT_EQ(dos.current_directory(), "NODEAPP-DRIVE-TEST");
  if (absent >= 0) {
    dos.select_drive(absent);
    EXPECT_EQ(dos.current_drive(), other);
    EXPECT_EQ(dos.write_file(std::string(1, static_cast<char>('A' + absent)) + ":\\X.APP", "x"),
              DosError::drive_not_ready);
  }
  std::error_code ec;
  fs::remove_all(letter + ":\\nodeapp-drive-test", ec);
}
#endif

#ifndef _WIN32  // a name holding a backslash
// The current directory is the host directory itself: one named "a\\b" is not the "a/b" its DOS
// spelling would lead to.
TEST_F(DosForHost, CurrentDirectoryIsHeldNotReadBackFromItsDosSpelling) {
  const fs::path base = fs::canonical(root_);
  fs::create_directories(base / "a\\b");
  fs::create_directories(base / "a" / "b");
  fs::current_path(base / "a\\b");
  Dos dos = Dos::for_host();
  EXPECT_EQ(dos.write_file("SAVED.APP", "here"), DosError::ok);
  EXPECT_TRUE(fs::exists(base / "a\\b" / "SAVED.APP"));
  EXPECT_FALSE(fs::exists(base / "a" / "b" / "SAVED.APP"));

  // Its DOS spelling, as the picker lists and the directory test changes to it, leads back to it.
  put((base / "a" / "b" / "OTHER.APP").lexically_relative(fs::canonical(root_)), "other");
  const std::string spelled = "C:\\" + dos.current_directory();
  std::string name;
  ASSERT_TRUE(dos.find_first(spelled + "\\*.APP", name));
  EXPECT_EQ(name, "SAVED.APP");
  EXPECT_FALSE(dos.find_next(name));
  ASSERT_EQ(dos.change_directory(spelled), DosError::ok);
  EXPECT_EQ(dos.write_file("AGAIN.APP", "here"), DosError::ok);
  EXPECT_TRUE(fs::exists(base / "a\\b" / "AGAIN.APP"));
}
#endif

}  // namespace
}  // namespace nodeapp
