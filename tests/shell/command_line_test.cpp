/*
 * Drives run_command_line with argument lists and holds what comes back against expectations: the
 * outcome (run the form, perhaps as a door, or leave with a status) and the exact text sent to the
 * output and error streams. Most tests are tables of cases walked by a loop that puts a label on
 * each failure. The tests of file operands first make a scratch folder, because those options open
 * real files: one test moves the process into it, the other passes paths inside it. Usage errors
 * expect status 2 and the closing hint; trouble with a file expects status 1 and no hint.
 */
#include "shell/command_line.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "appfile/appfile_support.h"
#include "support/scratch_dir.h"

namespace nodeapp {
namespace {

struct CommandLineRun {
  CommandLineOutcome outcome;
  std::string out;
  std::string err;
};

// The streams are local, so text from one call cannot leak into the next case. Their contents are
// copied out after the call, since both streams end with this function.
CommandLineRun run(const std::vector<std::string>& args) {
  std::ostringstream out;
  std::ostringstream err;
  CommandLineRun r;
  r.outcome = run_command_line(args, out, err);
  r.out = out.str();
  r.err = err.str();
  return r;
}

const std::string kTry = "Try 'nodeapp --help' for more information.\n";
// `arg` goes between the quotes unchanged, so a name with a control byte must be given already in
// its quoted form: the POSIX case below passes '$'\033''[31mA.APP, which closes the opening quote,
// adds the escape and opens a quote again. The text ends its own line, so callers can append kTry
// directly.
std::string no_operand(const std::string& arg) {
  return "nodeapp: the form takes no operand '" + arg + "' (to read a saved application: nodeapp --print FILE...)\n";
}

TEST(CommandLine, NoArgumentsRunsTheFormAndWritesNothing) {
  const CommandLineRun r = run({});
  EXPECT_TRUE(r.outcome.run_form);
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err, "");
}

TEST(CommandLine, ArgumentsToOutputAndStatus) {
  // Both streams are compared whole, so a case that expects an error message also shows that
  // nothing went to the output.
  struct Case {
    std::vector<std::string> args;
    std::string out;
    std::string err;
    int status;
  };
  // Which fault is reported matters when there are several. An unrecognized option wins over
  // --help on either side of it, but an operand that comes first is reported even when --help
  // follows. The help and version rows only show that the option prints that text; its content has
  // tests of its own below.
  const Case cases[] = {
      {{"--help"}, help_text(), "", 0},
      {{"-h"}, help_text(), "", 0},
      {{"--version"}, version_text(), "", 0},
      {{"--x"}, "", "nodeapp: unrecognized option '--x'\n" + kTry, 2},
      {{"-x"}, "", "nodeapp: unrecognized option '-x'\n" + kTry, 2},
      {{"--"}, "", "nodeapp: unrecognized option '--'\n" + kTry, 2},
      // An operand where the form was wanted: said so, and where to read a file instead.
      {{"JOHN1993.APP"}, "", no_operand("JOHN1993.APP") + kTry, 2},
      {{"-"}, "", no_operand("-") + kTry, 2},
      {{""}, "", no_operand("") + kTry, 2},
      {{"JOHN1993.APP", "--help"}, "", no_operand("JOHN1993.APP") + kTry, 2},
      // No abbreviations and no "--opt=value" forms.
      {{"--hel"}, "", "nodeapp: unrecognized option '--hel'\n" + kTry, 2},
      {{"--help=x"}, "", "nodeapp: unrecognized option '--help=x'\n" + kTry, 2},
      {{"--HELP"}, "", "nodeapp: unrecognized option '--HELP'\n" + kTry, 2},
      // An option that takes nothing refuses what follows, and runs nothing.
      {{"--help", "extra"}, "", "nodeapp: '--help' takes no operand: 'extra'\n" + kTry, 2},
      {{"--version", "--help"}, "", "nodeapp: '--version' and '--help' cannot be given together\n" + kTry, 2},
      {{"--help", "--version"}, "", "nodeapp: '--help' and '--version' cannot be given together\n" + kTry, 2},
      {{"-h", "--print", "A.APP"}, "", "nodeapp: '--help' and '--print' cannot be given together\n" + kTry, 2},
      {{"--help", "-x"}, "", "nodeapp: unrecognized option '-x'\n" + kTry, 2},
      {{"--x", "--help"}, "", "nodeapp: unrecognized option '--x'\n" + kTry, 2},
      // An argument holding a control byte reaches the terminal quoted as the shell takes it.
#ifdef _WIN32
      {{"\x1b[31mA.APP"}, "",
       "nodeapp: the form takes no operand \"`e[31mA.APP\" (to read a saved application: nodeapp --print FILE...)\n" +
           kTry,
       2},
      {{"--x\x1b]0;t\a"}, "", "nodeapp: unrecognized option \"--x`e]0;t`a\"\n" + kTry, 2},
      {{"--help", "a\nb"}, "", "nodeapp: '--help' takes no operand: \"a`nb\"\n" + kTry, 2},
#else
      {{"\x1b[31mA.APP"}, "", no_operand("'$'\\033''[31mA.APP") + kTry, 2},
      {{"--x\x1b]0;t\a"}, "", "nodeapp: unrecognized option '--x'$'\\033'']0;t'$'\\a'\n" + kTry, 2},
      {{"--help", "a\nb"}, "", "nodeapp: '--help' takes no operand: 'a'$'\\n''b'\n" + kTry, 2},
#endif
  };
  for (const Case& c : cases) {
    // First argument and count, such as "--help (2)". The test for an empty list keeps args[0]
    // from reading past the end of an empty vector.
    const std::string label = c.args.empty() ? "" : c.args[0] + " (" + std::to_string(c.args.size()) + ")";
    const CommandLineRun r = run(c.args);
    EXPECT_FALSE(r.outcome.run_form) << label;
    EXPECT_EQ(r.out, c.out) << label;
    EXPECT_EQ(r.err, c.err) << label;
    EXPECT_EQ(r.outcome.status, c.status) << label;
  }
}

// The door's options, in any order: the form runs, as a door.
TEST(CommandLine, DoorOptionsRunTheFormAsADoor) {
  CommandLineRun r = run({"--door", "DOOR32.SYS"});
  // ASSERT, not EXPECT: door is dereferenced below, so the test must stop here if it is unset.
  ASSERT_TRUE(r.outcome.run_form);
  ASSERT_TRUE(r.outcome.door);
  EXPECT_EQ(r.outcome.door->drop_file, "DOOR32.SYS");
  // Without --socket the descriptor is -1, which no open file can have; 0 would be a valid one.
  EXPECT_EQ(r.outcome.door->socket_fd, -1);
  EXPECT_EQ(r.outcome.door->save_dir, ".");
  EXPECT_EQ(r.outcome.door->idle_minutes, 5);
  // Left unset instead of filled with a default, so "not chosen" stays distinct from a choice.
  EXPECT_FALSE(r.outcome.door->charset);
  EXPECT_FALSE(r.outcome.door->local);

  // --door comes last, so its absence can only be judged once the whole list is read. The idle
  // time of 0 must be kept as a value: taken as "not given", it would come out as the default 5.
  r = run({"--save-dir", "incoming", "--charset", "CP437", "--node", "3", "--idle", "0", "--socket", "7",
           "--door", "/bbs/node3/door32.sys"});
  ASSERT_TRUE(r.outcome.door);
  EXPECT_EQ(r.out + r.err, "");
  EXPECT_EQ(r.outcome.door->drop_file, "/bbs/node3/door32.sys");
  EXPECT_EQ(r.outcome.door->save_dir, "incoming");
  EXPECT_EQ(r.outcome.door->charset, Charset::cp437);
  EXPECT_EQ(r.outcome.door->node, 3);
  EXPECT_EQ(r.outcome.door->idle_minutes, 0);
  EXPECT_EQ(r.outcome.door->socket_fd, 7);

  // --local is enough by itself to run as a door, with no drop file named.
  r = run({"--local"});
  ASSERT_TRUE(r.outcome.door);
  EXPECT_TRUE(r.outcome.door->local);
  // Spellings with and without the hyphen and in either case. Only acceptance is checked here, not
  // which charset results.
  for (const char* charset : {"utf-8", "UTF8", "ascii"}) {
    r = run({"--local", "--charset", charset});
    EXPECT_TRUE(r.outcome.door) << charset;
  }
}

TEST(CommandLine, DoorOptionsRefuseWhatTheyDoNotTake) {
  struct Case {
    std::vector<std::string> args;
    std::string err;
  };
  // A value can fail in different ways: 'x' and '3x' are not whole numbers, while 70000 is one but
  // out of range. "-1" after --idle is read as its value, not as an option. An empty value is
  // refused as a value, where a missing one gets the "needs a value" message.
  const Case cases[] = {
      {{"--node", "3"}, "nodeapp: the door's options need '--door FILE', or '--local' to try it at the console\n"},
      {{"--door"}, "nodeapp: '--door' needs a value: --door FILE\n"},
      {{"--door", "D", "--node"}, "nodeapp: '--node' needs a value: --node N\n"},
      {{"--door", "D", "--node", "x"}, "nodeapp: '--node' does not take 'x'\n"},
      {{"--door", "D", "--node", "70000"}, "nodeapp: '--node' does not take '70000'\n"},
      {{"--door", "D", "--idle", "-1"}, "nodeapp: '--idle' does not take '-1'\n"},
      {{"--door", "D", "--socket", "3x"}, "nodeapp: '--socket' does not take '3x'\n"},
      {{"--door", "D", "--charset", "latin1"}, "nodeapp: '--charset' does not take 'latin1'\n"},
      {{"--door", ""}, "nodeapp: '--door' does not take ''\n"},
      {{"--door", "D", "--door", "E"}, "nodeapp: '--door' given twice\n"},
      {{"--door", "D", "--print", "A.APP"}, "nodeapp: '--print' cannot be given with the door's options\n"},
      {{"--door", "D", "--x"}, "nodeapp: unrecognized option '--x'\n"},
      {{"--door", "D", "A.APP"}, "nodeapp: the door takes no operand 'A.APP'\n"},
      {{"--local", "--socket", "3"}, "nodeapp: '--local' and '--socket' cannot be given together\n"},
  };
  for (const Case& c : cases) {
    const CommandLineRun r = run(c.args);
    // Every message in the table is different, so it serves as the label.
    EXPECT_FALSE(r.outcome.run_form) << c.err;
    EXPECT_EQ(r.outcome.status, 2) << c.err;
    EXPECT_EQ(r.err, c.err + kTry);
  }
}

// The options the program takes: each one is recognised, and the help names it.
const char* const kOptionNames[] = {"--help", "--version", "--print", "--json", "--csv", "--check", "--door",
                                    "--socket", "--charset", "--save-dir", "--node", "--idle", "--local"};

TEST(CommandLine, HelpNamesTheOptionsKeysFilesAndEnvironment) {
  const std::string help = help_text();
  for (const char* option : kOptionNames) {
    // The extra "x" stands in for a value or a file name. The run may still fail for another
    // reason; only the word "unrecognized" would mean that the option is unknown.
    EXPECT_EQ(run({option, "x"}).err.find("unrecognized"), std::string::npos) << option;
    EXPECT_NE(help.find(option), std::string::npos) << option;
  }
  for (const char* word : {"Usage: nodeapp", "F1", "Ctrl F5", "Ctrl F8", "Ctrl F10", "Alt 0",
                           ".APP", "TERM", "COLORTERM", "NO_COLOR"}) {
    EXPECT_NE(help.find(word), std::string::npos) << word;
  }
  // Fits a terminal of 80 columns, and every line ends.
  std::istringstream lines(help);
  for (std::string line; std::getline(lines, line);) EXPECT_LE(line.size(), 79u) << line;
  // getline also hands over a last line that lacks its newline, so the loop above cannot notice
  // that.
  EXPECT_EQ(help.back(), '\n');
}

TEST(CommandLine, VersionNamesTheProjectVersionAndLicence) {
  const std::string version = version_text();
  // Only the first line is compared; without a newline, find gives npos and substr takes the whole
  // text.
  EXPECT_EQ(version.substr(0, version.find('\n')), "nodeapp 1.0.0");
  EXPECT_NE(version.find("MIT"), std::string::npos);
  EXPECT_EQ(version.back(), '\n');
}

// The file operands of an option that takes them arrive in order (here each is named in turn
// as a file that is not there), "--" lets a file name start with a hyphen, and none at all is a
// usage error.
TEST(CommandLine, OptionWithFileOperands) {
  // Must be declared before in_scratch: locals are destroyed in reverse order, so the process
  // leaves the folder before its owner goes.
  const testing_support::ScratchDir scratch;
  // Back to the folder of before however the test ends.
  struct InFolder {
    // Initialised before the constructor's body changes the folder, so it holds the old one.
    std::filesystem::path saved = std::filesystem::current_path();
    explicit InFolder(const std::filesystem::path& p) { std::filesystem::current_path(p); }
    ~InFolder() { std::filesystem::current_path(saved); }
  } in_scratch(scratch.path());
  const auto missing = [](const std::string& file) { return "nodeapp: " + file + ": No such file or directory\n"; };
  struct Case {
    std::vector<std::string> args;
    std::string err;
    int status;
  };
  // The "-x.APP" case expects no complaint about A.APP, so the options are all checked before any
  // file is opened. After the first "--" everything is a file name, even a second "--"; the first
  // does not itself count as an operand.
  const Case cases[] = {
      {{"--print", "A.APP"}, missing("A.APP"), 1},
      // ("-" is standard input: tests/cli/command_line.sh runs it.)
      {{"--print", "A.APP", "b.app", "-x.APP"}, "nodeapp: unrecognized option '-x.APP'\n" + kTry, 2},
      {{"--print", "A.APP", "b.app", "C.APP"}, missing("A.APP") + missing("b.app") + missing("C.APP"), 1},
      {{"--print", "--", "-odd.APP", "--"}, missing("-odd.APP") + missing("--"), 1},
      {{"--print", "A.APP", "--help"}, "nodeapp: '--print' and '--help' cannot be given together\n" + kTry, 2},
      {{"--print", "A.APP", "-h"}, "nodeapp: '--print' and '--help' cannot be given together\n" + kTry, 2},
      {{"--print", "A.APP", "-x"}, "nodeapp: unrecognized option '-x'\n" + kTry, 2},
      {{"--print"}, "nodeapp: missing file operand after '--print'\n" + kTry, 2},
      {{"--print", "--"}, "nodeapp: missing file operand after '--print'\n" + kTry, 2},
  };
  for (const Case& c : cases) {
    const CommandLineRun r = run(c.args);
    // Each case starts with --print, so the last argument tells them apart better.
    const std::string label = c.args.back() + " (" + std::to_string(c.args.size()) + ")";
    EXPECT_FALSE(r.outcome.run_form) << label;
    EXPECT_EQ(r.outcome.status, c.status) << label;
    EXPECT_EQ(r.err, c.err) << label;
    EXPECT_EQ(r.out, "") << label;
  }
}

// The report options read host paths and leave the program's locale as it was.
TEST(CommandLine, ReportOptionsReadFilesAndLeaveTheLocale) {
  const testing_support::ScratchDir scratch;
  const std::string dir = scratch.path().string();
  using testing_support::crlf_lines, testing_support::file_lines, testing_support::values_with;
  // Only the age is filled in. That gives --print its "Your Age: 42", and the name left blank
  // gives --check its problem to report.
  const std::string file = crlf_lines(file_lines(values_with({{2, "42"}})));
  {
    // Binary mode keeps the line ends as built; text mode on Windows would add a second CR. Each
    // temporary stream closes at the end of its statement, so the files are complete before the
    // first run.
    std::ofstream(dir + "/GOOD.APP", std::ios::binary) << file;
    // Cut after 20 bytes, so that reading runs out of input.
    std::ofstream(dir + "/SHORT.APP", std::ios::binary) << file.substr(0, 20);
  }
  // A null locale only asks for the current one. The answer is copied because a later setlocale
  // call may overwrite the buffer it points to.
  const std::string before = std::setlocale(LC_CTYPE, nullptr);
  struct Case {
    std::vector<std::string> args;
    int status;
    // Just the beginning of the output, so an empty string here accepts any output; err is
    // compared whole.
    std::string out_start;
    std::string err;
  };
  const std::string good = dir + "/GOOD.APP";
  const std::string bad = dir + "/SHORT.APP";
  // The path as a JSON string holds it: a Windows path has backslashes.
  std::string good_json;
  // C:\t becomes C:\\t. Nothing but the backslash is escaped, so the scratch path must hold no
  // quote or control character.
  for (char ch : good) {
    if (ch == '\\') good_json += '\\';
    good_json += ch;
  }
  // The closing line of --check, with its counts fixed: each case that expects it must name
  // exactly one file. A file that cannot be read counts too.
  const std::string missing = "nodeapp: 1 of 1 application needs a second look\n";
  // A bad file makes the status 1 but does not stop the good one after it from being printed.
  // After "--", "--check" is a file name and no longer an option.
  const Case cases[] = {
      {{"--print", good}, 0, "==> " + good + " <==\nYour Name:\nYour Age: 42\n", ""},
      {{"--print", bad, good}, 1, "==> " + good + " <==\n", "nodeapp: " + bad + ": Input past end of file\n"},
#ifndef _WIN32  // Windows' file systems ignore the case of names
      // Host paths: the case of a name counts.
      {{"--print", dir + "/good.app"}, 1, "", "nodeapp: " + dir + "/good.app: No such file or directory\n"},
#endif
      {{"--json", good}, 0, "[\n  {\n    \"file\": \"" + good_json + "\",\n", ""},
      {{"--csv", good}, 0, "file,name,age,", ""},
      {{"--check", good}, 1, good + ": Your Name: required answer missing [missing]\n", missing},
      {{"--check", "--", bad}, 1, "", "nodeapp: " + bad + ": Input past end of file\n" + missing},
      // --check and --json go together, in either order, as JSON of the problems.
      {{"--check", "--json", good}, 1, "[\n  {\"file\": \"" + good_json + "\", \"field\": \"name\"", missing},
      {{"--json", good, "--check"}, 1, "[\n  {\"file\": \"" + good_json + "\", \"field\": \"name\"", missing},
      {{"--json", "--", good, "--check"}, 1, "", "nodeapp: --check: No such file or directory\n"},
      {{"--check", "--csv", good}, 2, "", "nodeapp: '--check' and '--csv' cannot be given together\n" + kTry},
      {{"--print", "--json", good}, 2, "", "nodeapp: '--print' and '--json' cannot be given together\n" + kTry},
      {{"--check"}, 2, "", "nodeapp: missing file operand after '--check'\n" + kTry},
      {{"--check", "--json"}, 2, "", "nodeapp: missing file operand after '--check'\n" + kTry},
  };
  for (const Case& c : cases) {
    const std::string label = c.args[0] + " (" + std::to_string(c.args.size()) + ")";
    const CommandLineRun r = run(c.args);
    EXPECT_EQ(r.outcome.status, c.status) << label;
    EXPECT_EQ(r.out.substr(0, c.out_start.size()), c.out_start) << label;
    EXPECT_EQ(r.err, c.err) << label;
    // `before` is taken once, so a changed locale would fail the later cases too: the first label
    // reported names the culprit.
    EXPECT_EQ(std::string(std::setlocale(LC_CTYPE, nullptr)), before) << label;
  }
}

}  // namespace
}  // namespace nodeapp
