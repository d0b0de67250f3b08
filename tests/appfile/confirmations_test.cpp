#include "appfile/confirmations.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>

#include "appfile/application_file.h"
#include "appfile/appfile_support.h"
#include "appfile/run_files.h"
#include "platform/dos.h"
#include "platform/keys.h"
#include "screen/screen.h"
#include "screen/window_stack.h"

namespace nodeapp {
namespace {

using namespace testing_support;

class ConfirmationsTest : public ::testing::Test {
 protected:
  // The form window has to be open first, as the window counts below include it: 1 means that both
  // dialogues are gone, 2 that the save window is still up.
  ConfirmationsTest() { open_form_window(s); }

  // Runs both dialogues as Ctrl F10 does.
  void ctrl_f10() {
    confirm_save(s, fields, answers, files);
    confirm_quit(s, answers, quit);
  }

  FakePlatform pc;
  Screen s{pc};
  // Entries 1 and 4 give the file name: the first four letters of JOHN SMITH and the last four
  // digits of 1-222-333-1993 make JOHN1993.APP. Entry 7 holds a comma and quotes, which must come
  // back unchanged when the file is read.
  FieldTable fields = form_with({{1, "JOHN SMITH"}, {4, "1-222-333-1993"}, {7, "The Board, \"Inc\""}});
  Confirmations answers;
  RunFiles files;
  bool quit = false;
};

TEST_F(ConfirmationsTest, SaveWindowLayout) {
  pc.type_at(5.0, "n");
  confirm_save(s, fields, answers, files);
  EXPECT_EQ(pc.text_at(10, 21, 17), "SAVE Application:");
  EXPECT_EQ(pc.attr_at(10, 21), 14);
  EXPECT_EQ(pc.text_at(12, 25, 15), "SAVE (Y/N): No ");
  EXPECT_EQ(pc.attr_at(12, 25), 15);
  EXPECT_EQ(pc.attr_at(12, 30), 15);
  // The prompt starts at column 25, so "SAVE (" takes columns 25-30 and Y/N falls on 31-33. Adding
  // 128 sets the blink bit of the attribute and leaves the bright white 15 as it was.
  for (int col = 31; col <= 33; ++col) EXPECT_EQ(pc.attr_at(12, col), 128 + 15) << col;  // blinking Y/N
  EXPECT_EQ(pc.attr_at(12, 34), 15);
  EXPECT_EQ(pc.attr_at(12, 37), 15);
  // The window's frame (attribute 2) around rows 10-15, columns 20-44.
  EXPECT_EQ(pc.attr_at(15, 20), 2);
  EXPECT_EQ(pc.attr_at(11, 44), 2);
  EXPECT_EQ(open_window_count(s), 2);  // left open for the quit confirmation
  EXPECT_TRUE(answers.answer_key.empty());
}

TEST_F(ConfirmationsTest, NoWritesNothingAndKeepsTheValues) {
  // confirm_save works on the form in place, so the comparison needs a copy taken beforehand.
  const FieldTable before = fields;
  pc.type_at(1.0, "N");
  confirm_save(s, fields, answers, files);
  EXPECT_TRUE(directory_names(pc.drive_c()).empty());
  EXPECT_EQ(fields.value, before.value);
  EXPECT_NE(pc.text_at(14, 25, 13), "File Saved...");
}

TEST_F(ConfirmationsTest, YesSavesShowsFileSavedAndResetsTheForm) {
  const FieldTable before = fields;
  pc.type_at(1.0, "y");
  confirm_save(s, fields, answers, files);
  EXPECT_EQ(pc.text_at(12, 37, 3), "Yes");
  EXPECT_EQ(pc.text_at(14, 25, 13), "File Saved...");
  EXPECT_EQ(pc.attr_at(14, 25), 15);
  EXPECT_EQ(directory_names(pc.drive_c()), std::vector<std::string>{"JOHN1993.APP"});

  // Reading into an untouched form makes sure the values compared come from the file and not from
  // the form that was saved.
  FieldTable saved = untouched_form();
  read_application_file(pc.dos(), saved, "JOHN1993.APP");
  EXPECT_EQ(saved.value, before.value);

  // A successful save must leave the form as a newly initialised one, masks included, so the
  // reference is built by the same two calls that set up a form.
  FieldTable initial = create_field_table();
  init_field_table(initial);
  EXPECT_EQ(fields.value, initial.value);
  EXPECT_EQ(fields.mask, initial.mask);
  EXPECT_TRUE(answers.answer_key.empty());
}

// "File Saved..." is on screen for the 0.7 s pause and then the quit window covers it.
TEST_F(ConfirmationsTest, FileSavedStaysForThePause) {
  pc.type_at(10.0, "y");
  pc.type_at(20.0, "n");
  ctrl_f10();
  // By now the quit window has overwritten row 14, so the recorded frames are the one place where
  // this text can still be found.
  const auto* saved = first_frame_showing(pc, 14, 25, "File Saved...");
  ASSERT_NE(saved, nullptr);
  EXPECT_GE(saved->at_us, 10'000'000);
  EXPECT_LT(saved->at_us, 10'100'000);
  const auto* quit_prompt = first_frame_showing(pc, 14, 25, "QUIT Application:");
  ASSERT_NE(quit_prompt, nullptr);
  // The bound is 0.1 s below the 0.7 s pause, which leaves room for the moments at which frames
  // are recorded.
  EXPECT_GE(quit_prompt->at_us - saved->at_us, 600'000);
}

TEST_F(ConfirmationsTest, KeyTypedBeforeTheWindowOpensAnswersIt) {
  pc.type_at(0.0, "y");
  pc.type_at(30.0, "n");
  ctrl_f10();
  EXPECT_EQ(directory_names(pc.drive_c()), std::vector<std::string>{"JOHN1993.APP"});
  const auto* yes = first_frame_showing(pc, 12, 37, "Yes");
  ASSERT_NE(yes, nullptr);
  // Had the early key been thrown away, the prompt would have waited for the "n" at 30 s and "Yes"
  // would not appear.
  EXPECT_LT(yes->at_us, 5'000'000);  // answered at once, not at the next scripted key
  EXPECT_FALSE(quit);
}

TEST_F(ConfirmationsTest, OtherKeysLeaveThePromptWaiting) {
  // Among the keys are Enter and Esc, which might be taken for a default or a cancel, and Alt Y
  // and Alt N, whose letters match an answer but whose key codes do not.
  pc.type_keys_at(1.0, {keys::kEnter, keys::kEsc, keys::kF1, keys::kUp, keys::kRight, keys::kCtrlF10, "5", " ",
                        "x", "q", keys::text_of('y', keys::kAlt), keys::text_of('n', keys::kAlt)});
  pc.type_at(2.0, "n");
  confirm_save(s, fields, answers, files);
  const auto* no = first_frame_showing(pc, 12, 37, "No");
  ASSERT_NE(no, nullptr);
  // An answer dated before 2 s would mean that one of the keys sent at 1 s had been accepted.
  EXPECT_GE(no->at_us, 2'000'000);
  EXPECT_EQ(first_frame_showing(pc, 12, 37, "Yes"), nullptr);
}

TEST_F(ConfirmationsTest, KeysTypedDuringThePauseAreDropped) {
  pc.type_at(10.0, "y");
  pc.type_at(10.3, "y");  // during the pause after the save answer
  pc.type_at(20.0, "n");
  pc.type_at(20.3, "y");  // during the pause after the quit answer
  ctrl_f10();
  // If the "y" from 10.3 s had stayed in the buffer, it would have answered the quit question with
  // Yes long before 20 s.
  EXPECT_FALSE(quit);
  const auto* no = first_frame_showing(pc, 16, 41, "No");
  ASSERT_NE(no, nullptr);
  EXPECT_GE(no->at_us, 20'000'000);
  EXPECT_EQ(pc.keys_left(), 0u);
  // The last answer comes at 20.0 s and its pause takes 0.7 s, so the clock ends near 20.7. An
  // empty key queue shows that the "y" of 20.3 s was removed too, not left for the form.
  EXPECT_GE(pc.now(), 20.6);
}

struct AnswerCase {
  const char* save;
  const char* quit_answer;
  bool saved;
  bool quit;
};

TEST_F(ConfirmationsTest, AnswersAndTheirEffects) {
  const AnswerCase cases[] = {
      {"y", "n", true, false},
      {"Y", "Y", true, true},
      {"n", "y", false, true},
      {"N", "N", false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.save) + " then " + c.quit_answer);
    FakePlatform p;
    Screen sc{p};
    FieldTable f = fields;
    Confirmations a;
    RunFiles rf;
    // Starting from the opposite of the expected result makes confirm_quit prove that it stores No
    // as well as Yes; a flag left alone would fail in either case.
    bool q = !c.quit;
    open_window(sc, 2, 3, 22, 75, 3, 2, 2, -1);
    // Taken before the save so that the final comparison covers every cell. It also holds after a
    // save that resets the form, because these calls restore the window's picture and do not
    // redraw the fields.
    const auto screen_before = p.video;
    p.type_at(10.0, c.save);
    p.type_at(20.0, c.quit_answer);
    confirm_save(sc, f, a, rf);
    confirm_quit(sc, a, q);
    EXPECT_EQ(q, c.quit);
    EXPECT_EQ(directory_names(p.drive_c()).size(), c.saved ? 1u : 0u);
    // A reset entry holds a single space, not an empty string.
    EXPECT_EQ(f.value[1], c.saved ? " " : "JOHN SMITH");
    // Both windows are gone and the form shows what it showed before.
    EXPECT_EQ(open_window_count(sc), 1);
    EXPECT_TRUE(p.video == screen_before);
    const std::string answer = std::string(c.quit_answer) == "n" || std::string(c.quit_answer) == "N" ? "No " : "Yes";
    const auto* shown = first_frame_showing(p, 16, 29, "QUIT (Y/N): " + answer);
    ASSERT_NE(shown, nullptr);
    // Frame cells are numbered from 0 and rows and columns from 1, so row 16, column 35 is 15 full
    // rows plus 34 cells.
    const std::size_t at = static_cast<std::size_t>(15 * kScreenCols + 34);
    EXPECT_EQ(cell_attr(shown->video[at]), 128 + 15);  // "Y/N" blinks at row 16, column 35
    EXPECT_EQ(frame_text(*shown, 14, 25, 17), "QUIT Application:");
    EXPECT_EQ(cell_attr(shown->video[static_cast<std::size_t>(13 * kScreenCols + 24)]), 14);
    EXPECT_TRUE(a.answer_key.empty());
  }
}

TEST_F(ConfirmationsTest, CtrlF10AgainRunsBothFromTheStart) {
  // The first pair of answers keeps the form, which is why the second round still finds the name
  // and can write JOHN1993.APP.
  pc.type_at(10.0, "n");
  pc.type_at(20.0, "n");
  pc.type_at(30.0, "y");
  pc.type_at(40.0, "y");
  ctrl_f10();
  EXPECT_FALSE(quit);
  EXPECT_EQ(open_window_count(s), 1);
  ctrl_f10();
  EXPECT_TRUE(quit);
  EXPECT_EQ(directory_names(pc.drive_c()), std::vector<std::string>{"JOHN1993.APP"});
  EXPECT_EQ(open_window_count(s), 1);
}

// A save that fails says why, keeps every value, and still asks whether to quit.
TEST_F(ConfirmationsTest, FailedSaveShowsTheMessageAndKeepsTheValues) {
  // A directory already holding the file's name cannot be replaced by a file, so the save fails
  // whatever user runs the test.
  std::filesystem::create_directory(pc.drive_c() / "JOHN1993.APP");
  const FieldTable before = fields;
  pc.type_at(1.0, "y");
  pc.type_at(3.0, keys::kEnter);  // closes the message
  pc.type_at(6.0, "n");
  confirm_save(s, fields, answers, files);
  EXPECT_EQ(fields.value, before.value);
  EXPECT_NE(pc.text_at(14, 25, 13), "File Saved...");
  EXPECT_EQ(pc.bells, 1);
  // The live screen shows just the final state; searching the frames also rules out a success text
  // that was shown briefly and then covered.
  EXPECT_EQ(first_frame_showing(pc, 14, 25, "File Saved..."), nullptr);
  const auto* message = first_frame_showing(pc, 10, 20, "Error");
  ASSERT_NE(message, nullptr);
  EXPECT_GE(message->at_us, 1'000'000);
  EXPECT_EQ(frame_text(*message, 11, 20, 23), "Path/File access error ");

  confirm_quit(s, answers, quit);
  EXPECT_FALSE(quit);
  EXPECT_EQ(fields.value, before.value);
  EXPECT_EQ(open_window_count(s), 1);
  EXPECT_TRUE(std::filesystem::is_directory(pc.drive_c() / "JOHN1993.APP"));
}

// Names are four letters and four digits, so another applicant's file can have this form's
// name. Before it is replaced, a window over the save window asks; N saves nothing.
TEST_F(ConfirmationsTest, AnotherFileOfTheSameNameIsReplacedOnlyAfterYes) {
  struct Case {
    const char* answer;
    bool replaced;
  };
  const std::string other = crlf_lines(numbered_lines());
  for (const Case c : {Case{"y", true}, Case{"N", false}}) {
    SCOPED_TRACE(c.answer);
    FakePlatform p;
    Screen sc{p};
    open_form_window(sc);
    // The name on disk is in lower case while the form derives JOHN1993.APP. The save has to find
    // the existing file regardless of case and write to it, not add a second one beside it.
    write_host_file(p.drive_c() / "john1993.app", other);
    FieldTable f = fields;
    Confirmations a;
    RunFiles rf;
    p.type_at(10.0, "y");
    p.type_at(20.0, c.answer);
    confirm_save(sc, f, a, rf);

    const auto* asked = first_frame_showing(p, 12, 23, "REPLACE File:");
    ASSERT_NE(asked, nullptr);
    EXPECT_GE(asked->at_us, 10'000'000);
    EXPECT_EQ(frame_text(*asked, 14, 24, 19), "JOHN1993.APP exists");
    EXPECT_EQ(frame_text(*asked, 16, 27, 15), "REPLACE (Y/N): ");
    EXPECT_EQ(frame_text(*asked, 10, 21, 17), "SAVE Application:");  // the save window beneath
    EXPECT_EQ(frame_attr(*asked, 18, 22), 12);  // its frame: rows 12-18, columns 22-46
    EXPECT_EQ(frame_attr(*asked, 12, 46), 12);
    // The question is 15 characters long from column 27, so its answer stands at column 42.
    const auto* answered = first_frame_showing(p, 16, 42, c.replaced ? "Yes" : "No ");
    ASSERT_NE(answered, nullptr);
    EXPECT_GE(answered->at_us, 20'000'000);

    EXPECT_EQ(directory_names(p.drive_c()), std::vector<std::string>{"john1993.app"});
    // Both sides are booleans: the contents must still equal the old ones exactly when the answer
    // was No.
    EXPECT_EQ(read_host_file(p.drive_c() / "john1993.app") == other, !c.replaced);
    EXPECT_EQ(f.value[1], c.replaced ? " " : "JOHN SMITH");
    EXPECT_EQ(p.text_at(14, 25, 13), c.replaced ? "File Saved..." : "Not Saved... ");
    EXPECT_EQ(rf.saved.size(), c.replaced ? 1u : 0u);
    EXPECT_EQ(open_window_count(sc), 2);  // the replace window is closed, the save window open
    EXPECT_TRUE(a.answer_key.empty());
  }
}

TEST_F(ConfirmationsTest, AKeyTypedBeforeTheReplaceQuestionDoesNotAnswerIt) {
  write_host_file(pc.drive_c() / "JOHN1993.APP", "another applicant's");
  // Two keys arrive together: the first answers the save question and the second is already
  // waiting when the replace question opens. Unlike the save question, this one must discard
  // typed-ahead keys, or a double press would overwrite the file.
  pc.type_keys_at(10.0, {"y", "y"});
  pc.type_at(20.0, "n");
  confirm_save(s, fields, answers, files);
  EXPECT_EQ(read_host_file(pc.drive_c() / "JOHN1993.APP"), "another applicant's");
  EXPECT_EQ(fields.value[1], "JOHN SMITH");
}

// The file this run loaded, or saved before, is the applicant's own: replaced without a question.
TEST_F(ConfirmationsTest, TheRunsOwnFileIsReplacedWithoutAQuestion) {
  write_host_file(pc.drive_c() / "JOHN1993.APP", crlf_lines(numbered_lines()));
  // Records the path as loaded by this run, which is what lets the first save skip the question.
  note_loaded(files, pc.dos(), "JOHN1993.APP");
  const FieldTable form = fields;
  pc.type_at(10.0, "y");
  confirm_save(s, fields, answers, files);
  EXPECT_EQ(pc.text_at(14, 25, 13), "File Saved...");

  // The first save reset the form, so the values are put back to make the second save derive the
  // same name.
  fields = form;
  pc.type_at(20.0, "y");
  // Carries over the saved paths without the loaded one, to show that a file saved earlier in the
  // run is enough by itself to skip the question.
  RunFiles saved_only;
  saved_only.saved = files.saved;
  confirm_save(s, fields, answers, saved_only);
  EXPECT_EQ(first_frame_showing(pc, 12, 23, "REPLACE File:"), nullptr);
  // Saving to the same path twice leaves one entry, not two.
  EXPECT_EQ(saved_only.saved, (std::vector<std::filesystem::path>{pc.drive_c() / "JOHN1993.APP"}));
  EXPECT_EQ(pc.keys_left(), 0u);
}

#ifndef _WIN32  // a file-size limit (RLIMIT_FSIZE)
TEST_F(ConfirmationsTest, FullDiskShowsDiskFull) {
  pc.type_at(1.0, "y");
  pc.type_at(3.0, keys::kEnter);
  {
    // The form's file is longer than 100 bytes, so writing stops partway. The inner block keeps
    // the limit to the save itself, away from the checks that follow.
    FileSizeLimit limit(100);
    confirm_save(s, fields, answers, files);
  }
  const auto* message = first_frame_showing(pc, 11, 20, "Disk full ");
  ASSERT_NE(message, nullptr);
  EXPECT_EQ(fields.value[1], "JOHN SMITH");
  // The partly written file must be gone as well, not left under a temporary name.
  EXPECT_TRUE(directory_names(pc.drive_c()).empty());
}
#endif

}  // namespace
}  // namespace nodeapp

namespace nodeapp {
namespace {

using namespace testing_support;

// Each step of a save made to fail in turn, seen from the form: the message shown, the old file
// intact, no file left behind, the form's values kept. A directory that cannot be synced after
// the rename still counts as saved.
TEST(SaveFaults, EachStepFailingInTurn) {
  struct Case {
    SaveStep step;
    int err;
    const char* message;  // nullptr: saved
  } cases[] = {
      {SaveStep::create, ENOSPC, "Disk full"},
      {SaveStep::create, EMFILE, "Too many files"},
      {SaveStep::create, EACCES, "Path/File access error"},
      {SaveStep::write, ENOSPC, "Disk full"},
      {SaveStep::write, EIO, "Disk not ready"},
      {SaveStep::fsync, EIO, "Disk not ready"},
#ifdef EDQUOT
      {SaveStep::close, EDQUOT, "Disk full"},
#endif
      {SaveStep::rename, EBUSY, "Permission denied"},
      {SaveStep::sync_directory, EIO, nullptr},
  };
  const std::string old_bytes = crlf_lines(numbered_lines());
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(static_cast<int>(c.step)) + " " + (c.message ? c.message : "saved"));
    FakePlatform pc;
    Screen s{pc};
    open_form_window(s);
    write_host_file(pc.drive_c() / "JOHN1993.APP", old_bytes);
    pc.dos().set_save_fault_hook([&](SaveStep step) { return step == c.step ? c.err : 0; });
    FieldTable fields = form_with({{1, "JOHN SMITH"}, {4, "1-222-333-1993"}});
    const FieldTable before = fields;
    Confirmations answers;
    RunFiles files;
    note_loaded(files, pc.dos(), "JOHN1993.APP");  // the applicant's own file: no second question
    pc.type_at(1.0, "y");
    pc.type_at(3.0, keys::kEnter);  // closes the message
    confirm_save(s, fields, answers, files);

    EXPECT_EQ(directory_names(pc.drive_c()), std::vector<std::string>{"JOHN1993.APP"});
    if (c.message == nullptr) {
      EXPECT_EQ(pc.text_at(14, 25, 13), "File Saved...");
      FieldTable saved = untouched_form();
      read_application_file(pc.dos(), saved, "JOHN1993.APP");
      EXPECT_EQ(saved.value, before.value);
      continue;
    }
    const std::string text = c.message;
    const auto* message = first_frame_showing(pc, 11, 20, text);
    EXPECT_NE(message, nullptr);
    EXPECT_EQ(first_frame_showing(pc, 14, 25, "File Saved..."), nullptr);
    EXPECT_EQ(read_host_file(pc.drive_c() / "JOHN1993.APP"), old_bytes);
    EXPECT_EQ(fields.value, before.value);
  }
}

#ifndef _WIN32  // Windows names hold no controls, and its quoting has rules of its own
// The end names each saved file as the other messages name files: quoted where a blank or a
// shell character needs it, and with the controls that would retitle the terminal escaped.
TEST(SavedFilesReport, PathsAreQuotedAsInOtherMessages) {
  struct Case {
    std::filesystem::path path;
    Charset charset;
    std::string line;
  };
  const Case cases[] = {
      {"/home/alice/apps/JOHN1993.APP", Charset::utf8, "nodeapp: saved /home/alice/apps/JOHN1993.APP\n"},
      {"/home/alice/my apps/JOHN1993.APP", Charset::utf8, "nodeapp: saved '/home/alice/my apps/JOHN1993.APP'\n"},
      {"/tmp/\x1b]0;owned\x07/9999.APP", Charset::utf8,
       "nodeapp: saved '/tmp/'$'\\033'']0;owned'$'\\a''/9999.APP'\n"},
      {"/home/m\xc3\xbcller/9999.APP", Charset::utf8, "nodeapp: saved /home/m\xc3\xbcller/9999.APP\n"},
      {"/home/m\xc3\xbcller/9999.APP", Charset::ascii, "nodeapp: saved '/home/m'$'\\303\\274''ller/9999.APP'\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path.string());
    RunFiles files;
    files.saved = {c.path};
    EXPECT_EQ(saved_files_report(files, c.charset), c.line);
  }
  // Two files, one line each, in the order saved.
  RunFiles two;
  two.saved = {"/a b/1.APP", "/c/2.APP"};
  EXPECT_EQ(saved_files_report(two, Charset::utf8), "nodeapp: saved '/a b/1.APP'\nnodeapp: saved /c/2.APP\n");
}

// A real save in a working folder whose name holds a blank and a title sequence.
TEST(SavedFilesReport, ASaveInsideAFolderWithControlsInItsName) {
  FakePlatform pc;
  const std::string folder = "my apps\x1b]0;owned\x07";
  std::filesystem::create_directory(pc.drive_c() / folder);
  Dos dos(pc.drive_c(), folder);
  write_application_file(dos, form_with({{1, "JOHN SMITH"}, {4, "1-222-333-1993"}}), "JOHN1993.APP");
  RunFiles files;
  note_saved(files, dos, "JOHN1993.APP");
  EXPECT_EQ(saved_files_report(files, Charset::utf8),
            "nodeapp: saved '" + pc.drive_c().string() + "/my apps'$'\\033'']0;owned'$'\\a''/JOHN1993.APP'\n");
}
#endif

}  // namespace
}  // namespace nodeapp
