#include "findfilex/pick_file.h"

#include <algorithm>
#include <array>
#include <cstdint>

#include "findfilex/findfilex.h"
#include "findfilex/mixed.h"
#include "findfilex/screen_module.h"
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

std::string padded(std::string name) {
  name.resize(std::max<std::size_t>(name.size(), kNameWidth), ' ');
  return name;
}

}  // namespace

std::string pick_file(Screen& s, std::string mask) {
  Dos& dos = s.pc.dos();

  // Start.
  std::array<PickerEntry, kMaxEntries + 1> list{};  // entries 1 to 60
  const int mouse_flag = s.pc.mouse_reset() ? -1 : 0;
  std::string result;
  std::string mask_text = mask.empty() ? std::string("*.*") : std::move(mask);
  const std::string remembered = current_drive_and_directory(dos);
  const Dos::Place started_in = dos.place();

  // Splitting the argument into directory part and mask.
  if (mask_text.size() == 2 && mask_text[1] == ':') mask_text += '\\';
  if (mask_text.size() >= 3 && mask_text[1] == ':' && mask_text[2] != '\\') mask_text.insert(2, 1, '\\');
  std::string directory;
  std::string file_mask;
  if (directory_exists(dos, mask_text)) {
    directory = mask_text;
    file_mask = "*.*";
  } else {
    const std::size_t slash = mask_text.rfind('\\');
    if (slash == std::string::npos) {
      file_mask = mask_text;
    } else {
      directory = mask_text.substr(0, slash + 1);
      file_mask = mask_text.substr(slash + 1);
    }
  }
  if (directory.empty()) directory = remembered;
  if (directory.size() > 3 && directory.back() == '\\') directory.pop_back();

  const auto finish = [&] {
    dos.go_back(started_in);
    if (!result.empty()) result = to_upper(directory) + result;
    return result;
  };
  const auto fail = [&](const char* message) {
    message_dialogue(s, kMessageTop, message, 0, mouse_flag);
    return finish();
  };

  // Checks.
  if (!directory_exists(dos, directory)) return fail("Illegal drive or directory!");
  if (!is_legal_file_name(file_mask)) return fail("Not a legal filename!");

  // Search.
  change_drive_and_directory(dos, directory);
  std::string name;
  if (!dos.find_first(file_mask, name)) return fail("No match found!");
  int count = 0;
  do {
    list[static_cast<std::size_t>(++count)].name = padded(name);
  } while (count < kMaxEntries && dos.find_next(name));
  // A directory part always ends in a backslash here, so that the name can follow it; a short
  // relative part such as "AB" gets one too.
  if (directory.empty() || directory.back() != '\\') directory += '\\';

  if (count == 1) {
    result = list[1].name;
    return finish();
  }

  // Layout.
  const int rows = std::clamp(count / kColumns + 1, 5, 15);
  const int top = 21 - rows;
  for (int k = 1; k <= rows * kColumns; ++k) {
    list[static_cast<std::size_t>(k)].row = top + 1 + (k - 1) / kColumns;
    list[static_cast<std::size_t>(k)].column = 14 + 14 * ((k - 1) % kColumns);
  }
  const bool colour = display_is_colour(s) != 0;
  const std::uint8_t normal = colour ? 48 : 112;
  const std::uint8_t highlight = colour ? 14 : 15;

  open_window(s, top, 11, rows + 2, 60, normal, 1, 4, 1);
  std::string title = to_upper(" " + directory + file_mask + " ");
  if (title.size() > 50) title = title.substr(0, 49) + " ";
  direct_write(s, top, 40 - static_cast<int>(title.size()) / 2, title, normal);

  const auto show = [&](int k, std::uint8_t attribute) {
    const PickerEntry& e = list[static_cast<std::size_t>(k)];
    direct_write(s, e.row, e.column, e.name, attribute);
  };
  for (int k = 1; k <= count; ++k) show(k, normal);
  int selection = 1;
  show(selection, highlight);

  // Key loop.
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
      result = list[static_cast<std::size_t>(selection)].name;
      close_window(s, 1);
      break;
    } else if (key == keys::kCodeEsc) {
      close_window(s, 1);
      break;
    }
    if (next != selection && next >= 1 && next <= count) {
      show(selection, normal);
      selection = next;
      show(selection, highlight);
    }
  }
  return finish();
}

}  // namespace nodeapp
