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
  const Case cases[] = {
      {"plain.APP", Charset::utf8, "plain.APP"},
      {"a:b,c+d@e%f-g{h}i]j", Charset::utf8, "a:b,c+d@e%f-g{h}i]j"},
      {"x#y~", Charset::utf8, "x#y~"},
      {"#x", Charset::utf8, "'#x'"},
      {"~x", Charset::utf8, "'~x'"},
      {"a b", Charset::utf8, "'a b'"},
      {"a=b", Charset::utf8, "'a=b'"},
      {"back\\slash", Charset::utf8, "'back\\slash'"},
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
    SCOPED_TRACE(c.quoted);
    EXPECT_EQ(posix_shell_quoted(c.name, c.charset), c.quoted);
  }
}

// On Windows, as cmd and PowerShell read a word back: in double quotes where either would read a
// character as something else, with PowerShell's escapes for the few it reads even there.
TEST(ShellQuoted, AsCmdAndPowerShellReadThemBack) {
  struct Case {
    std::string name;
    std::string quoted;
  };
  const Case cases[] = {
      {"plain.APP", "plain.APP"},
      {"C:\\APPS\\JOHN1993.APP", "C:\\APPS\\JOHN1993.APP"},
      {"M\xc3\xbcller\\M\xc3\x9cLL1993.APP", "M\xc3\xbcller\\M\xc3\x9cLL1993.APP"},
      {"a-b_c+d.e!f[1]=g~h#i@j", "a-b_c+d.e!f[1]=g~h#i@j"},
      {"#x", "\"#x\""},  // PowerShell: a comment
      {"@x", "\"@x\""},  // PowerShell: splatting
      {"~x", "\"~x\""},
      {"M\xc3\xbcller dir\\M\xc3\x9cLL1993.APP", "\"M\xc3\xbcller dir\\M\xc3\x9cLL1993.APP\""},
      {"a&b", "\"a&b\""},
      {"a^b", "\"a^b\""},
      {"a|b<c>d", "\"a|b<c>d\""},
      {"(x)", "\"(x)\""},
      {"a,b;c", "\"a,b;c\""},  // PowerShell: an array, two commands
      {"{x}", "\"{x}\""},
      {"50%.APP", "\"50%.APP\""},
      {"it's", "\"it's\""},
      {"a\"b", "\"a\"\"b\""},
      {"a\\\"b", "\"a\\\\\"\"b\""},  // backslashes before a quote are escapes to a program
      {"my dir\\", "\"my dir\\\\\""},
      {"\\\\srv\\C$\\a b", "\"\\\\srv\\C$\\a b\""},  // no variable: PowerShell keeps the $
      {"a$b", "\"a`$b\""},
      {"$(calc).APP", "\"`$(calc).APP\""},
      {"${x}", "\"`${x}\""},
      {"a`b", "\"a``b\""},
      {"\xe2\x80\x9eM\xc3\xbcller\xe2\x80\x9c.APP", "\"`\xe2\x80\x9eM\xc3\xbcller`\xe2\x80\x9c.APP\""},  // „Müller“
      {"\xe2\x80\x98x\xe2\x80\x99", "\"\xe2\x80\x98x\xe2\x80\x99\""},  // ‘x’
      {"a\xc2\xa0" "b", "\"a\xc2\xa0" "b\""},  // a no-break space
      {"a\x1b[31mb", "\"a`e[31mb\""},
      {"a\tb\nc\r\a\x7f", "\"a`tb`nc`r`a`u{7F}\""},
      {"\x01", "\"`u{01}\""},
      {"c1\xc2\x9bz", "\"c1`u{9B}z\""},  // a C1 control: CSI
      {"x\xffy", "\"x`u{FFFD}y\""},
      {"", "\"\""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.quoted);
    EXPECT_EQ(windows_shell_quoted(c.name), c.quoted);
  }
}

}  // namespace
}  // namespace nodeapp
