#include "findfilex/pick_file.h"

#include <algorithm>
#include <array>
#include <cstdint>

#include "findfilex/findfilex.h"
#include "findfilex/mixed.h"
#include "findfilex/screen_module.h"
#include "platform/cp437.h"
#include "platform/dos.h"
#include "platform/keys.h"
#include "platform/text.h"
#include "screen/message_dialogue.h"
#include "screen/screen.h"
#include "screen/window_stack.h"

namespace nodeapp {
namespace {

constexpr int kMaxEntries = 60;
constexpr int kColumns = 4;
constexpr int kNameWidth = 12;
constexpr int kMessageTop = 9;
// The grid's colours: black on cyan, the chosen name yellow on black; on a monochrome display
// black on white, the chosen name bright white on black.
constexpr std::uint8_t kGridColour = 0x30;
constexpr std::uint8_t kChosenColour = 0x0E;
constexpr std::uint8_t kGridMono = 0x70;
constexpr std::uint8_t kChosenMono = 0x0F;

using Entries = std::array<PickerEntry, kMaxEntries + 1>;  // entries 1 to 60

std::string padded(std::string name) {
  name.resize(std::max<std::size_t>(name.size(), kNameWidth), ' ');
  return name;
}

// The argument split into a directory part (the current one when it names none) and a mask.
struct MaskParts {
  std::string directory;
  std::string file_mask;
};
MaskParts split_mask(Dos& dos, std::string mask, const std::string& current) {
  std::string mask_text = mask.empty() ? std::string("*.*") : std::move(mask);
  if (mask_text.size() == 2 && mask_text[1] == ':') mask_text += '\\';
  if (mask_text.size() >= 3 && mask_text[1] == ':' && mask_text[2] != '\\') mask_text.insert(2, 1, '\\');
  MaskParts parts;
  if (directory_exists(dos, mask_text)) {
    parts.directory = mask_text;
    parts.file_mask = "*.*";
  } else {
    const std::size_t slash = mask_text.rfind('\\');
    if (slash == std::string::npos) {
      parts.file_mask = mask_text;
    } else {
      parts.directory = mask_text.substr(0, slash + 1);
      parts.file_mask = mask_text.substr(slash + 1);
    }
  }
  if (parts.directory.empty()) parts.directory = current;
  if (parts.directory.size() > 3 && parts.directory.back() == '\\') parts.directory.pop_back();
  return parts;
}

// The names in the current directory that match, padded, in entries 1 to the count returned
// (at most kMaxEntries; 0 when none matches).
int find_matches(Dos& dos, const std::string& file_mask, Entries& list) {
  std::string name;
  if (!dos.find_first(file_mask, name)) return 0;
  int count = 0;
  do {
    list[static_cast<std::size_t>(++count)].name = padded(name);
  } while (count < kMaxEntries && dos.find_next(name));
  return count;
}

// The grid window: its colours, and the entries drawn in their cells.
struct Grid {
  std::uint8_t normal = 0;
  std::uint8_t highlight = 0;
};

void show_entry(Screen& s, const PickerEntry& e, std::uint8_t attribute) {
  direct_write(s, e.row, e.column, e.name, attribute);
}

// Places the entries in rows of kColumns, opens a window just big enough (5 to 15 rows) with
// the title centred on its top, and draws the entries, the first one highlighted.
Grid open_grid(Screen& s, Entries& list, int count, const std::string& title_text) {
  const int rows = std::clamp(count / kColumns + 1, 5, 15);
  const int top = 21 - rows;
  for (int k = 1; k <= rows * kColumns; ++k) {
    list[static_cast<std::size_t>(k)].row = top + 1 + (k - 1) / kColumns;
    list[static_cast<std::size_t>(k)].column = 14 + 14 * ((k - 1) % kColumns);
  }
  const bool colour = display_is_colour(s) != 0;
  const Grid grid{colour ? kGridColour : kGridMono, colour ? kChosenColour : kChosenMono};

  open_window(s, top, 11, rows + 2, 60, grid.normal, 1, 4, 1);
  // The host's UTF-8 names as DOS shows them: a cell per character.
  std::string title = cp437_upper(cp437_from_utf8(" " + title_text + " "));
  if (title.size() > 50) title = title.substr(0, 49) + " ";
  direct_write(s, top, 40 - static_cast<int>(title.size()) / 2, title, grid.normal);

  for (int k = 1; k <= count; ++k) show_entry(s, list[static_cast<std::size_t>(k)], grid.normal);
  show_entry(s, list[1], grid.highlight);
  return grid;
}

// Moves the highlight with the cursor keys until Enter chooses an entry or Esc gives up; closes
// the window. The entry chosen, or 0.
int choose(Screen& s, const Entries& list, int count, const Grid& grid) {
  int selection = 1;
  for (;;) {
    // A plain key's character code, or minus an extended key's scan code.
    const int key = read_key_code(s);
    int next = selection;
    if (key == -keys::kScanDown) {
      next = selection + kColumns;
    } else if (key == -keys::kScanUp) {
      next = selection - kColumns;
    } else if (key == -keys::kScanRight) {
      next = selection + 1;
    } else if (key == -keys::kScanLeft) {
      next = selection - 1;
    } else if (key == keys::kCodeEnter) {
      close_window(s, 1);
      return selection;
    } else if (key == keys::kCodeEsc) {
      close_window(s, 1);
      return 0;
    }
    if (next != selection && next >= 1 && next <= count) {
      show_entry(s, list[static_cast<std::size_t>(selection)], grid.normal);
      selection = next;
      show_entry(s, list[static_cast<std::size_t>(selection)], grid.highlight);
    }
  }
}

}  // namespace

std::string pick_file(Screen& s, std::string mask) {
  Dos& dos = s.pc.dos();
  const int mouse_flag = s.pc.mouse_reset() ? -1 : 0;
  const Dos::Place started_in = dos.place();
  MaskParts parts = split_mask(dos, std::move(mask), current_drive_and_directory(dos));
  std::string& directory = parts.directory;

  std::string result;
  const auto finish = [&] {
    dos.go_back(started_in);
    if (!result.empty()) result = to_upper(directory) + result;
    return result;
  };
  const auto fail = [&](const char* message) {
    message_dialogue(s, kMessageTop, message, 0, mouse_flag);
    return finish();
  };

  if (!directory_exists(dos, directory)) return fail("Illegal drive or directory!");
  if (!is_legal_file_name(parts.file_mask)) return fail("Not a legal filename!");

  change_drive_and_directory(dos, directory);
  Entries list{};
  const int count = find_matches(dos, parts.file_mask, list);
  if (count == 0) return fail("No match found!");
  // A directory part always ends in a backslash here, so that the name can follow it; a short
  // relative part such as "AB" gets one too.
  if (directory.empty() || directory.back() != '\\') directory += '\\';

  if (count == 1) {
    result = list[1].name;
    return finish();
  }
  const Grid grid = open_grid(s, list, count, directory + parts.file_mask);
  const int chosen = choose(s, list, count, grid);
  if (chosen != 0) result = list[static_cast<std::size_t>(chosen)].name;
  return finish();
}

}  // namespace nodeapp
