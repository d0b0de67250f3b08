// The application file: the reader keeps its limits on any file; whatever it loads, saved (as
// the form trims it) and loaded again gives the same values, and a second save the same bytes;
// any values the form can hold go through writer and reader unchanged.
#include <cstdint>
#include <filesystem>
#include <string>

#include "appfile/application_file.h"
#include "appfile/appfile_support.h"
#include "form/field_table.h"
#include "fuzz/fuzz_check.h"
#include "platform/dos.h"
#include "screen/failure.h"
#include "support/host_files.h"
#include "support/scratch_dir.h"

namespace {

using namespace nodeapp;

bool load(Dos& dos, FieldTable& f, const char* name) {
  try {
    read_application_file(dos, f, name);
    return true;
  } catch (const Failure&) {
    return false;
  }
}

// Saved, loaded again and saved again: the same values and the same bytes.
void check_round_trip(Dos& dos, const std::filesystem::path& root, const FieldTable& shown) {
  write_application_file(dos, shown, "SAVED.APP");
  const std::string first = testing_support::read_host_file(root / "SAVED.APP");
  FieldTable again = create_field_table();
  init_field_table(again);
  FUZZ_CHECK(load(dos, again, "SAVED.APP"));
  testing_support::trim_values(again);
  FUZZ_CHECK(again.value == shown.value);
  write_application_file(dos, again, "SAVED.APP");
  FUZZ_CHECK(testing_support::read_host_file(root / "SAVED.APP") == first);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static testing_support::ScratchDir scratch;
  const std::filesystem::path& root = scratch.path();
  Dos dos(root, "");
  const std::string input(reinterpret_cast<const char*>(data), size);

  // The input as a file.
  {
    testing_support::write_host_file(root / "INPUT.APP", input);
    FieldTable loaded = create_field_table();
    init_field_table(loaded);
    if (load(dos, loaded, "INPUT.APP")) {
      for (int k = 1; k <= kFieldCount; ++k) {
        const std::string& v = loaded.value[static_cast<std::size_t>(k)];
        FUZZ_CHECK(v.size() <= kMaxValueBytes);
        FUZZ_CHECK(v.find('\0') == std::string::npos && v.find('\x1a') == std::string::npos);
      }
      testing_support::trim_values(loaded);
      check_round_trip(dos, root, loaded);
    }
  }

  // The input as 20 values, split at byte 0xFE and cut to what a load can give: at most kMaxValueBytes
  // bytes, no NUL, no Ctrl Z, no CR but one right after a LF.
  {
    FieldTable values = create_field_table();
    init_field_table(values);
    std::size_t start = 0;
    for (int k = 1; k <= kFieldCount; ++k) {
      const std::size_t end = std::min(input.find('\xfe', start), input.size());
      std::string v;
      for (std::size_t i = start; i < end && v.size() < kMaxValueBytes; ++i) {
        const char ch = input[i];
        if (ch == '\0' || ch == '\x1a') continue;
        if (ch == '\r' && (v.empty() || v.back() != '\n')) continue;
        v += ch;
      }
      values.value[static_cast<std::size_t>(k)] = v;
      start = std::min(end + 1, input.size());
    }
    testing_support::trim_values(values);
    check_round_trip(dos, root, values);
  }
  return 0;
}
