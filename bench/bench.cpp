// Drives the real binary in a pseudo-terminal, answering as xterm, and reports what it costs:
// bytes sent per typed letter and per field change (each of the 20 moves on the empty form, and
// on the form as it is filled in), CPU time and wake-ups while idle at a prompt, time to the
// first frame, peak memory (over three runs); over a whole run (start, notices, the 20 values
// typed, save, quit, closing screens) the bytes until the form is shown, the bytes of the run and
// its largest 10 ms burst, once as xterm and once as a terminal without rectangle editing; and,
// where dialog is installed, the same figures for `dialog --form`. Run on demand:
// `./dev.sh bench`.
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

int g_master = -1;
pid_t g_child = -1;

// Every read from the program, with when it came: the whole run's bytes and its bursts.
struct Chunk {
  Clock::time_point at;
  std::size_t bytes;
};
std::vector<Chunk> g_chunks;

// The bytes of each move to the next field, in the order of the fields moved from (1-based).
using Moves = std::vector<std::size_t>;

// The device attributes the bench answers with: xterm 379's at its default VT420 level, which
// list rectangular editing (28), or VTE's (GNOME Terminal), which do not.
constexpr std::string_view kXtermAttributes = "\x1b[?64;1;2;6;9;15;16;17;18;21;22;28c";
constexpr std::string_view kVteAttributes = "\x1b[?65;1;9c";
std::string_view g_attributes = kXtermAttributes;

// Answers the program's start-up questions as xterm does: synchronized output not known, the
// REP probe's glyph repeated (the cursor in column 3), its device attributes.
void answer_queries(std::string_view bytes) {
  std::string reply;
  if (bytes.find("\x1b[?2026$p") != std::string_view::npos) reply += "\x1b[?2026;0$y";
  if (bytes.find("\x1b[6n") != std::string_view::npos) reply += "\x1b[1;3R";
  if (bytes.find("\x1b[c") != std::string_view::npos) reply += g_attributes;
  if (!reply.empty() && write(g_master, reply.data(), reply.size()) < 0) std::perror("write");
}

ssize_t read_program(char* buf, std::size_t size) {
  const ssize_t n = read(g_master, buf, size);
  if (n > 0) {
    g_chunks.push_back({Clock::now(), static_cast<std::size_t>(n)});
    answer_queries(std::string_view(buf, static_cast<std::size_t>(n)));
  }
  return n;
}

std::size_t bytes_so_far() {
  std::size_t total = 0;
  for (const Chunk& c : g_chunks) total += c.bytes;
  return total;
}

// The most bytes that arrived within any 10 ms.
std::size_t largest_burst() {
  std::size_t best = 0, in_window = 0, first = 0;
  for (std::size_t i = 0; i < g_chunks.size(); ++i) {
    in_window += g_chunks[i].bytes;
    while (g_chunks[i].at - g_chunks[first].at >= std::chrono::milliseconds(10)) in_window -= g_chunks[first++].bytes;
    best = std::max(best, in_window);
  }
  return best;
}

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
    ssize_t n = read_program(buf, sizeof buf);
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
    ssize_t n = read_program(buf, sizeof buf);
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

// Starts a program (args[0] its path) in an 80 x 25 pseudo-terminal as xterm-256color, in `dir`.
void start_program(const std::vector<std::string>& args, const std::string& dir) {
  winsize ws{};
  ws.ws_row = 25;
  ws.ws_col = 80;
  g_chunks.clear();
  g_child = forkpty(&g_master, nullptr, nullptr, &ws);
  if (g_child < 0) {
    std::perror("forkpty");
    std::exit(1);
  }
  if (g_child == 0) {
    setenv("TERM", "xterm-256color", 1);
    unsetenv("COLORTERM");
    unsetenv("NO_COLOR");
    if (chdir(dir.c_str()) != 0) _exit(127);
    std::vector<char*> argv;
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    execv(argv[0], argv.data());
    _exit(127);
  }
}

void start_program(const char* path, const std::string& dir) { start_program(std::vector<std::string>{path}, dir); }

// Reads until the program has ended; its exit status.
int read_to_end() {
  drain(8000, 30000);
  int status = 0;
  waitpid(g_child, &status, 0);
  close(g_master);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// The 20 values of the whole run, 297 characters: what an applicant types, the separators of
// the masked fields left to the cursor.
const char* const kValues[20] = {
    "John Albert Smithfield", "42", "070463", "19025550147", "1993 Harbour Road, Apartment 12",
    "Halifax, Nova Scotia B3H 1A1", "The Lighthouse at Vardenholm BBS", "19025550199",
    "Searchlight BBS 2.1 with Door Kit", "FrontDoor 2.02", "YES", "US Robotics Courier", "9600", "YES",
    "24 hours, 7 days", "8906", "350", "NO", "1:250/101 Vardenholm Hub", "FidoNet 1:250/999 and RBBSnet",
};

// The form's labels, for dialog's form.
const char* const kLabels[20] = {
    "Your Name:", "Your Age:", "Birth Date:", "Voice Phone Number:", "Address:", "", "BBS Name:",
    "BBS Phone Number:", "Current BBS Software:", "Mailer:", "Crash Mail Support:", "Modem Brand:",
    "Max Baud Rate:", "MNP Support:", "Hours Of Operation:", "System Has Been Running:",
    "Approx. Number of Users:", "Are you applying to be a HUB:", "If NO, What is your HUB's Tarvex Address:",
    "Other Network Address:",
};

// The 20 values typed a key at a time, each key once the screen is quiet again, and
// `next_field` after each but the last, whose bytes go to `moves`; how many characters were
// typed.
std::size_t type_values(const std::string& next_field, Moves& moves) {
  std::size_t typed = 0;
  for (int f = 0; f < 20; ++f) {
    for (const char* p = kValues[f]; *p; ++p, ++typed) {
      send(std::string(1, *p));
      drain(25);
    }
    if (f < 19) {
      send(next_field);
      moves.push_back(drain(25).size());
    }
  }
  return typed;
}

// "5 to 7 (7 after fields 6, 9)": the fewest and most bytes of the moves, and where the most were.
std::string moves_summary(const Moves& moves) {
  if (moves.empty()) return "none";
  const auto [low, high] = std::minmax_element(moves.begin(), moves.end());
  std::string out = std::to_string(*low);
  if (*high == *low) return out;
  out += " to " + std::to_string(*high) + " (" + std::to_string(*high) + " after field";
  std::string where;
  int count = 0;
  for (std::size_t f = 0; f < moves.size(); ++f) {
    if (moves[f] != *high) continue;
    where += (where.empty() ? " " : ", ") + std::to_string(f + 1);
    ++count;
  }
  return out + (count > 1 ? "s" : "") + where + ")";
}

std::string peak_memory() {
  std::string kb = proc_field("status", "VmHWM:");
  kb.erase(0, kb.find_first_not_of(" \t"));
  return kb;
}

// "2416 to 2472 kB" over the runs' peaks.
std::string peaks_summary(std::vector<long> kb) {
  if (kb.empty()) return "not measured";
  std::sort(kb.begin(), kb.end());
  if (kb.front() == kb.back()) return std::to_string(kb.front()) + " kB";
  return std::to_string(kb.front()) + " to " + std::to_string(kb.back()) + " kB";
}

std::string find_in_path(const std::string& name) {
  const char* path = std::getenv("PATH");
  std::istringstream dirs(path ? path : "/usr/bin:/bin");
  for (std::string d; std::getline(dirs, d, ':');) {
    const std::string candidate = d + "/" + name;
    if (!d.empty() && access(candidate.c_str(), X_OK) == 0) return candidate;
  }
  return {};
}

// For comparison, where dialog is installed: `dialog --form` with the form's 20 labels in the
// same pseudo-terminal, measured the same way (a letter typed into the first field twice, Down
// to the next field twice, the peak memory then).
void bench_dialog(const std::string& dir) {
  const std::string dialog = find_in_path("dialog");
  if (dialog.empty()) {
    std::printf("dialog --form:            not installed, not measured\n");
    return;
  }
  std::vector<std::string> args{dialog, "--form", "Tarvex Node Application Form", "25", "80", "16"};
  for (int f = 0; f < 20; ++f) {
    const std::string row = std::to_string(f + 1);
    for (const std::string& a : {std::string(kLabels[f]), row, std::string("1"), std::string(), row,
                                 std::string("43"), std::string("30"), std::string("60")})
      args.push_back(a);
  }
  start_program(args, dir);
  read_until("Tarvex", 5000);
  drain(1000);
  send("a");
  const std::string letter = drain(250);
  send("b");
  const std::string letter2 = drain(250);
  // Down as xterm sends it in the application cursor mode that dialog asks for.
  Moves empty_moves;
  for (int f = 0; f < 19; ++f) {
    send("\x1bOB");
    empty_moves.push_back(drain(250).size());
  }
  const std::string peak = peak_memory();
  kill(g_child, SIGTERM);
  drain(200, 2000);
  int status = 0;
  waitpid(g_child, &status, 0);
  close(g_master);
  std::printf("dialog --form, per letter: %zu, %zu bytes\n", letter.size(), letter2.size());
  std::printf("dialog --form, per field change, empty form:  %s bytes\n", moves_summary(empty_moves).c_str());
  std::printf("dialog --form, VmHWM:     %s\n", peak.c_str());

  // The whole run as for the program: the form shown, the 20 values typed a key at a time, Down
  // after each, Enter on OK, to the end.
  start_program(args, dir);
  read_until("Tarvex", 5000);
  drain(1000);
  const std::size_t start_bytes = bytes_so_far();
  Moves typed_moves;
  type_values("\x1bOB", typed_moves);
  send("\r");
  read_to_end();
  std::printf("dialog --form, per field change, values typed: %s bytes\n", moves_summary(typed_moves).c_str());
  std::printf("dialog --form, start until the form: %zu bytes\n", start_bytes);
  std::printf("dialog --form, whole run:  %zu bytes\n", bytes_so_far());
  std::printf("dialog --form, largest burst (10 ms): %zu bytes\n", largest_burst());
}

struct WholeRun {
  std::size_t start_bytes = 0, typed = 0, run_bytes = 0, burst = 0;
  Moves moves;
  long peak_kb = 0;
  bool saved = false;
  int status = -1;
};

// The whole run, answering with the given device attributes. Start until the form is shown;
// the 20 values typed a key at a time (each key once the screen is quiet again), Enter after
// each; save, quit, the closing screens, to the end.
WholeRun whole_run(const char* program, const std::string& dir, std::string_view attributes) {
  g_attributes = attributes;
  WholeRun w;
  start_program(program, dir);
  pass_notices();
  read_until("quit/save");
  drain(400);
  w.start_bytes = bytes_so_far();
  w.typed = type_values("\r", w.moves);
  send("\x1b[21;5~");
  read_until("SAVE");
  drain(100);
  send("y");
  read_until("QUIT");
  drain(100);
  send("y");
  pass_notices();
  // The credits stand for 3 s: the peak of the whole run, while the program is still there.
  read_until("Coding");
  w.peak_kb = std::atol(peak_memory().c_str());
  w.status = read_to_end();
  w.run_bytes = bytes_so_far();
  w.burst = largest_burst();
  const std::string saved = dir + "/JOHN0147.APP";
  w.saved = access(saved.c_str(), F_OK) == 0;
  unlink(saved.c_str());
  g_attributes = kXtermAttributes;
  return w;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s path/to/nodeapp\n", argv[0]);
    return 2;
  }
  char program[PATH_MAX];
  if (!realpath(argv[1], program)) {
    std::perror(argv[1]);
    return 1;
  }
  char dir_template[] = "/tmp/nodeapp-bench-XXXXXX";
  const char* dir = mkdtemp(dir_template);
  if (!dir) {
    std::perror("mkdtemp");
    return 1;
  }

  // Run 1: the cost of single keys, idling, memory.
  const auto started = Clock::now();
  start_program(program, dir);
  // The first frame is the blue screen with the first title on it.
  read_until("Vardenholm", 5000);
  const double first_frame_ms = ms_since(started);

  // Title animation, then the two notices.
  pass_notices();
  read_until("quit/save");
  drain(400);

  // A typed letter in the name field, then Enter and Down in turn round all 20 fields.
  send("a");
  const std::string letter = drain(250);
  send("b");
  const std::string letter2 = drain(250);
  Moves empty_moves;
  for (int f = 0; f < 20; ++f) {
    send(f % 2 == 0 ? "\r" : "\x1b[B");
    empty_moves.push_back(drain(250).size());
  }

  // Idle at the form for 10 s.
  const double cpu0 = cpu_seconds();
  const long wake0 = wakeups();
  const std::string idle_out = drain(10000, 10000);
  const double idle_cpu = cpu_seconds() - cpu0;
  const long idle_wake = wakeups() - wake0;

  // Leave: Ctrl F10, n, y, the two notices, the credits.
  send("\x1b[21;5~");
  read_until("SAVE");
  drain(100);
  send("n");
  read_until("QUIT");
  drain(100);
  send("y");
  pass_notices();
  read_until("Coding");
  const long peak_kb = std::atol(peak_memory().c_str());
  const int status = read_to_end();

  const WholeRun with_rectangles = whole_run(program, dir, kXtermAttributes);
  const WholeRun without_rectangles = whole_run(program, dir, kVteAttributes);

  std::printf("bytes per typed letter:   %zu, %zu\n", letter.size(), letter2.size());
  std::printf("bytes per field change, empty form:  %s\n", moves_summary(empty_moves).c_str());
  std::printf("bytes per field change, values typed: %s\n", moves_summary(with_rectangles.moves).c_str());
  std::printf("idle 10 s at the form:    %.3f s CPU, %ld wake-ups, %zu bytes sent\n", idle_cpu, idle_wake,
              idle_out.size());
  std::printf("time to first frame:      %.2f ms\n", first_frame_ms);
  std::printf("peak memory (VmHWM), three runs: %s\n",
              peaks_summary({peak_kb, with_rectangles.peak_kb, without_rectangles.peak_kb}).c_str());
  for (const WholeRun* w : {&with_rectangles, &without_rectangles}) {
    std::printf("%s:\n", w == &with_rectangles ? "as xterm (rectangle editing)" : "as VTE (no rectangle editing)");
    std::printf("  start until the form:   %zu bytes\n", w->start_bytes);
    std::printf("  whole run (%zu typed):  %zu bytes%s\n", w->typed, w->run_bytes, w->saved ? "" : " (no file saved!)");
    std::printf("  largest burst (10 ms):  %zu bytes\n", w->burst);
  }
  std::printf("exit status:              %d, %d, %d\n", status, with_rectangles.status, without_rectangles.status);
  bench_dialog(dir);
  rmdir(dir);
  return 0;
}
