/*
 * Checks how a file name is quoted for a shell, one table row per name. A name comes out bare, in
 * single or double quotes, or in pieces with $'...' escapes, depending on its bytes and the
 * character set.
 */
#include "platform/shell_quote.h"

#include <gtest/gtest.h>

#include <string>

namespace nodeapp {
namespace {

// Each expected form is what `ls --quoting-style=shell-escape` (GNU coreutils 9.1) printed for
// the name, in a UTF-8 locale unless the case says otherwise.
TEST(ShellQuoted, AsTheGnuToolsQuoteNames) {
  struct Case {
    std::string name;
    Charset charset;
    std::string quoted;
  };
  // Double quotes serve for "it's", but in "a'b$c" they would let the shell expand $b, so the
  // apostrophe is written as '\'' between single-quoted pieces. A name that begins with an escaped
  // byte gets an empty '' in front.
  const Case cases[] = {
      {"plain.APP", Charset::utf8, "plain.APP"},
      {"a:b,c+d@e%f-g{h}i]j", Charset::utf8, "a:b,c+d@e%f-g{h}i]j"},
      {"x#y~", Charset::utf8, "x#y~"},
      {"#x", Charset::utf8, "'#x'"},
      {"~x", Charset::utf8, "'~x'"},
      {"a b", Charset::utf8, "'a b'"},
      {"a=b", Charset::utf8, "'a=b'"},
#ifdef _WIN32
      {"back\\slash", Charset::utf8, "back\\slash"},  // a Windows path's separator
#else
      {"back\\slash", Charset::utf8, "'back\\slash'"},
#endif
      {"a$b", Charset::utf8, "'a$b'"},
      {"it's", Charset::utf8, "\"it's\""},
      {"a'b$c", Charset::utf8, "'a'\\''b$c'"},
      {"a\x1b" "b", Charset::utf8, "'a'$'\\033''b'"},
      {"\x1b" "b", Charset::utf8, "''$'\\033''b'"},
      {"\x1b\x1b", Charset::utf8, "''$'\\033\\033'"},
      {"a\nb", Charset::utf8, "'a'$'\\n''b'"},
      {"a\tb", Charset::utf8, "'a'$'\\t''b'"},
      {"del\x7f", Charset::utf8, "'del'$'\\177'"},
      {"caf\xc3\xa9", Charset::utf8, "caf\xc3\xa9"},
      {"caf\xc3\xa9", Charset::ascii, "'caf'$'\\303\\251'"},
      {"c1\xc2\x9bz", Charset::utf8, "'c1'$'\\302\\233''z'"},  // a C1 control: CSI
      {"x\xffy", Charset::utf8, "'x'$'\\377''y'"},
      {"caf\xe9", Charset::latin1, "caf\xe9"},
      {"c1\x9b", Charset::latin1, "'c1'$'\\233'"},
      {"", Charset::utf8, "''"},
  };
  for (const Case& c : cases) {
    // Traces the quoted form because a name may hold raw control bytes, which that form spells out
    // as escapes.
    SCOPED_TRACE(c.quoted);
    EXPECT_EQ(shell_quoted(c.name, c.charset), c.quoted);
  }
}

}  // namespace
}  // namespace nodeapp
