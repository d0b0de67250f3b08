#include "appfile/confirmations.h"

#include "appfile/application_file.h"
#include "appfile/file_failure.h"
#include "platform/dos.h"
#include "platform/text.h"
#include "screen/failure.h"
#include "screen/screen.h"
#include "screen/window_stack.h"

namespace nodeapp {
namespace {

constexpr int kWindowSpeed = 40;
constexpr float kAnswerPause = 0.7f;

// Blocks until Y or N (either case); every other key is thrown away.
void wait_for_answer(Screen& s, Confirmations& answers) {
  while (answers.answer_key != "Y" && answers.answer_key != "N") answers.answer_key = to_upper(next_key(s));
}

// "<verb> (" then a blinking "Y/N" then "): ", leaving the cursor where the answer goes.
void write_prompt(Screen& s, int row, int col, const char* verb) {
  set_colour(s, kWhite);
  move_cursor(s, row, col);
  write_text(s, verb);
  write_text(s, " (");
  set_colour(s, kBlink + kWhite);
  write_text(s, "Y/N");
  set_colour(s, kWhite);
  write_text(s, "): ");
}

void write_answer(Screen& s, int row, int col, const Confirmations& answers) {
  move_cursor(s, row, col);
  write_text(s, answers.answer_key == "Y" ? "Yes" : "No");
}

// The two confirmations' windows: same width and frame, title on the top frame line, the
// prompt two rows down and the answer after it.
struct Question {
  int top;
  int left;
  int height;
  int attribute;
  const char* title;
  const char* verb;
};

void ask(Screen& s, const Question& q, Confirmations& answers) {
  open_window(s, q.top, q.left, q.height, 25, q.attribute, 4, 1, kWindowSpeed);
  set_colour(s, kYellow, kBlack);
  move_cursor(s, q.top, q.left + 1);
  write_text(s, q.title);
  write_prompt(s, q.top + 2, q.left + 5, q.verb);
  wait_for_answer(s, answers);
  write_answer(s, q.top + 2, q.left + 17, answers);
}

}  // namespace

void confirm_save(Screen& s, FieldTable& fields, Confirmations& answers) {
  const std::string file_name = derive_file_name(fields);
  ask(s, Question{10, 20, 6, 2, "SAVE Application:", "SAVE"}, answers);

  if (answers.answer_key == "Y") {
    bool saved = true;
    try {
      write_application_file(s.pc.dos(), fields, file_name);
    } catch (const Failure& failure) {
      // Whatever was typed stays in the form, so the user can fix the cause and save again.
      saved = false;
      show_file_failure(s, failure);
    }
    if (saved) {
      move_cursor(s, 14, 25);
      write_line(s, "File Saved...");
      init_field_table(fields);
    }
  }

  answers.answer_key.clear();
  wait_seconds(s, kAnswerPause);
  flush_keys(s);
}

void confirm_quit(Screen& s, Confirmations& answers, bool& quit_confirmed) {
  ask(s, Question{14, 24, 5, 10, "QUIT Application:", "QUIT"}, answers);
  quit_confirmed = answers.answer_key != "N";

  answers.answer_key.clear();
  wait_seconds(s, kAnswerPause);
  close_window(s, -1);
  close_window(s, -1);
  flush_keys(s);
}

}  // namespace nodeapp
