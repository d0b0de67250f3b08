#include "door/door.h"

#include <gtest/gtest.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <string>

#include "door/telnet_line.h"

namespace nodeapp {
namespace {

using namespace std::string_literals;

TEST(DoorCharset, TheOptionThenTheEmulationThenUtf8) {
  struct Case {
    std::optional<Charset> option;
    bool local;
    Emulation emulation;
    Charset locale, charset;
  };
  const Case cases[] = {
      {std::nullopt, false, Emulation::ansi, Charset::utf8, Charset::cp437},
      {std::nullopt, false, Emulation::ascii, Charset::utf8, Charset::ascii},
      {std::nullopt, false, Emulation::unknown, Charset::latin1, Charset::utf8},
      {Charset::utf8, false, Emulation::ansi, Charset::ascii, Charset::utf8},
      {Charset::cp437, false, Emulation::ascii, Charset::utf8, Charset::cp437},
      // At the console the sysop's own locale, unless asked otherwise.
      {std::nullopt, true, Emulation::ansi, Charset::latin1, Charset::latin1},
      {Charset::cp437, true, Emulation::unknown, Charset::utf8, Charset::cp437},
  };
  for (const Case& c : cases) {
    DoorOptions options;
    options.charset = c.option;
    options.local = c.local;
    DropFile drop;
    drop.emulation = c.emulation;
    EXPECT_EQ(door_charset(options, drop, c.locale), c.charset)
        << static_cast<int>(c.emulation) << " local " << c.local;
  }
}

TEST(DoorCaller, RealNameElseAliasHomePhoneElseWorkPhone) {
  DropFile drop;
  drop.alias = "JOHNNY";
  drop.work_phone = "902-555-0199";
  drop.location = "Halifax, NS";
  Caller c = caller_of(drop);
  EXPECT_EQ(c.name, "JOHNNY");
  EXPECT_EQ(c.phone, "902-555-0199");
  EXPECT_EQ(c.location, "Halifax, NS");
  drop.caller_name = "John Smith";
  drop.home_phone = "902-555-0147";
  c = caller_of(drop);
  EXPECT_EQ(c.name, "John Smith");
  EXPECT_EQ(c.phone, "902-555-0147");
}

TEST(DoorSessionFolder, DateTimeAndNode) {
  // 2027-01-03 14:15:02 in the local time zone, whatever it is.
  std::tm tm{};
  tm.tm_year = 127, tm.tm_mon = 0, tm.tm_mday = 3, tm.tm_hour = 14, tm.tm_min = 15, tm.tm_sec = 2, tm.tm_isdst = -1;
  const std::time_t when = std::mktime(&tm);
  EXPECT_EQ(session_folder_prefix(when, 3), "20270103-141502-node3-");
  EXPECT_EQ(session_folder_prefix(when, std::nullopt), "20270103-141502-");
}

// A telnet socket as the caller's line: the far end of a socket pair plays the caller's client.
class TelnetLineTest : public ::testing::Test {
 protected:
  void SetUp() override {
    int fds[2];
    ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM, 0, fds), 0);
    client_ = fds[1];
    std::string error;
    ASSERT_TRUE(line_.open(fds[0], "<enter>\xff", "<leave>", error)) << error;
  }
  void TearDown() override {
    line_.restore();
    if (client_ >= 0) ::close(client_);
  }
  // What the program sent, as far as it has come.
  std::string received() {
    std::string out;
    char buf[4096];
    for (;;) {
      pollfd p{client_, POLLIN, 0};
      if (::poll(&p, 1, 200) <= 0) return out;
      const ssize_t n = ::read(client_, buf, sizeof buf);
      if (n <= 0) return out;
      out.append(buf, static_cast<std::size_t>(n));
    }
  }
  void send(const std::string& bytes) {
    ASSERT_EQ(::write(client_, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
  }
  // Reads what the line has, after the bytes had time to arrive.
  std::string read_line() {
    pollfd p{line_.fd(), POLLIN, 0};
    ::poll(&p, 1, 1000);
    std::string out;
    EXPECT_TRUE(line_.read_available(out));
    return out;
  }

  TelnetLine line_;
  int client_ = -1;
};

const std::string kIacWillEcho = "\xff\xfb\x01";
const std::string kIacWillSga = "\xff\xfb\x03";
const std::string kIacDoNaws = "\xff\xfd\x1f";

TEST_F(TelnetLineTest, OpensWithTheNegotiationThenTheEnterBytesEscaped) {
  EXPECT_EQ(received(), kIacWillEcho + kIacWillSga + kIacDoNaws + "<enter>\xff\xff");
}

TEST_F(TelnetLineTest, TheClientsCommandsAreTakenOutAndItsSizeFollowed) {
  received();
  int rows = 0, cols = 0;
  EXPECT_FALSE(line_.size(rows, cols));  // 80 x 25 until the client says otherwise
  // The client agrees, sends its size and a key with Enter as CR NUL, and asks for a terminal
  // type we do not offer.
  send("\xff\xfd\x01\xff\xfb\x1f\xff\xfa\x1f\x00\x50\x00\x18\xff\xf0"
       "a\r\0\xff\xfd\x18"s);
  EXPECT_EQ(read_line(), "a\r");
  EXPECT_EQ(received(), "\xff\xfc\x18");  // WONT TERMINAL-TYPE, and nothing else
  ASSERT_TRUE(line_.size(rows, cols));
  EXPECT_EQ(rows, 24);
  EXPECT_EQ(cols, 80);
  EXPECT_TRUE(line_.wakeup_pending());  // the platform draws everything again
  line_.take_wakeups();
  EXPECT_FALSE(line_.wakeup_pending());
}

TEST_F(TelnetLineTest, WritesGoEscapedAndTheLeaveBytesAtTheEnd) {
  received();
  ASSERT_TRUE(line_.write_all("\xff x\ry"));
  EXPECT_EQ(received(), std::string("\xff\xff x\r") + '\0' + "y");
  line_.restore();
  EXPECT_EQ(received(), "<leave>");
}

TEST_F(TelnetLineTest, AClosedSocketIsAHangUp) {
  received();
  ::close(client_);
  client_ = -1;
  pollfd p{line_.fd(), POLLIN, 0};
  ::poll(&p, 1, 1000);
  std::string out;
  EXPECT_FALSE(line_.read_available(out));
  EXPECT_FALSE(line_.write_all("x"));  // EPIPE, not the end of the program by SIGPIPE
}

}  // namespace
}  // namespace nodeapp
