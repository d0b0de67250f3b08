// The DOS stand-in: whatever paths a program passes, nothing outside drive C: is named, listed,
// read or written, and the current directory changes only through the calls that change it.
#include <cstdint>
#include <filesystem>
#include <string>

#include "findfilex/findfilex.h"
#include "fuzz/fuzz_check.h"
#include "platform/dos.h"
#include "support/host_files.h"
#include "support/scratch_dir.h"

namespace {

namespace fs = std::filesystem;
using namespace nodeapp;

constexpr const char* kSecret = "outside drive C:";

void put(const fs::path& p, const std::string& bytes) {
  fs::create_directories(p.parent_path());
  testing_support::write_host_file(p, bytes);
}

// Drive C: with twins that differ only in case, a folder whose name holds a backslash beside the
// path that spelling leads to, and files; beside it, a folder the program must never reach.
void build_tree(const fs::path& top) {
  std::error_code ec;
  fs::remove_all(top, ec);
  const fs::path c = top / "c";
  put(c / "A.APP", "A");
  put(c / "a.app", "a");
  put(c / "dir1" / "IN.APP", "in dir1");
  put(c / "DIR1" / "IN.APP", "in DIR1");
  put(c / "x\\y" / "Z.APP", "in x\\y");
  put(c / "x" / "y" / "Z.APP", "in x/y");
  put(c / "deep" / "er" / "est" / "F.TXT", "deep");
  put(top / "outside" / "SECRET.APP", kSecret);
  put(top / "OUTSIDE.APP", kSecret);
}

// A host path with a NUL in it is cut short there by every system call, so it is never inside.
bool inside(const fs::path& root, const fs::path& p) {
  if (p.native().find('\0') != std::string::npos) return false;
  const fs::path r = fs::weakly_canonical(root);
  const fs::path q = fs::weakly_canonical(p);
  auto ri = r.begin();
  auto qi = q.begin();
  for (; ri != r.end(); ++ri, ++qi)
    if (qi == q.end() || *ri != *qi) return false;
  return true;
}

bool outside_untouched(const fs::path& top) {
  std::size_t n = 0;
  for (const auto& e : fs::directory_iterator(top)) {
    (void)e;
    ++n;
  }
  std::size_t m = 0;
  for (const auto& e : fs::directory_iterator(top / "outside")) {
    (void)e;
    ++m;
  }
  return n == 3 && m == 1 && testing_support::read_host_file(top / "outside" / "SECRET.APP") == kSecret;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static testing_support::ScratchDir scratch;
  const fs::path& top = scratch.path();
  build_tree(top);
  const fs::path c = top / "c";
  Dos dos(c, "");

  std::size_t at = 0;
  for (int op = 0; op < 32 && at < size; ++op) {
    const std::uint8_t code = data[at++];
    // The text of the call: up to the next byte 0xFF, NULs and all.
    std::string text;
    while (at < size && data[at] != 0xFF) text += static_cast<char>(data[at++]);
    ++at;

    const Dos::Place before = dos.place();
    bool may_move = false;
    switch (code % 8) {
      case 0:
        may_move = true;
        dos.change_directory(text);
        break;
      case 1: {
        // A name found is in the folder the mask names: its directory part, or the current one.
        const std::size_t sep = text.find_last_of("\\/");
        std::string folder = sep != std::string::npos ? text.substr(0, sep + 1) : "";
        if (folder.empty() && text.size() >= 2 && text[1] == ':') folder = text.substr(0, 2);
        std::string name;
        for (bool more = dos.find_first(text, name); more; more = dos.find_next(name)) {
          FUZZ_CHECK(name.find_first_of("\\/") == std::string::npos);
          const auto p = dos.host_path(folder + name);
          FUZZ_CHECK(p && inside(c, *p) && fs::exists(*p));
        }
        break;
      }
      case 2: {
        DosReader reader;
        if (dos.open_for_reading(text, reader) == DosError::ok) {
          std::string got;
          for (int ch; (ch = reader.get()) >= 0 && got.size() < 64;) got += static_cast<char>(ch);
          FUZZ_CHECK(got != kSecret);
        }
        break;
      }
      case 3:
        dos.write_file(text, "written");
        break;
      case 4:
        if (const auto p = dos.host_path(text)) FUZZ_CHECK(inside(c, *p));
        break;
      case 5: {
        std::string path = text;
        directory_exists(dos, path);
        break;
      }
      case 6:
        may_move = true;
        change_drive_and_directory(dos, text);
        break;
      default:
        may_move = true;
        dos.select_drive(text.empty() ? 2 : static_cast<unsigned char>(text[0]) % 4);
        break;
    }
    if (!may_move) {
      const Dos::Place after = dos.place();
      FUZZ_CHECK(after.drive == before.drive && after.names == before.names);
    }
    // The current directory is a place inside drive C:.
    if (const auto here = dos.host_path("C:.")) FUZZ_CHECK(inside(c, *here));
    FUZZ_CHECK(outside_untouched(top));
  }
  return 0;
}
