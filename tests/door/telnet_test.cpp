/*
 * Checks the telnet layer between the door and a caller's client: what it takes out of the
 * incoming bytes, what it answers, which window sizes it reports and how outgoing bytes are
 * escaped. Most tests feed a decoder and compare three results: the data, the replies and the
 * sizes. The decoder keeps its state between reads, so the order matters: its opening normally
 * goes out first, the client's bytes follow, and a size is taken after a read. Byte strings are
 * compared in a readable form so that a failure can be understood.
 */
#include "door/telnet.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

namespace nodeapp {
namespace {

using namespace telnet;

// Commands and options by their telnet numbers, used for input that the decoder has to pass over
// or refuse.
constexpr unsigned char kNop = 241;
constexpr unsigned char kGoAhead = 249;
constexpr unsigned char kAreYouThere = 246;
constexpr unsigned char kTerminalType = 24;
constexpr unsigned char kBinary = 0;

// Built from a list and not from a C string, because option 0 and the zero bytes in a size would
// end a C string early.
std::string bytes(std::initializer_list<unsigned char> b) { return std::string(b.begin(), b.end()); }
// An option command is three bytes: IAC, the verb, the option.
std::string cmd(unsigned char verb, unsigned char option) { return bytes({kIac, verb, option}); }
// The size goes in as it would travel, so a test that wants a byte of 255 has to write it twice
// itself.
std::string naws(std::string size) { return bytes({kIac, kSb, kNaws}) + size + bytes({kIac, kSe}); }
const std::string IAC = bytes({kIac});
const std::string SE = bytes({kIac, kSe});
// Opens a subnegotiation without closing it; a row adds SE when it should end properly.
const std::string kSbTerminalType = bytes({kIac, kSb, kTerminalType});

// Bytes made readable for failure messages: commands by name, other controls in hex.
std::string show(std::string_view s) {
  std::string r;
  for (char ch : s) {
    // Plain char may be signed, and 0xFF would then be negative: it would miss the test for
    // commands and print wrongly in hex.
    const auto c = static_cast<unsigned char>(ch);
    const char* names[] = {"SE", "NOP", "DM", "BRK", "IP", "AO", "AYT", "EC", "EL", "GA",
                           "SB", "WILL", "WONT", "DO", "DONT", "IAC"};
    char buf[8];
    // SE is 240 and IAC 255, so the sixteen names cover this range exactly and the index runs from
    // 0 to 15. A data byte in the range prints as a name too: a lone 0xFF shows as <IAC>. DO with
    // option 24 prints as <IAC><DO><18>.
    if (c >= kSe) {
      r += std::string("<") + names[c - kSe] + ">";
    } else if (c < 0x20 || c >= 0x7f) {
      // Four characters and the closing NUL fit the buffer of eight.
      std::snprintf(buf, sizeof buf, "<%02X>", c);
      r += buf;
    } else {
      r += static_cast<char>(c);
    }
  }
  return r;
}

// What came out over a whole run of reads; the sizes are kept in the order they were taken.
struct Decoded {
  std::string data;
  std::string replies;
  std::vector<WindowSize> sizes;
  bool operator==(const Decoded&) const = default;
};

std::string describe(const Decoded& d) {
  std::string r = "data '" + show(d.data) + "' replies '" + show(d.replies) + "' sizes";
  for (const WindowSize& s : d.sizes) {
    r += " " + std::to_string(s.columns) + "x" + std::to_string(s.rows);
  }
  return r;
}

// Each read fed in turn to a decoder that has sent its opening; sizes taken after each.
Decoded decode(const std::vector<std::string>& reads, TelnetDecoder& d) {
  Decoded r;
  for (const std::string& read : reads) {
    // The same two strings are handed over for each read, so feed has to add to them; if it
    // replaced them, the split tests below would lose the earlier part.
    d.feed(read, r.data, r.replies);
    // A take after each read means that two sizes in one read show up as one, the later, while
    // sizes in separate reads are both listed.
    if (const auto size = d.take_window_size()) r.sizes.push_back(*size);
  }
  return r;
}

// Sends the opening but drops its bytes, so the replies hold only answers to the client. Without
// the opening, an acceptance would look like a fresh request and be answered.
Decoded decode(const std::vector<std::string>& reads) {
  TelnetDecoder d;
  d.opening();
  return decode(reads, d);
}

struct Case {
  const char* what;
  std::string in;
  std::string data;
  std::string replies;
};

// Decodes the input in one read. A row must not report a window size, as the last check expects
// none; sizes have their own table in WindowSize.
void check_table(const std::vector<Case>& cases) {
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.what) + ": " + show(c.in));
    const Decoded d = decode({c.in});
    EXPECT_EQ(show(d.data), show(c.data));
    EXPECT_EQ(show(d.replies), show(c.replies));
    EXPECT_TRUE(d.sizes.empty());
  }
}

TEST(Telnet, OpeningAsksForEchoGoAheadAndSize) {
  TelnetDecoder d;
  // Echo and go-ahead are offers of ours (WILL); the size is asked of the client (DO).
  EXPECT_EQ(show(d.opening()),
            show(cmd(kWill, kEcho) + cmd(kWill, kSuppressGoAhead) + cmd(kDo, kNaws)));
  // Asked once: nothing is asked again.
  EXPECT_EQ(d.opening(), "");
  // Asking does not turn an option on: both stay off until the client has answered.
  EXPECT_FALSE(d.we_will(kEcho));
  EXPECT_FALSE(d.they_will(kNaws));
}

TEST(Telnet, DataWithoutCommands) {
  // Commands vanish and the data around them closes up; even "are you there" gets no answer. In
  // the unfinished subnegotiation, the IAC WILL inside ends it: "ab" is lost, the command is
  // answered with DONT, and "x" is data again. The literal "a\xff" "b" is in two pieces because b
  // is a hex digit and would join the escape.
  check_table({
      {"plain", "hello", "hello", ""},
      {"IAC IAC is a data byte", "a" + IAC + IAC + "b", "a\xff" "b", ""},
      {"NOP", "a" + bytes({kIac, kNop}) + "b", "ab", ""},
      {"go ahead", bytes({kIac, kGoAhead}) + "x", "x", ""},
      {"are you there", bytes({kIac, kAreYouThere}) + "x", "x", ""},
      {"a stray SE", SE + "x", "x", ""},
      {"an unknown command byte", IAC + "Ax", "x", ""},
      {"a subnegotiation", bytes({kIac, kSb, kTerminalType, 0}) + "VT100" + SE + "x", "x", ""},
      {"IAC IAC inside a subnegotiation", kSbTerminalType + "a" + IAC + IAC + "b" + SE + "x", "x", ""},
      {"IAC SE ends it even after IAC IAC", kSbTerminalType + IAC + IAC + SE + "x", "x", ""},
      // A client that never ends its subnegotiation loses it, not the session.
      {"a command inside a subnegotiation", kSbTerminalType + "ab" + cmd(kWill, kBinary) + "x", "x",
       cmd(kDont, kBinary)},
      {"a very long subnegotiation", kSbTerminalType + std::string(10'000, 'z') + SE + "x", "x", ""},
      {"NUL alone (a DoorWay key)", std::string("\0;", 2), std::string("\0;", 2), ""},
      {"LF alone", "a\nb", "a\nb", ""},
      {"8-bit bytes", "\x80\xfe\xb0", "\x80\xfe\xb0", ""},
  });
}

TEST(Telnet, EnterIsOneCr) {
  // After a CR just one NUL or LF is swallowed: CR NUL NUL leaves CR NUL, and CR LF LF leaves CR
  // LF. The CR goes out at once even at the end of a read, so Enter does not wait for a byte that
  // may not come. Strings with a NUL give their length, or they would be cut there.
  check_table({
      {"CR NUL", std::string("a\r\0b", 4), "a\rb", ""},
      {"CR LF", "a\r\nb", "a\rb", ""},
      {"bare CR", "a\rb", "a\rb", ""},
      {"CR at the end", "a\r", "a\r", ""},
      {"two Enters", std::string("\r\0\r\n", 4), "\r\r", ""},
      {"CR CR LF", "\r\r\n", "\r\r", ""},
      {"only the first NUL goes", std::string("\r\0\0", 3), std::string("\r\0", 2), ""},
      {"CR LF LF", "\r\n\n", "\r\n", ""},
      {"CR then 0xFF", "\r" + IAC + IAC, "\r\xff", ""},
  });
}

// An option's state after the client's commands: whether we echo and whether it sends its size.
std::string states(const TelnetDecoder& d) {
  // The refusal is added only when it is set, because echo that is off may be refused or just not
  // answered yet.
  return std::string("echo ") + (d.we_will(kEcho) ? "on" : "off") + ", sga " +
         (d.we_will(kSuppressGoAhead) ? "on" : "off") + ", naws " +
         (d.they_will(kNaws) ? "on" : "off") + (d.echo_refused() ? ", echo refused" : "");
}

// The client's commands after our opening: the replies they get, and the options' states after
// them (where given).
struct Negotiation {
  const char* what;
  std::string in;
  std::string replies;
  // When left out, the options' states are not compared, just the replies.
  std::string states;
};
// The opening has already asked for echo, go-ahead and size, so a first DO, DONT, WILL or WONT for
// them is an answer and gets none back. A later change does: DO ECHO, DONT ECHO, DONT ECHO gives
// one WONT, for the step from on to off, and silence for the repeat. After a refusal, DO ECHO is a
// new request: it gets WILL and clears the refusal.
const std::vector<Negotiation> kNegotiations = {
    {"the usual answers", cmd(kDo, kEcho) + cmd(kDo, kSuppressGoAhead) + cmd(kWill, kNaws), "",
     "echo on, sga on, naws on"},
    {"already on", cmd(kDo, kEcho) + cmd(kDo, kEcho) + cmd(kWill, kNaws) + cmd(kWill, kNaws), "",
     "echo on, sga off, naws on"},
    {"no size", cmd(kWont, kNaws), "", "echo off, sga off, naws off"},
    {"size given, then taken back", cmd(kWill, kNaws) + cmd(kWont, kNaws), cmd(kDont, kNaws),
     "echo off, sga off, naws off"},
    {"echo refused", cmd(kDont, kEcho), "", "echo off, sga off, naws off, echo refused"},
    {"echo refused once it was on", cmd(kDo, kEcho) + cmd(kDont, kEcho) + cmd(kDont, kEcho),
     cmd(kWont, kEcho), "echo off, sga off, naws off, echo refused"},
    {"echo wanted again", cmd(kDont, kEcho) + cmd(kDo, kEcho), cmd(kWill, kEcho),
     "echo on, sga off, naws off"},
    {"terminal type asked of us", cmd(kDo, kTerminalType), cmd(kWont, kTerminalType), ""},
    {"binary offered", cmd(kWill, kBinary), cmd(kDont, kBinary), ""},
    {"the client would echo", cmd(kWill, kEcho), cmd(kDont, kEcho), ""},
    {"our size asked of us", cmd(kDo, kNaws), cmd(kWont, kNaws), ""},
    {"the client suppresses go-ahead too", cmd(kWill, kSuppressGoAhead) + cmd(kWill, kSuppressGoAhead),
     cmd(kDo, kSuppressGoAhead), ""},
    {"refusals of what was never on", cmd(kWont, kTerminalType) + cmd(kDont, kBinary), "", ""},
    {"split across commands", cmd(kDo, kTerminalType) + "x" + cmd(kWill, kTerminalType),
     cmd(kWont, kTerminalType) + cmd(kDont, kTerminalType), ""},
};

TEST(Telnet, NegotiationAnswersOnlyChanges) {
  for (const Negotiation& c : kNegotiations) {
    SCOPED_TRACE(std::string(c.what) + ": " + show(c.in));
    TelnetDecoder d;
    d.opening();
    // Uses the decoder made here, so that its option states can be looked at after the replies.
    const Decoded r = decode({c.in}, d);
    EXPECT_EQ(show(r.replies), show(c.replies));
    if (!c.states.empty()) {
      EXPECT_EQ(states(d), c.states);
    }
  }
}

TEST(Telnet, RequestsBeforeTheOpeningAreAgreedTo) {
  TelnetDecoder d;
  std::string data, replies;
  // No request of ours is pending, so these are the client's own wishes: echo and size are
  // accepted, the terminal type refused. The opening then has just go-ahead left to ask for.
  d.feed(cmd(kDo, kEcho) + cmd(kWill, kNaws) + cmd(kDo, kTerminalType), data, replies);
  EXPECT_EQ(show(replies), show(cmd(kWill, kEcho) + cmd(kDo, kNaws) + cmd(kWont, kTerminalType)));
  // What is on already is not asked for again.
  EXPECT_EQ(show(d.opening()), show(cmd(kWill, kSuppressGoAhead)));
}

// Each side of a conversation with a client that answers every command it gets: it must end,
// whatever the client answers, since we answer only changes.
std::string naive_answers(std::string_view from_us, bool agree) {
  std::string r;
  // Steps by three bytes, which holds because the decoder's output here is option commands and
  // nothing else; an escaped data byte or a subnegotiation would put the steps out of place.
  for (std::size_t i = 0; i + 2 < from_us.size(); i += 3) {
    const auto verb = static_cast<unsigned char>(from_us[i + 1]);
    const auto option = static_cast<unsigned char>(from_us[i + 2]);
    const bool on = verb == kWill || verb == kDo;
    // WILL and WONT are answered with DO or DONT, and DO and DONT with WILL or WONT. An agreeing
    // client still answers WONT or DONT with a no, so DO NAWS gets WILL NAWS, but WONT ECHO gets
    // DONT ECHO.
    const unsigned char yes = verb == kWill || verb == kWont ? kDo : kWill;
    const unsigned char no = yes == kDo ? kDont : kWont;
    r += cmd(agree && on ? yes : no, option);
  }
  return r;
}

TEST(Telnet, NoNegotiationLoops) {
  // Mixes options the door refuses with ones it supports, and contradicts the opening by refusing
  // go-ahead, so that both kinds of client cause real changes of state.
  const std::string client_first = cmd(kDo, kTerminalType) + cmd(kWill, kTerminalType) +
                                   cmd(kWill, kEcho) + cmd(kDo, kBinary) + cmd(kWill, kNaws) +
                                   cmd(kDont, kSuppressGoAhead) + cmd(kDo, kEcho);
  for (const bool agree : {true, false}) {
    SCOPED_TRACE(agree ? "a client that agrees to all" : "a client that refuses all");
    TelnetDecoder d;
    std::string to_client = d.opening();
    std::string from_client = naive_answers(to_client, agree) + client_first;
    int rounds = 0;
    // The limit of ten turns an endless exchange into a failed check instead of a test that hangs.
    while (!from_client.empty() && rounds < 10) {
      std::string data;
      to_client.clear();
      d.feed(from_client, data, to_client);
      EXPECT_EQ(data, "");
      from_client = naive_answers(to_client, agree);
      ++rounds;
    }
    // The refusing client takes back what it offered once we agree: one more round.
    EXPECT_LE(rounds, agree ? 2 : 3);
  }
}

TEST(Telnet, WindowSize) {
  struct W {
    const char* what;
    std::vector<std::string> reads;
    std::vector<WindowSize> sizes;
    std::string data;
  };
  // Columns come first, then rows, each as two bytes with the high one first: 1, 4 is 256 + 4 =
  // 260. Doubled 0xFF bytes are undone before counting, so 0, 255, 255, 0, 24 is four bytes and
  // gives 255x24. A size that is not four bytes long, or whose subnegotiation is broken off by
  // another command, is dropped, while 0x0 is passed on as it came.
  const std::vector<W> cases = {
      {"80 x 25", {naws(bytes({0, 80, 0, 25}))}, {{80, 25}}, ""},
      {"big-endian", {naws(bytes({1, 4, 0, 60}))}, {{260, 60}}, ""},
      {"0xFF doubled", {naws(bytes({0, 255, 255, 0, 24}))}, {{255, 24}}, ""},
      {"0xFF in the high byte", {naws(bytes({255, 255, 0, 0, 24}))}, {{65280, 24}}, ""},
      {"not known", {naws(bytes({0, 0, 0, 0}))}, {{0, 0}}, ""},
      {"between data", {"ab" + naws(bytes({0, 132, 0, 43})) + "cd"}, {{132, 43}}, "abcd"},
      {"the last of one read", {naws(bytes({0, 80, 0, 25})) + naws(bytes({0, 100, 0, 30}))},
       {{100, 30}}, ""},
      {"one per read", {naws(bytes({0, 80, 0, 25})), "x", naws(bytes({0, 100, 0, 30}))},
       {{80, 25}, {100, 30}}, "x"},
      {"too short", {naws(bytes({0, 80, 0}))}, {}, ""},
      {"too long", {naws(bytes({0, 80, 0, 25, 0}))}, {}, ""},
      {"far too long", {naws(std::string(5000, '\x10'))}, {}, ""},
      {"another option's", {bytes({kIac, kSb, kTerminalType, 0, 80, 0, 25}) + SE}, {}, ""},
      {"not ended", {bytes({kIac, kSb, kNaws, 0, 80, 0, 25}) + cmd(kWont, kNaws) + "x"}, {}, "x"},
  };
  for (const W& c : cases) {
    SCOPED_TRACE(c.what);
    const Decoded d = decode(c.reads);
    // The expected replies are empty, so a size must not be answered, and neither must the WONT in
    // the last row, which answers the opening's request.
    EXPECT_EQ(describe(d), describe({c.data, "", c.sizes}));
  }
  TelnetDecoder d;
  std::string data, replies;
  d.feed(naws(bytes({0, 80, 0, 25})), data, replies);
  // Taking a size clears it, so the caller sees a change once.
  EXPECT_EQ(d.take_window_size(), (WindowSize{80, 25}));
  EXPECT_EQ(d.take_window_size(), std::nullopt);
}

TEST(Telnet, SplitAtEveryByte) {
  // A network read may end anywhere, so CR, IAC, the verb and a subnegotiation must be remembered
  // across reads. A row should hold one size at most: two in one read give just the last, but a
  // split between them would report both, and the comparison would fail.
  const std::vector<std::string> sequences = {
      "a\r\nb",
      std::string("a\r\0b", 4),
      "a\rb",
      "x" + IAC + IAC + "y",
      cmd(kDo, kTerminalType) + cmd(kWill, kBinary) + cmd(kDo, kEcho) + cmd(kDont, kEcho),
      naws(bytes({0, 255, 255, 0, 24})) + "z",
      kSbTerminalType + "ab" + IAC + IAC + SE + "c",
      bytes({kIac, kSb, kNaws, 0, 80}) + cmd(kWill, kNaws) + "d",
      "\r" + bytes({kIac, kNop}) + "\n",
  };
  for (const std::string& s : sequences) {
    const Decoded whole = decode({s});
    for (std::size_t split = 1; split < s.size(); ++split) {
      SCOPED_TRACE(show(s) + " split at " + std::to_string(split));
      // A new decoder for each split, so no state is carried over from the one before.
      Decoded two = decode({s.substr(0, split), s.substr(split)});
      EXPECT_EQ(describe(two), describe(whole));
    }
    std::vector<std::string> singles;
    for (char c : s) singles.emplace_back(1, c);
    // A size taken after each byte is still the one size.
    EXPECT_EQ(describe(decode(singles)), describe(whole)) << show(s) << " byte by byte";
  }
}

TEST(Telnet, EscapingForTheCaller) {
  struct E {
    std::string in;
    std::string out;
  };
  // 0xFF is doubled, and a CR gets a NUL unless an LF follows it, so "\r\r\n" becomes CR NUL CR
  // LF: the first CR is alone, the second has its LF. The cursor row has 12 bytes: seven up to the
  // H, CR and NUL, then three.
  const std::vector<E> cases = {
      {"abc", "abc"},
      {"\xff", "\xff\xff"},
      {"a\xff\xff" "b", "a\xff\xff\xff\xff" "b"},
      {"a\rb", std::string("a\r\0b", 4)},
      {"a\r\nb", "a\r\nb"},
      {"\r", std::string("\r\0", 2)},
      {"\r\r\n", std::string("\r\0\r\n", 4)},
      {"\n", "\n"},
      {std::string("\0", 1), std::string("\0", 1)},
      {"\xff\r", std::string("\xff\xff\r\0", 4)},
      {"\x1b[25;1H\r\x1b[K", std::string("\x1b[25;1H\r\0\x1b[K", 12)},
      {"", ""},
  };
  for (const E& c : cases) EXPECT_EQ(show(telnet_escape(c.in)), show(c.out)) << show(c.in);
}

// What the door sends comes back as it was through a decoder, but for the CR LF the decoder
// takes for one Enter.
TEST(Telnet, EscapedBytesDecodeToThemselves) {
  // CR LF is left out, as it does not come back unchanged. Some texts look like telnet commands or
  // already hold CR NUL; CR NUL LF goes out as CR NUL NUL LF, the decoder drops the first NUL, and
  // the original three bytes are back.
  const std::vector<std::string> texts = {
      "plain", "\xff", "\xff\xff\xff", "\r", "\r\r", std::string("\r\0", 2), std::string("\0\0", 2),
      "\x1b[1;1H\xc9\xcd\xbb\r\x1b[2;1H\xba\xff\xba\r", "\xff\xfa\x1f\xff\xf0",
      std::string("\xff\xfb\x01\r\0\n", 6)};
  for (const std::string& t : texts) {
    const Decoded d = decode({telnet_escape(t)});
    EXPECT_EQ(show(d.data), show(t)) << show(t);
    // A reply here would mean that the door's own data had been taken for a command.
    EXPECT_EQ(d.replies, "");
    EXPECT_TRUE(d.sizes.empty());
  }
  EXPECT_EQ(show(decode({telnet_escape("a\r\nb")}).data), show("a\rb"));
}

}  // namespace
}  // namespace nodeapp
