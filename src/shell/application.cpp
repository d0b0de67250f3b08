#include "shell/application.h"

#include <new>

#include "appfile/confirmations.h"
#include "appfile/load_application.h"
#include "form/caller_fields.h"
#include "form/field_editor.h"
#include "screen/window_stack.h"
#include "shell/info_screens.h"
#include "shell/settings.h"

namespace nodeapp {
namespace {

void close_notices(Screen& s) {
  close_window(s, -1);  // payment notice
  close_window(s, -1);  // instruction notice
}

void show_notices(Screen& s) {
  instruction_notice(s);
  payment_notice(s);
  close_notices(s);
}

}  // namespace

void start_up(Application& app) {
  Screen& s = app.screen;
  app.fields = create_field_table();
  move_cursor(s, 1, 1);
  set_colour(s, kBlack, kBlue);
  clear_screen(s);
  title_animation(s);
  show_notices(s);
  open_window(s, 2, 3, 22, 75, 3, 2, 2, -1);
  draw_form(s);
  init_field_table(app.fields);
  if (app.caller) fill_from_caller(app.fields, *app.caller);
  app.quit_confirmed = false;
}

void main_loop(Application& app) {
  Screen& s = app.screen;
  while (!app.quit_confirmed) {
    app.clear_requested = false;
    app.load_requested = false;
    edit_form(s, app.fields, app.load_requested, app.clear_requested);
    if (app.clear_requested) {
      init_field_table(app.fields);
    } else if (app.load_requested) {
      load_application(s, app.fields, app.load_requested, app.files);
    } else {
      confirm_save(s, app.fields, app.answers, app.files);
      confirm_quit(s, app.answers, app.quit_confirmed);
    }
  }
}

void closing_sequence(Application& app) {
  Screen& s = app.screen;
  set_colour(s, settings::kExitForeground, settings::kExitBackground);
  close_window(s, -1);
  show_notices(s);
  credits_screen(s);
  set_colour(s, kGrey, kBlack);
  clear_screen(s);
}

namespace {

int end_with_failure(Application& app, const Failure& failure, std::string& failure_text) {
  failure_text = std::string(failure.what()) + " in " + failure.where();
  report_failure(app.screen, failure);
  return 1;
}

int run_to_end(Application& app, std::string& failure_text) {
  try {
    start_up(app);
    main_loop(app);
    closing_sequence(app);
  } catch (const Failure& failure) {
    return end_with_failure(app, failure, failure_text);
  } catch (const std::bad_alloc&) {
    // An allocation that fails anywhere ends the run like any other failure.
    return end_with_failure(app, Failure(FailureCode::out_of_memory, "run_application"), failure_text);
  }
  app.screen.pc.present_last();
  return 0;
}

}  // namespace

int run_application(Platform& pc, RunEnd& end, const Caller* caller) {
  Application app(pc);
  app.caller = caller;
  int status = 0;
  try {
    status = run_to_end(app, end.failure_text);
  } catch (const EndRequest& request) {
    // Ended from behind the size notice, even while a failure waited for its key: nothing
    // more could be seen.
    status = request.status;
  }
  end.files = app.files;
  return status;
}

std::string end_report(const RunEnd& end, Charset charset) {
  std::string out = saved_files_report(end.files, charset);
  if (!end.failure_text.empty()) out += "nodeapp: " + end.failure_text + "\n";
  return out;
}

}  // namespace nodeapp
