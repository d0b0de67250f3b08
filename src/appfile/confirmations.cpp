#include "appfile/confirmations.h"

#include "appfile/application_file.h"
#include "appfile/file_failure.h"
#include "appfile/run_files.h"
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

// The confirmations' windows: same width and frame, title on the top frame line, the prompt
// two rows down (four below a note) and the answer after it.
struct Question {
  int top;
  int left;
  int height;
  int attribute;
  const char* title;
  const char* verb;
  std::string note = {};
};

void ask(Screen& s, const Question& q, Confirmations& answers) {
  open_window(s, q.top, q.left, q.height, 25, q.attribute, 4, 1, kWindowSpeed);
  set_colour(s, kYellow, kBlack);
  move_cursor(s, q.top, q.left + 1);
  write_text(s, q.title);
  int prompt_row = q.top + 2;
  if (!q.note.empty()) {
    set_colour(s, kWhite);
    write_text_at(s, prompt_row, q.left + 2, q.note);
    prompt_row += 2;
  }
  write_prompt(s, prompt_row, q.left + 5, q.verb);
  const int answer_col = s.col;
  wait_for_answer(s, answers);
  write_answer(s, prompt_row, answer_col, answers);
}

// Asked before a save replaces a file this run neither loaded nor saved: another applicant's,
// whose name and phone give the same name. A key typed before the question showed does not
// answer it. True on Y.
bool confirm_replace(Screen& s, const std::string& file_name, Confirmations& answers) {
  answers.answer_key.clear();
  flush_keys(s);
  ask(s, Question{12, 22, 7, 12, "REPLACE File:", "REPLACE", file_name + " exists"}, answers);
  const bool replace = answers.answer_key == "Y";
  answers.answer_key.clear();
  wait_seconds(s, kAnswerPause);
  close_window(s, -1);
  flush_keys(s);
  return replace;
}

}  // namespace

void confirm_save(Screen& s, FieldTable& fields, Confirmations& answers, RunFiles& files) {
  const std::string file_name = derive_file_name(fields);
  ask(s, Question{10, 20, 6, 2, "SAVE Application:", "SAVE"}, answers);

  bool save = answers.answer_key == "Y";
  if (save && replaces_other_file(files, s.pc.dos(), file_name) && !confirm_replace(s, file_name, answers)) {
    save = false;
    move_cursor(s, 14, 25);
    write_line(s, "Not Saved...");
  }
  if (save) {
    bool saved = true;
    try {
      write_application_file(s.pc.dos(), fields, file_name);
    } catch (const Failure& failure) {
      // Whatever was typed stays in the form, so the user can fix the cause and save again.
      saved = false;
      show_file_failure(s, failure);
    }
    if (saved) {
      note_saved(files, s.pc.dos(), file_name);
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
