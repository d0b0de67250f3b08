#include "platform/write_all.h"

#include <gtest/gtest.h>
#include <fcntl.h>
#ifdef _WIN32
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>
#include <io.h>
#else
#include <unistd.h>
#endif

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "support/temp_dir.h"

namespace nodeapp {
namespace {

namespace fs = std::filesystem;

#ifdef _WIN32
int dup_fd(int fd) { return _dup(fd); }
int dup2_fd(int from, int to) { return _dup2(from, to); }
int close_fd(int fd) { return _close(fd); }
#else
int dup_fd(int fd) { return ::dup(fd); }
int dup2_fd(int from, int to) { return ::dup2(from, to); }
int close_fd(int fd) { return ::close(fd); }
#endif

// Standard error pointed at another descriptor while a test writes to it.
class StderrTo {
 public:
  explicit StderrTo(int fd) : saved_(dup_fd(2)) {
    dup2_fd(fd, 2);
    close_fd(fd);
  }
  ~StderrTo() {
    dup2_fd(saved_, 2);
    close_fd(saved_);
  }
  StderrTo(const StderrTo&) = delete;
  StderrTo& operator=(const StderrTo&) = delete;

 private:
  int saved_;
};

// A message naming a path with letters beyond ASCII, in two writes that cut its first Ü.
const std::string kMessage = "nodeapp: saved C:\\M\xc3\x9cLLER DIR\\M\xc3\x9cLL1993.APP\n";
const std::size_t kCut = kMessage.find('\x9c');

// To a file (or a pipe) a message goes as its UTF-8 bytes, on every system.
TEST(WriteAll, MessagesToAFileAreTheirUtf8Bytes) {
  const fs::path dir = testing_support::make_temp_dir(fs::temp_directory_path());
  const fs::path file = dir / "stderr.txt";
  {
#ifdef _WIN32
    const int fd = _wopen(file.c_str(), _O_WRONLY | _O_CREAT | _O_BINARY, 0600);
#else
    const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT, 0600);
#endif
    ASSERT_GE(fd, 0);
    StderrTo redirected(fd);
    ASSERT_TRUE(write_all(2, std::string_view(kMessage).substr(0, kCut), kWaitForever));
    ASSERT_TRUE(write_all(2, std::string_view(kMessage).substr(kCut), kWaitForever));
  }
  std::ifstream in(file, std::ios::binary);
  const std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  in.close();
  EXPECT_EQ(bytes, kMessage);
  fs::remove_all(dir);
}

#ifdef _WIN32
// A console shows the characters, whatever its code page: the message goes to it as UTF-16. As
// bytes, in code page 437 (a Western console's), "Ü" would show as two other characters.
TEST(WriteAll, MessagesToAConsoleAreItsCharacters) {
  const HANDLE console = CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                     nullptr, OPEN_EXISTING, 0, nullptr);
  if (console == INVALID_HANDLE_VALUE) GTEST_SKIP() << "no console (Wine without a terminal has none)";
  CloseHandle(console);
  const UINT saved_cp = GetConsoleOutputCP();
  SetConsoleOutputCP(437);
  const HANDLE buffer = CreateConsoleScreenBuffer(GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                                  nullptr, CONSOLE_TEXTMODE_BUFFER, nullptr);
  ASSERT_NE(buffer, INVALID_HANDLE_VALUE);
  HANDLE duplicate = nullptr;
  ASSERT_TRUE(DuplicateHandle(GetCurrentProcess(), buffer, GetCurrentProcess(), &duplicate, 0, FALSE,
                              DUPLICATE_SAME_ACCESS));
  {
    StderrTo redirected(_open_osfhandle(reinterpret_cast<intptr_t>(duplicate), _O_WRONLY | _O_BINARY));
    EXPECT_TRUE(write_all(2, std::string_view(kMessage).substr(0, kCut), kWaitForever));
    EXPECT_TRUE(write_all(2, std::string_view(kMessage).substr(kCut), kWaitForever));
  }
  SetConsoleOutputCP(saved_cp);
  const std::wstring expected = L"nodeapp: saved C:\\M\u00dcLLER DIR\\M\u00dcLL1993.APP";
  std::wstring shown(expected.size() + 1, L'?');
  DWORD read = 0;
  ReadConsoleOutputCharacterW(buffer, shown.data(), static_cast<DWORD>(shown.size()), COORD{0, 0}, &read);
  CloseHandle(buffer);
  EXPECT_EQ(shown, expected + L" ");
}
#endif

}  // namespace
}  // namespace nodeapp
