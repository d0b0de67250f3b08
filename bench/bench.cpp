// Drives the real binary in a pseudo-terminal and reports what it costs: bytes sent per typed
// letter and per field change, CPU time and wake-ups while idle at a prompt, time to the first
// frame, and peak memory. Run on demand: `./dev.sh bench`.
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

int g_master = -1;
pid_t g_child = -1;

double ms_since(Clock::time_point t) {
  return std::chrono::duration<double, std::milli>(Clock::now() - t).count();
}

// Reads what the program sends until it has been quiet for `quiet_ms`; returns the bytes.
std::string drain(int quiet_ms, int limit_ms = 20000) {
  std::string out;
  const auto start = Clock::now();
  for (;;) {
    pollfd p{g_master, POLLIN, 0};
    int r = poll(&p, 1, quiet_ms);
    if (r <= 0) break;
    char buf[8192];
    ssize_t n = read(g_master, buf, sizeof buf);
    if (n <= 0) break;
    out.append(buf, static_cast<size_t>(n));
    if (ms_since(start) > limit_ms) break;
  }
  return out;
}

// Reads until `needle` has appeared in the output.
std::string read_until(const std::string& needle, int limit_ms = 20000) {
  std::string out;
  const auto start = Clock::now();
  while (out.find(needle) == std::string::npos && ms_since(start) < limit_ms) {
    pollfd p{g_master, POLLIN, 0};
    if (poll(&p, 1, 100) <= 0) continue;
    char buf[8192];
    ssize_t n = read(g_master, buf, sizeof buf);
    if (n <= 0) break;
    out.append(buf, static_cast<size_t>(n));
  }
  if (out.find(needle) == std::string::npos) {
    std::fprintf(stderr, "bench: timed out waiting for \"%s\"\n", needle.c_str());
    kill(g_child, SIGTERM);
    std::exit(1);
  }
  return out;
}

void send(const std::string& s) {
  if (write(g_master, s.data(), s.size()) != static_cast<ssize_t>(s.size())) std::perror("write");
}

// The instruction and payment notices, each answered with C once its prompt is up.
void pass_notices() {
  read_until("ontinue");
  drain(150);
  send("c");
  read_until("payable");
  read_until("ontinue");
  drain(150);
  send("C");
}

std::string proc_field(const char* file, const std::string& key) {
  std::ifstream in("/proc/" + std::to_string(g_child) + "/" + file);
  std::string line;
  while (std::getline(in, line))
    if (line.rfind(key, 0) == 0) return line.substr(key.size());
  return {};
}

long wakeups() {
  return std::atol(proc_field("status", "voluntary_ctxt_switches:").c_str()) +
         std::atol(proc_field("status", "nonvoluntary_ctxt_switches:").c_str());
}

double cpu_seconds() {
  std::ifstream in("/proc/" + std::to_string(g_child) + "/stat");
  std::string stat((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::istringstream rest(stat.substr(stat.rfind(')') + 2));
  std::vector<std::string> f;
  for (std::string x; rest >> x;) f.push_back(x);
  // Fields after the command: state is index 0, utime 11, stime 12.
  return (std::atof(f.at(11).c_str()) + std::atof(f.at(12).c_str())) / static_cast<double>(sysconf(_SC_CLK_TCK));
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s path/to/nodeapp\n", argv[0]);
    return 2;
  }
  winsize ws{};
  ws.ws_row = 25;
  ws.ws_col = 80;
  const auto started = Clock::now();
  g_child = forkpty(&g_master, nullptr, nullptr, &ws);
  if (g_child < 0) {
    std::perror("forkpty");
    return 1;
  }
  if (g_child == 0) {
    setenv("TERM", "xterm-256color", 1);
    unsetenv("COLORTERM");
    unsetenv("NO_COLOR");
    execl(argv[1], argv[1], static_cast<char*>(nullptr));
    _exit(127);
  }

  // The first frame is the blue screen with the first title on it.
  std::string first = read_until("Vardenholm", 5000);
  (void)first;
  const double first_frame_ms = ms_since(started);

  // Title animation, then the two notices.
  pass_notices();
  read_until("quit/save");
  drain(400);

  // A typed letter in the name field, then a move to the next field.
  send("a");
  const std::string letter = drain(250);
  send("b");
  const std::string letter2 = drain(250);
  send("\r");
  const std::string field = drain(250);
  send("\x1b[B");
  const std::string field2 = drain(250);

  // Idle at the form for 10 s.
  const double cpu0 = cpu_seconds();
  const long wake0 = wakeups();
  const std::string idle_out = drain(10000, 10000);
  const double idle_cpu = cpu_seconds() - cpu0;
  const long idle_wake = wakeups() - wake0;

  const std::string peak = proc_field("status", "VmHWM:");

  // Leave: Ctrl F10, n, y, the two notices, the credits.
  send("\x1b[21;5~");
  read_until("SAVE");
  drain(100);
  send("n");
  read_until("QUIT");
  drain(100);
  send("y");
  pass_notices();
  drain(5000);
  int status = 0;
  waitpid(g_child, &status, 0);

  std::printf("bytes per typed letter:   %zu, %zu\n", letter.size(), letter2.size());
  std::printf("bytes per field change:   %zu, %zu\n", field.size(), field2.size());
  std::printf("idle 10 s at the form:    %.3f s CPU, %ld wake-ups, %zu bytes sent\n", idle_cpu, idle_wake,
              idle_out.size());
  std::printf("time to first frame:      %.2f ms\n", first_frame_ms);
  std::printf("peak memory (VmHWM):     %s\n", peak.c_str());
  std::printf("exit status:              %d\n", WIFEXITED(status) ? WEXITSTATUS(status) : -1);
  return 0;
}
