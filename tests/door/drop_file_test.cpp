/*
 * Checks that a drop file's name and text turn into the right caller, line and session values.
 * Sample files are held as lists of lines; helpers shorten the list or replace a line, join it
 * into file text, pass it to read_drop_file and print the result as one line of text, which the
 * tables compare with an expected line. Line numbers count from 1 here, as in descriptions of
 * these formats. The samples are shared by the tests and are constant, so a variant is made from a
 * copy and no test depends on the order in which the tests run.
 */
#include "door/drop_file.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace nodeapp {
namespace {

using Lines = std::vector<std::string>;

// The end goes after the last line too, so the text closes with a line end; a test that needs a
// file cut short has to cut the joined text or append to it.
std::string join(const Lines& lines, std::string_view end = "\r\n") {
  std::string r;
  for (const std::string& l : lines) {
    r += l;
    r += end;
  }
  return r;
}

// The first `n` lines only, as a system that writes an older, shorter form leaves them.
Lines first(const Lines& lines, std::size_t n) { return Lines(lines.begin(), lines.begin() + n); }

// Takes the list by value, so the shared sample stays as it is and calls can be nested to change
// several lines. The number counts from 1, and at() throws for 0 or for a line past the end
// instead of writing outside the list: a sample has to be long enough before a line can be
// replaced.
Lines with_line(Lines lines, std::size_t number, std::string text) {
  lines.at(number - 1) = std::move(text);
  return lines;
}

// The names are part of the expected strings below, so a change of spelling here breaks those
// rows. With no default in the switch, a compiler that checks switches over enums can point out a
// kind added later; the "?" is left for a value outside the enum.
const char* kind_name(DropFileKind k) {
  switch (k) {
    case DropFileKind::unknown: return "unknown";
    case DropFileKind::door32_sys: return "DOOR32.SYS";
    case DropFileKind::door_sys: return "DOOR.SYS";
    case DropFileKind::dorinfo_def: return "DORINFOx.DEF";
  }
  return "?";
}

// An absent number prints as "-" and a zero as "0", so a row can tell a handle of 0 from no
// handle.
std::string shown(const std::optional<int>& n) { return n ? std::to_string(*n) : "-"; }

// Tests for absence first, since reading an empty optional is undefined; "-" then means the file
// gave no usable type.
std::string shown(const std::optional<CommType>& c) {
  if (!c) return "-";
  switch (*c) {
    case CommType::local: return "local";
    case CommType::serial: return "serial";
    case CommType::telnet: return "telnet";
  }
  return "?";
}

// Emulation has its own unknown value instead of an optional, yet prints the same "-", so a row
// reads alike for whatever is not known.
std::string shown(Emulation e) {
  switch (e) {
    case Emulation::unknown: return "-";
    case Emulation::ascii: return "ascii";
    case Emulation::ansi: return "ansi";
  }
  return "?";
}

// Every field in one line, so that a table row's failure shows all that differs.
std::string describe(const DropFile& d) {
  // The texts stand in quotes, so an empty one shows as '' and a blank left at either end is
  // visible in the comparison.
  return std::string(kind_name(d.kind)) + " comm " + shown(d.comm_type) + " handle " +
         shown(d.comm_handle) + " name '" + d.caller_name + "' alias '" + d.alias + "' from '" +
         d.location + "' home '" + d.home_phone + "' work '" + d.work_phone + "' minutes " +
         shown(d.minutes_left) + " emulation " + shown(d.emulation) + " node " + shown(d.node);
}

// Goes through the public entry point, so a row covers the choice of the kind as well as the
// reading of its lines.
std::string read(std::string_view name, const std::string& content) {
  return describe(read_drop_file(name, content));
}

// Samples as three systems might write them for one caller each.
const Lines kDoor32 = {
    "2", "412", "38400", "Harbour Light BBS v2.1", "17", "Ingrid Bergmann", "Skipper", "50",
    "45", "1", "3"};

// Builds the sample from numbered pairs, so a value can be checked against its line number without
// counting through 52 strings.
Lines door_sys() {
  Lines l(52, "");
  const std::vector<std::pair<std::size_t, std::string>> set = {
      {1, "COM1:"}, {2, "38400"}, {3, "8"}, {4, "2"}, {5, "38400"}, {6, "Y"}, {7, "N"},
      {8, "Y"}, {9, "Y"}, {10, "Hannes Kr\x94ger"}, {11, "Bremen, Germany"},
      {12, "0421-555-0199"}, {13, "0421-555-0123"}, {14, "SECRET"}, {15, "30"}, {16, "112"},
      {17, "05/17/94"}, {18, "3540"}, {19, "59"}, {20, "GR"}, {21, "24"}, {22, "N"},
      {23, "1,2"}, {24, "1"}, {25, "12/31/99"}, {26, "88"}, {27, "Z"}, {28, "4"}, {29, "19"},
      {30, "0"}, {31, "2048"}, {32, "02/03/70"}, {33, "C:\\BBS\\MAIN"}, {34, "C:\\BBS\\GEN"},
      {35, "Otto Meyer"}, {36, "Seebaer"}, {37, "04:30"}, {38, "Y"}, {39, "N"}, {40, "Y"},
      {41, "7"}, {42, "0"}, {43, "05/16/94"}, {44, "21:07"}, {45, "19:40"}, {46, "99"},
      {47, "0"}, {48, "120"}, {49, "800"}, {50, "Hi there"}, {51, "3"}, {52, "1"}};
  for (const auto& [n, text] : set) l[n - 1] = text;
  return l;
}
const Lines kDoorSys = door_sys();

// Code page 437: 0x9A is Ü, 0x81 ü, 0x94 ö.
const Lines kDorinfo = {
    "HARBOUR LIGHT BBS", "OTTO", "MEYER", "COM1", "38400 BAUD,N,8,1", "0", "J\x9aRGEN",
    "M\x81LLER", "Hamburg, Germany", "1", "30", "60"};

const std::string kDoor32Read =
    "DOOR32.SYS comm telnet handle 412 name 'Ingrid Bergmann' alias 'Skipper' from '' home '' "
    "work '' minutes 45 emulation ansi node 3";
const std::string kDoorSysRead =
    "DOOR.SYS comm serial handle - name 'Hannes Kr\x94ger' alias 'Seebaer' from 'Bremen, "
    "Germany' home '0421-555-0199' work '0421-555-0123' minutes 59 emulation ansi node 2";
const std::string kDorinfoRead =
    "DORINFOx.DEF comm serial handle - name 'J\x9aRGEN M\x81LLER' alias '' from 'Hamburg, "
    "Germany' home '' work '' minutes 60 emulation ansi node 1";

// One row: a label for the failure message, the file name and text to read, and the line
// describe() should print for them.
struct Case {
  const char* what;
  std::string name;
  std::string content;
  std::string expected;
};

// The trace names the row in a failure message. EXPECT_EQ lets the loop go on, so one run reports
// the failing rows together.
void check_table(const std::vector<Case>& cases) {
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.what) + " (" + c.name + ")");
    EXPECT_EQ(read(c.name, c.content), c.expected);
  }
}

// The first three rows read the samples whole; the rest change just the connection lines, so the
// caller's fields must come out as before. In the local DOOR32.SYS the handle line is "0" and is
// reported as 0, not as missing.
TEST(DropFile, SamplesOfEachKind) {
  check_table({
      {"DOOR32.SYS", "DOOR32.SYS", join(kDoor32), kDoor32Read},
      {"DOOR.SYS", "DOOR.SYS", join(kDoorSys), kDoorSysRead},
      {"DORINFO1.DEF", "DORINFO1.DEF", join(kDorinfo), kDorinfoRead},
      {"local DOOR32.SYS", "DOOR32.SYS", join(with_line(with_line(kDoor32, 1, "0"), 2, "0")),
       "DOOR32.SYS comm local handle 0 name 'Ingrid Bergmann' alias 'Skipper' from '' home '' "
       "work '' minutes 45 emulation ansi node 3"},
      {"DOOR32.SYS on a serial port", "DOOR32.SYS", join(with_line(kDoor32, 1, "1")),
       "DOOR32.SYS comm serial handle 412 name 'Ingrid Bergmann' alias 'Skipper' from '' "
       "home '' work '' minutes 45 emulation ansi node 3"},
      {"local DOOR.SYS", "DOOR.SYS", join(with_line(kDoorSys, 1, "COM0:")),
       "DOOR.SYS comm local handle - name 'Hannes Kr\x94ger' alias 'Seebaer' from 'Bremen, "
       "Germany' home '0421-555-0199' work '0421-555-0123' minutes 59 emulation ansi node 2"},
      {"local DORINFO", "DORINFO1.DEF", join(with_line(kDorinfo, 4, "COM0")),
       "DORINFOx.DEF comm local handle - name 'J\x9aRGEN M\x81LLER' alias '' from 'Hamburg, "
       "Germany' home '' work '' minutes 60 emulation ansi node 1"},
  });
}

// The same text is read with CR LF, LF, CR and a mixture, and must give the same result, since a
// line end misread as two would shift the fields after it.
TEST(DropFile, AnyLineEnds) {
  for (const Case& c : std::vector<Case>{{"", "DOOR32.SYS", join(kDoor32), kDoor32Read},
                                        {"", "DOOR.SYS", join(kDoorSys), kDoorSysRead},
                                        {"", "DORINFO1.DEF", join(kDorinfo), kDorinfoRead}}) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(read(c.name, c.content), c.expected);
    std::string lf, cr, mixed;
    for (std::size_t i = 0; i < c.content.size(); ++i) {
      // The CR of the joined text is skipped, so the LF alone marks where a line ends and each
      // variant can write its own end there.
      if (c.content[i] == '\r') continue;
      const bool end = c.content[i] == '\n';
      lf += c.content[i];
      cr += end ? '\r' : c.content[i];
      // The position in the original text picks the end. In the DOOR32.SYS sample the first LF is
      // at index 2, which leaves 2 and gives CR LF; the second is at 7, which leaves 1 and gives a
      // lone CR. This works because the samples have no empty lines: a CR end followed by an LF
      // that closes an empty line would read as one end.
      mixed += end ? (i % 3 == 0 ? "\n" : i % 3 == 1 ? "\r" : "\r\n") : std::string(1, c.content[i]);
    }
    EXPECT_EQ(read(c.name, lf), c.expected) << "LF";
    EXPECT_EQ(read(c.name, cr), c.expected) << "CR";
    EXPECT_EQ(read(c.name, mixed), c.expected) << "mixed";
    // The last line without its end, as some editors save it.
    EXPECT_EQ(read(c.name, lf.substr(0, lf.size() - 1)), c.expected) << "no end on the last line";
  }
}

// The directory part may end in a slash, a backslash or a drive's colon, and letter case does not
// count in the name.
TEST(DropFile, KindFromTheNameInAnyCaseAfterAPath) {
  const std::string dorinfo = join(kDorinfo);
  // The text is the same in these rows, so the expected lines differ in the node alone.
  const auto node = [](const char* n) {
    return "DORINFOx.DEF comm serial handle - name 'J\x9aRGEN M\x81LLER' alias '' from 'Hamburg, "
           "Germany' home '' work '' minutes 60 emulation ansi node " + std::string(n);
  };
  // The node is one hex digit before the extension: A gives 10 and f gives 15. With G or with
  // nothing in that place the file is still read as DORINFOx.DEF, but its node is unknown rather
  // than 0, which is a node of its own.
  check_table({
      {"lower case", "door32.sys", join(kDoor32), kDoor32Read},
      {"mixed case after a path", "/var/bbs/node3/Door32.Sys", join(kDoor32), kDoor32Read},
      {"DOS path", "C:\\BBS\\NODE2\\door.sys", join(kDoorSys), kDoorSysRead},
      {"drive only", "D:DOOR.SYS", join(kDoorSys), kDoorSysRead},
      {"lower case", "dorinfo1.def", dorinfo, kDorinfoRead},
      {"node 7", "node7/DORINFO7.DEF", dorinfo, node("7")},
      {"node 0", "DORINFO0.DEF", dorinfo, node("0")},
      {"node 10 in hex", "DORINFOA.DEF", dorinfo, node("10")},
      {"node 15 in hex, lower case", "dorinfof.def", dorinfo, node("15")},
      {"no node in the name", "DORINFO.DEF", dorinfo, node("-")},
      {"a letter past hex", "DORINFOG.DEF", dorinfo, node("-")},
      // Not a name of the kind: the content tells, and the node is not known.
      {"two digits", "DORINFO12.DEF", dorinfo, node("-")},
      {"other extension", "DORINFO1.TXT", dorinfo, node("-")},
  });
}

// When the name tells nothing, the first lines have to fit a kind's pattern. A file that fits none
// gives kind unknown with its fields unset, not an error.
TEST(DropFile, KindFromTheContentWhenTheNameDoesNotTell) {
  const std::string nothing =
      "unknown comm - handle - name '' alias '' from '' home '' work '' minutes - emulation - "
      "node -";
  check_table({
      {"DOOR32.SYS", "drop.txt", join(kDoor32), kDoor32Read},
      {"DOOR.SYS", "", join(kDoorSys), kDoorSysRead},
      {"DOOR.SYS in lower case", "x", join(with_line(kDoorSys, 1, "com2")), kDoorSysRead},
      {"DORINFOx.DEF", "/tmp/dropfile", join(kDorinfo),
       "DORINFOx.DEF comm serial handle - name 'J\x9aRGEN M\x81LLER' alias '' from 'Hamburg, "
       "Germany' home '' work '' minutes 60 emulation ansi node -"},
      {"a short DOOR32.SYS", "drop", join(first(kDoor32, 3)),
       "DOOR32.SYS comm telnet handle 412 name '' alias '' from '' home '' work '' minutes - "
       "emulation - node -"},
      {"empty", "drop", "", nothing},
      {"text", "README", "Hello\r\nworld\r\n", nothing},
      {"numbers, but no comm type", "drop", "7\r\n412\r\n38400\r\n", nothing},
      {"DOOR32.SYS without a baud rate", "drop", "2\r\n412\r\nfast\r\n", nothing},
      {"a COM port without a baud rate after it", "drop",
       join(with_line(kDorinfo, 5, "BAUD 38400")), nothing},
      {"junk", "drop", std::string("\0\xff\x1b[2J\n\n\nCOM\n", 13), nothing},
  });
}

// A system writes the name it means: DOOR32.SYS lines in a file named DOOR.SYS are read as
// DOOR.SYS lines, and give nothing where those do not fit.
TEST(DropFile, TheNameWinsOverTheContent) {
  check_table({
      {"DOOR32 lines as DOOR.SYS", "DOOR.SYS", join(kDoor32),
       "DOOR.SYS comm - handle - name '1' alias '' from '3' home '' work '' minutes - emulation - "
       "node -"},
      {"DOOR.SYS lines as DOOR32.SYS", "DOOR32.SYS", join(kDoorSys),
       "DOOR32.SYS comm - handle 38400 name 'Y' alias 'N' from '' home '' work '' minutes - "
       "emulation - node -"},
  });
}

TEST(DropFile, MissingAndEmptyLinesAreNotKnown) {
  check_table({
      {"DOOR32.SYS to the alias", "DOOR32.SYS", join(first(kDoor32, 7)),
       "DOOR32.SYS comm telnet handle 412 name 'Ingrid Bergmann' alias 'Skipper' from '' home '' "
       "work '' minutes - emulation - node -"},
      {"DOOR32.SYS to the minutes", "DOOR32.SYS", join(first(kDoor32, 9)),
       "DOOR32.SYS comm telnet handle 412 name 'Ingrid Bergmann' alias 'Skipper' from '' home '' "
       "work '' minutes 45 emulation - node -"},
      {"DOOR32.SYS with empty lines", "DOOR32.SYS",
       join(with_line(with_line(with_line(kDoor32, 2, ""), 6, ""), 9, "")),
       "DOOR32.SYS comm telnet handle - name '' alias 'Skipper' from '' home '' work '' "
       "minutes - emulation ansi node 3"},
      {"DOOR32.SYS: only empty lines", "DOOR32.SYS", "\r\n\r\n\r\n\r\n\r\n\r\n\r\n\r\n\r\n\r\n\r\n",
       "DOOR32.SYS comm - handle - name '' alias '' from '' home '' work '' minutes - emulation - "
       "node -"},
      {"DOOR32.SYS cut in a line", "DOOR32.SYS", "2\r\n41",
       "DOOR32.SYS comm telnet handle 41 name '' alias '' from '' home '' work '' minutes - "
       "emulation - node -"},
      {"DOOR.SYS of 31 lines", "DOOR.SYS", join(first(kDoorSys, 31)),
       "DOOR.SYS comm serial handle - name 'Hannes Kr\x94ger' alias '' from 'Bremen, Germany' "
       "home '0421-555-0199' work '0421-555-0123' minutes 59 emulation ansi node 2"},
      {"DOOR.SYS to the home phone", "DOOR.SYS", join(first(kDoorSys, 12)),
       "DOOR.SYS comm serial handle - name 'Hannes Kr\x94ger' alias '' from 'Bremen, Germany' "
       "home '0421-555-0199' work '' minutes - emulation - node 2"},
      {"DORINFO to the first name", "DORINFO1.DEF", join(first(kDorinfo, 7)),
       "DORINFOx.DEF comm serial handle - name 'J\x9aRGEN' alias '' from '' home '' work '' "
       "minutes - emulation - node 1"},
      {"DORINFO without a first name", "DORINFO1.DEF", join(with_line(kDorinfo, 7, "")),
       "DORINFOx.DEF comm serial handle - name 'M\x81LLER' alias '' from 'Hamburg, Germany' "
       "home '' work '' minutes 60 emulation ansi node 1"},
      {"DORINFO without a last name", "DORINFO1.DEF", join(with_line(kDorinfo, 8, "  ")),
       "DORINFOx.DEF comm serial handle - name 'J\x9aRGEN' alias '' from 'Hamburg, Germany' "
       "home '' work '' minutes 60 emulation ansi node 1"},
  });
}

// The system's name and its sysop's lines stand where a careless reader would look for the
// caller: they never become the caller's.
TEST(DropFile, TheSysopsLinesAreNeverTheCallers) {
  check_table({
      {"DORINFO with the sysop's lines only", "DORINFO1.DEF", join(first(kDorinfo, 6)),
       "DORINFOx.DEF comm serial handle - name '' alias '' from '' home '' work '' minutes - "
       "emulation - node 1"},
      {"DORINFO with empty caller's lines", "DORINFO1.DEF",
       join(with_line(with_line(kDorinfo, 7, ""), 8, "")),
       "DORINFOx.DEF comm serial handle - name '' alias '' from 'Hamburg, Germany' home '' "
       "work '' minutes 60 emulation ansi node 1"},
      {"DOOR.SYS without the caller's name and alias", "DOOR.SYS",
       join(with_line(with_line(kDoorSys, 10, ""), 36, "")),
       "DOOR.SYS comm serial handle - name '' alias '' from 'Bremen, Germany' "
       "home '0421-555-0199' work '0421-555-0123' minutes 59 emulation ansi node 2"},
      {"DOOR.SYS that ends at the sysop's name", "DOOR.SYS", join(first(kDoorSys, 35)),
       "DOOR.SYS comm serial handle - name 'Hannes Kr\x94ger' alias '' from 'Bremen, Germany' "
       "home '0421-555-0199' work '0421-555-0123' minutes 59 emulation ansi node 2"},
      {"DOOR32.SYS with the system's name only", "DOOR32.SYS", join(first(kDoor32, 5)),
       "DOOR32.SYS comm telnet handle 412 name '' alias '' from '' home '' work '' minutes - "
       "emulation - node -"},
  });
}

// Text that is not a plain decimal number, or is above the field's limit, makes the field unknown;
// it is not clamped, wrapped or read up to the first wrong character.
TEST(DropFile, NumbersAreDigitsWithinRange) {
  struct N {
    std::string text;
    std::string minutes;  // as DOOR32.SYS line 9
  };
  // Blanks around the digits and leading zeros are accepted, so "045" is 45 and not octal. A sign,
  // a blank between digits, a unit or a hex prefix is refused. The limit for minutes is 100000
  // itself, so 100001 is unknown, and a number too long for an integer must end the same way
  // instead of overflowing.
  const std::vector<N> minutes = {
      {"45", "45"}, {" 45 ", "45"}, {"\t45", "45"}, {"045", "45"}, {"0", "0"},
      {"100000", "100000"}, {"100001", "-"}, {"99999999999999999999999", "-"}, {"-5", "-"},
      {"+5", "-"}, {"4 5", "-"}, {"45 min", "-"}, {"4.5", "-"}, {"0x2d", "-"}, {"", "-"},
      {"\xd9\xa4", "-"}};
  for (const N& n : minutes) {
    SCOPED_TRACE("minutes '" + n.text + "'");
    EXPECT_EQ(shown(read_drop_file("DOOR32.SYS", join(with_line(kDoor32, 9, n.text))).minutes_left),
              n.minutes);
  }
  // Gives back the whole result, so the checks below can look at one field while the other lines
  // keep their sample values.
  const auto door32 = [](std::size_t line, const char* text) {
    return read_drop_file("DOOR32.SYS", join(with_line(kDoor32, line, text)));
  };
  // The pairs test both sides of a limit: a node may be up to 65535, and a handle up to
  // 2147483647, the largest 32-bit signed value. One more gives "-" instead of a negative number.
  EXPECT_EQ(shown(door32(11, "65535").node), "65535");
  EXPECT_EQ(shown(door32(11, "65536").node), "-");
  EXPECT_EQ(shown(door32(2, "2147483647").comm_handle), "2147483647");
  EXPECT_EQ(shown(door32(2, "2147483648").comm_handle), "-");
  EXPECT_EQ(shown(door32(1, "3").comm_type), "-");
  EXPECT_EQ(shown(door32(1, "-1").comm_type), "-");
  // The comm type is compared as a number and not as text, so a leading zero does no harm.
  EXPECT_EQ(shown(door32(1, "02").comm_type), "telnet");
  const auto door_sys_node = [](const char* text) {
    return shown(read_drop_file("DOOR.SYS", join(with_line(kDoorSys, 4, text))).node);
  };
  EXPECT_EQ(door_sys_node("12"), "12");
  EXPECT_EQ(door_sys_node("node 12"), "-");
  // Port 0 means a local session and another number a serial one. The colon may be missing, but a
  // second one, a missing number or another device's name leaves the type unknown.
  const auto com = [](const char* text) {
    return shown(read_drop_file("DOOR.SYS", join(with_line(kDoorSys, 1, text))).comm_type);
  };
  EXPECT_EQ(com("COM0:"), "local");
  EXPECT_EQ(com("com3"), "serial");
  EXPECT_EQ(com("COM:"), "-");
  EXPECT_EQ(com("COM1::"), "-");
  EXPECT_EQ(com("LPT1:"), "-");
}

TEST(DropFile, EmulationOfEachKind) {
  // One row replaces a single line of a sample; the line number differs by kind, as the emulation
  // stands on 10, 20 or 10.
  struct G {
    std::string name;
    Lines lines;
    std::size_t line;
    std::string text;
    Emulation emulation;
  };
  // DOOR32.SYS takes 0 as ascii and 1 to 4 as ansi, while DORINFOx.DEF stops at 2, so "3" is ansi
  // in one kind and unknown in the other. DOOR.SYS uses letter codes in either case, and the digit
  // "1" means nothing there. A code outside its kind's set gives unknown rather than ascii, so
  // that a later step can still decide.
  const std::vector<G> cases = {
      {"DOOR32.SYS", kDoor32, 10, "0", Emulation::ascii},
      {"DOOR32.SYS", kDoor32, 10, "1", Emulation::ansi},
      {"DOOR32.SYS", kDoor32, 10, "2", Emulation::ansi},
      {"DOOR32.SYS", kDoor32, 10, "3", Emulation::ansi},
      {"DOOR32.SYS", kDoor32, 10, "4", Emulation::ansi},
      {"DOOR32.SYS", kDoor32, 10, "5", Emulation::unknown},
      {"DOOR32.SYS", kDoor32, 10, "ANSI", Emulation::unknown},
      {"DOOR.SYS", kDoorSys, 20, "GR", Emulation::ansi},
      {"DOOR.SYS", kDoorSys, 20, "gr", Emulation::ansi},
      {"DOOR.SYS", kDoorSys, 20, "NG", Emulation::ascii},
      {"DOOR.SYS", kDoorSys, 20, "7E", Emulation::ansi},
      {"DOOR.SYS", kDoorSys, 20, "RIP", Emulation::ansi},
      {"DOOR.SYS", kDoorSys, 20, "1", Emulation::unknown},
      {"DOOR.SYS", kDoorSys, 20, "", Emulation::unknown},
      {"DORINFO1.DEF", kDorinfo, 10, "0", Emulation::ascii},
      {"DORINFO1.DEF", kDorinfo, 10, "1", Emulation::ansi},
      {"DORINFO1.DEF", kDorinfo, 10, "2", Emulation::ansi},
      {"DORINFO1.DEF", kDorinfo, 10, "3", Emulation::unknown},
      {"DORINFO1.DEF", kDorinfo, 10, "GR", Emulation::unknown},
  };
  for (const G& g : cases) {
    SCOPED_TRACE(g.name + " '" + g.text + "'");
    EXPECT_EQ(read_drop_file(g.name, join(with_line(g.lines, g.line, g.text))).emulation,
              g.emulation);
  }
}

TEST(DropFile, ValuesAreTrimmedAndFreeOfControls) {
  // The tab between the words turns into a blank, while blanks and tabs at the ends go. In the
  // alias the ESC, BEL and DEL bytes are dropped one by one, not the escape sequence as a unit,
  // which is why the harmless text "[5m" is left.
  const Lines l =
      with_line(with_line(kDoor32, 6, "  Ingrid\tBergmann \t "), 7, "\x1b[5mSkip\x07per\x7f");
  const DropFile d = read_drop_file("DOOR32.SYS", join(l));
  EXPECT_EQ(d.caller_name, "Ingrid Bergmann");
  EXPECT_EQ(d.alias, "[5mSkipper");
  // NUL, as a padded record leaves it, is dropped too; the bytes of code page 437 stay.
  const std::string padded("K\x94ln\0\0", 6);
  // The value was built with its length, 6, so that the two NULs are in the file; without it the
  // string would stop after four bytes and the test would prove nothing.
  const DropFile n = read_drop_file("DOOR.SYS", join(with_line(kDoorSys, 11, padded)));
  EXPECT_EQ(n.location, "K\x94ln");
}

TEST(DropFile, HostileFilesAreCutNotRead) {
  // A line of a megabyte is cut; the lines after it are still read in their places.
  const std::string long_name(1'000'000, 'A');
  const DropFile d = read_drop_file("DOOR32.SYS", join(with_line(kDoor32, 6, long_name)));
  EXPECT_EQ(d.caller_name, std::string(kDropFileMaxLine, 'A'));
  EXPECT_EQ(d.alias, "Skipper");
  EXPECT_EQ(shown(d.minutes_left), "45");
  // A blank at the cut is trimmed like any other.
  const DropFile b = read_drop_file("DOOR32.SYS",
      join(with_line(kDoor32, 6, std::string(kDropFileMaxLine - 1, 'B') + "  CCC")));
  // The kept part is the B's and one blank, exactly kDropFileMaxLine bytes; the second blank and
  // the C's fall beyond the cut. Trimming has to come after cutting, or that one blank would stay
  // in the name.
  EXPECT_EQ(b.caller_name, std::string(kDropFileMaxLine - 1, 'B'));
  // A Ctrl Z ends the file, as a DOS editor leaves one.
  EXPECT_EQ(read("DOOR32.SYS", join(kDoor32) + "\x1a" + "junk\r\n"), kDoor32Read);
  const DropFile z = read_drop_file("DOOR32.SYS", join(first(kDoor32, 8)) + "\x1a" + "45\r\n");
  EXPECT_EQ(shown(z.minutes_left), "-");
  // Lines after the last one a kind has change nothing.
  Lines many = kDoorSys;
  // These would read as port names if a reader went on or started over, so an unchanged result
  // shows that the lines past 52 are left alone.
  many.insert(many.end(), 100'000, "COM1:");
  EXPECT_EQ(read("DOOR.SYS", join(many)), kDoorSysRead);
}

}  // namespace
}  // namespace nodeapp
