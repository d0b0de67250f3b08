#include "shell/info_screens.h"

#include <string>
#include <string_view>

#include "screen/continue_wait.h"
#include "screen/screen.h"
#include "screen/window_stack.h"
#include "shell/settings.h"

namespace nodeapp {
namespace {

constexpr int kTitleFirstRow = 3;
constexpr int kTitleLastRow = 23;
constexpr int kDark = 0;
constexpr int kLit = 15;

constexpr int kBlinkingYellow = kBlink + kYellow;

constexpr std::string_view kVersion = "Version 1.0";
constexpr std::string_view kPrompt = "(C)ontinue";

// Credits window: columns 15 to 64. The date text ends as far in from the right corner as
// "Version 1.0" begins from the left one.
constexpr int kCreditsLeft = 15;
constexpr int kCreditsWidth = 50;
constexpr int kCreditsRight = kCreditsLeft + kCreditsWidth - 1;
constexpr int kVersionColumn = kCreditsLeft + 2;

void write_title_at(Screen& s, int row) { write_text_at(s, row, 2 * row + 1, settings::kTitle); }

void light_row(Screen& s, int row) {
  set_colour(s, kLit);
  write_title_at(s, row);
  wait_seconds(s, 0.1f);
  set_colour(s, kDark);
  write_title_at(s, row);
}

// Instruction notice lines are centred on the middle of its window.
void write_centred_line(Screen& s, int row, std::string_view text) {
  move_cursor(s, row, 35 - static_cast<int>(text.size()) / 2);
  write_line(s, text);
}

void write_line_at(Screen& s, int row, int col, std::string_view text) {
  move_cursor(s, row, col);
  write_line(s, text);
}

// The end of both notices: a pause, the prompt in the bottom frame row, then C.
void prompt_and_wait(Screen& s, int row, int col) {
  wait_seconds(s, 1.0f);
  set_colour(s, kBlinkingYellow);
  write_text_at(s, row, col, kPrompt);
  flush_keys(s);
  continue_wait(s);
}

}  // namespace

void title_animation(Screen& s) {
  for (int r = kTitleFirstRow; r <= kTitleLastRow; ++r) {
    write_title_at(s, r);
    wait_seconds(s, 0.1f);
  }
  for (int r = kTitleFirstRow; r <= kTitleLastRow; ++r) light_row(s, r);
  for (int r = kTitleLastRow - 1; r >= kTitleFirstRow; --r) light_row(s, r);
  wait_seconds(s, 1.0f);
}

void instruction_notice(Screen& s) {
  open_window(s, 4, 10, 13, 50, 1, 1, 2, -1);
  set_colour(s, kWhite, kBlack);
  write_line_at(s, 5, 11, "Please complete the entire form and forward the");
  write_line_at(s, 6, 13, "application file as a message attachment to:");
  set_colour(s, kRed, kBlack);
  write_centred_line(s, 8, settings::kCoordinatorName);
  write_centred_line(s, 10, "c/o " + std::string(settings::kTitle));
  write_centred_line(s, 11, settings::kCoordinatorData);
  write_centred_line(s, 12, settings::kCoordinatorVoice);
  write_centred_line(s, 13, settings::kCoordinatorNode);
  write_centred_line(s, 14, settings::kCoordinatorOtherNode);
  prompt_and_wait(s, 16, 30);
}

void payment_notice(Screen& s) {
  open_window(s, 11, 20, 11, 50, 1, 1, 2, -1);
  set_colour(s, kWhite, kBlack);
  write_line_at(s, 12, 30, "Please make payments payable to:");
  set_colour(s, kRed, kBlack);
  // Columns for the settings' lengths: the lines stand about columns 45 to 46.
  write_line_at(s, 14, 42, settings::kPayee);
  write_line_at(s, 16, 39, settings::kPayeeCareOf);
  write_line_at(s, 17, 36, settings::kPayeeStreet);
  write_line_at(s, 18, 29, settings::kPayeeTown);
  write_line_at(s, 19, 43, settings::kPayeePostalCode);
  prompt_and_wait(s, 21, 40);
}

void credits_screen(Screen& s) {
  open_window(s, 10, kCreditsLeft, 9, kCreditsWidth, 4, 2, 2, 60);
  set_colour(s, kWhite, kBlack);
  write_text_at(s, 11, 17, "Coding by:");
  set_colour(s, kYellow);
  write_text_at(s, 11, 35, settings::kProgrammerName);
  write_text_at(s, 13, 35, settings::kProgrammerStreet);
  write_text_at(s, 14, 35, settings::kProgrammerTown);
  write_text_at(s, 15, 35, settings::kProgrammerPostalCode);
  set_colour(s, kGrey);
  write_text_at(s, 18, kVersionColumn, kVersion);
  const std::string date = "Shareware  " + std::string(settings::kReleaseDate);
  const int date_end = kCreditsRight - (kVersionColumn - kCreditsLeft);
  write_text_at(s, 18, date_end - static_cast<int>(date.size()) + 1, date);
  wait_seconds(s, 3.0f);
  close_window(s, -1);
}

}  // namespace nodeapp
