#include "terminal/real_platform.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include "platform/keys.h"
#include "platform/pending_save.h"
#include "platform/pc_clock.h"

namespace nodeapp {
namespace {

constexpr std::int64_t kUsPerSecond = 1'000'000;
// Replies to the start-up queries that have not come this long after asking never will.
constexpr std::int64_t kQueryReplyWaitUs = 100'000;

// The Linux console's shift state (TIOCLINUX subcode 6): 1 shift, 4 ctrl, 8 alt.
int linux_shift_state(int fd) {
  char arg = 6;
  if (::ioctl(fd, TIOCLINUX, &arg) != 0) return 0;
  return static_cast<unsigned char>(arg);
}

}  // namespace

RealPlatform::RealPlatform(const TerminalKind& kind, Charset charset, Dos dos)
    : kind_(kind), start_(std::chrono::steady_clock::now()), dos_(std::move(dos)) {
  writer_.colour = kind.colour;
  writer_.linux_console = kind.linux_console;
  writer_.erase_fills_background = kind.erase_fills_background;
  writer_.ansi_bbs = kind.ansi_bbs;
  writer_.charset = charset;
}

RealPlatform::~RealPlatform() { restore(); }

void RealPlatform::attach(std::unique_ptr<Line> line) {
  line_ = std::move(line);
  KeyDecoder::Options options;
  options.verase = line_->verase();
  options.family = kind_.keys;
  options.charset = writer_.charset;
  decoder_.emplace(options);
  follow_resize();
  if (kind_.queries) {
    std::string queries(kSyncOutputQuery);
    if (writer_.charset == Charset::utf8) queries += kRepeatProbe;
    queries += kDeviceAttributesQuery;
    send(queries);
    queries_sent_us_ = now_us();
  }
}

void RealPlatform::set_limits(const SessionLimits& limits) {
  limits_ = limits;
  limits_from_us_ = now_us();
  last_key_us_ = limits_from_us_;
}

void RealPlatform::restore() {
  if (restored_) return;
  restored_ = true;
  if (!line_ || !line_->is_open()) return;
  // Let the answers to the start-up queries arrive here rather than at the shell's prompt.
  if (queries_sent_us_ >= 0) {
    const std::int64_t until = queries_sent_us_ + kQueryReplyWaitUs;
    while (!decoder_->primary_attributes_seen() && now_us() < until) {
      pollfd pfd{line_->fd(), POLLIN, 0};
      const std::int64_t left = until - now_us();
      const timespec ts{static_cast<time_t>(left / kUsPerSecond), static_cast<long>(left % kUsPerSecond) * 1000};
      if (::ppoll(&pfd, 1, &ts, nullptr) < 0 && errno != EINTR) break;
      std::string bytes;
      if (!line_->read_available(bytes)) break;
      events_.clear();
      decoder_->feed(bytes, now_us(), events_);
    }
  }
  line_->restore();
}

std::int64_t RealPlatform::now_us() const {
  return std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - start_).count();
}

void RealPlatform::follow_resize() {
  int rows = 0;
  int cols = 0;
  if (line_->size(rows, cols)) {
    rows_ = rows;
    cols_ = cols;
  } else {
    rows_ = kScreenRows;
    cols_ = kScreenCols;
  }
}

void RealPlatform::terminal_gone() {
  // The terminal hung up without a SIGHUP reaching us: end as the hang-up would, leaving no
  // door session's empty folder behind.
  restore();
  remove_pending_files();
  std::signal(SIGHUP, SIG_DFL);
  std::raise(SIGHUP);
  ::_exit(1);
}

void RealPlatform::send(std::string_view bytes) {
  if (!line_->write_all(bytes)) terminal_gone();
}

void RealPlatform::pump() {
  if (restored_) return;
  if (line_->wakeup_pending()) {
    // A resize, or the terminal taken back after a stop: draw everything again.
    line_->take_wakeups();
    follow_resize();
    view_ = TerminalView{};
    present();
  }
  input_.clear();
  if (!line_->read_available(input_)) terminal_gone();
  const std::int64_t now = now_us();
  events_.clear();
  if (!input_.empty()) decoder_->feed(input_, now, events_);
  decoder_->expire(now, events_);
  // The idle time counts keys only, also those the size notice does not take.
  for (const auto& e : events_)
    if (e.kind == InputEvent::Kind::key) last_key_us_ = now;
  check_limits(now);
  if (!writer_.synchronized_output && decoder_->sync_output_reported()) writer_.synchronized_output = true;
  if (!writer_.repeat_character && decoder_->first_cursor_report_column() == kRepeatProbeColumn)
    writer_.repeat_character = true;
  if (!writer_.rectangle_editing && decoder_->rectangular_editing_reported()) writer_.rectangle_editing = true;
  // Behind the size notice the form cannot be seen: what is typed or clicked there is not taken,
  // but Ctrl C and Esc end the run, as the notice says.
  if (screen_hidden()) {
    for (const auto& e : events_) {
      if (e.kind != InputEvent::Kind::key) continue;
      if (e.key == keys::text_of('c', keys::kCtrl)) throw EndRequest{kCtrlCStatus};
      if (e.key == keys::kEsc) throw EndRequest{kEscStatus};
    }
    return;
  }
  for (auto& e : events_) {
    if (e.kind == InputEvent::Kind::key) {
      // The console's function keys carry no modifiers: those held now are the key's.
      if (e.bare_key >= 0) e.key = with_console_modifiers(e, linux_shift_state(line_->fd()));
      if (keys_.size() < kKeyBufferSize) keys_.push_back(std::move(e.key));
    } else if (mouse_on_) {
      if (mouse_pending_.size() < kKeyBufferSize) mouse_pending_.push_back(e.mouse);
    }
  }
}

void RealPlatform::wait(std::int64_t deadline_us, bool for_input) {
  if (restored_) return;
  for (;;) {
    pump();
    if (for_input && (!keys_.empty() || !mouse_pending_.empty())) return;
    const std::int64_t now = now_us();
    if (deadline_us >= 0 && now >= deadline_us) return;

    std::int64_t next = deadline_us;
    auto sooner = [&next](std::int64_t t) {
      if (t >= 0 && (next < 0 || t < next)) next = t;
    };
    sooner(decoder_->deadline_us());
    if (blinking_) sooner((now / kBlinkHalfPeriodUs + 1) * kBlinkHalfPeriodUs);
    sooner(next_limit_event(now));

    pollfd fds[2] = {{line_->fd(), POLLIN, 0}, {line_->wake_fd(), POLLIN, 0}};
    timespec ts{};
    timespec* timeout = nullptr;
    if (next >= 0) {
      const std::int64_t left = std::max<std::int64_t>(0, next - now);
      ts.tv_sec = static_cast<time_t>(left / kUsPerSecond);
      ts.tv_nsec = static_cast<long>(left % kUsPerSecond) * 1000;
      timeout = &ts;
    }
    const int ready = ::ppoll(fds, 2, timeout, nullptr);
    if (ready < 0) {
      if (errno == EINTR) continue;
      terminal_gone();
    }
    // The wake pipe only ends the poll; pump() at the top of the loop acts on the signal.
    if ((fds[1].revents & POLLIN) && !line_->wakeup_pending()) line_->take_wakeups();
    if ((fds[0].revents & (POLLHUP | POLLERR | POLLNVAL)) && !(fds[0].revents & POLLIN)) terminal_gone();
    // No bytes when the blink phase and the warning have not changed.
    if (blinking_ || limits_.idle_us >= 0 || limits_.time_left_us >= 0) present();
  }
}

std::uint32_t RealPlatform::ticks() {
  return pc_clock::ticks_at(now_us());
}

void RealPlatform::wait_tick_change() {
  // The counter as it stands at the call: a tick that passes while the frame goes out counts.
  const std::uint32_t start = ticks();
  present();
  do {
    wait(pc_clock::tick_start_us(static_cast<std::int64_t>(start) + 1), false);
  } while (ticks() == start && !restored_);
}

void RealPlatform::delay_units(int n) {
  present();
  if (n <= 0) return;
  wait(now_us() + pc_clock::delay_units_us(n), false);
}

namespace {

constexpr std::uint8_t kWarningAttribute = 0x4F;  // bright white on red

// The cells with a warning over the bottom row the terminal shows.
std::array<Cell, kScreenCells> with_warning(const std::array<Cell, kScreenCells>& cells, int shown_rows,
                                            const std::string& text) {
  std::array<Cell, kScreenCells> out = cells;
  const int row = std::clamp(shown_rows, 1, kScreenRows) - 1;
  const int start = std::max(0, (kScreenCols - static_cast<int>(text.size())) / 2);
  for (int col = 0; col < kScreenCols; ++col) {
    const int k = col - start;
    const char ch = k >= 0 && k < static_cast<int>(text.size()) ? text[static_cast<std::size_t>(k)] : ' ';
    out[static_cast<std::size_t>(row * kScreenCols + col)] = make_cell(static_cast<std::uint8_t>(ch), kWarningAttribute);
  }
  return out;
}

}  // namespace

std::string RealPlatform::frame_bytes() {
  const std::int64_t now = now_us();
  const bool blink_visible = (now / kBlinkHalfPeriodUs) % 2 == 0;
  const std::string warning = limit_warning(now);
  const std::array<Cell, kScreenCells> cells = warning.empty() ? video : with_warning(video, shown_rows(), warning);
  const FrameInput frame{cells, cursor, blink_visible, rows_, cols_};
  std::string bytes = write_frame(view_, frame, writer_);
  blinking_ = view_.painted && screen_blinks(cells, writer_.colour);
  return bytes;
}

namespace {

// The seconds left until `end`, rounded up.
long seconds_until(std::int64_t end, std::int64_t now) {
  return static_cast<long>((end - now + kUsPerSecond - 1) / kUsPerSecond);
}

}  // namespace

std::int64_t RealPlatform::time_end_us() const {
  return limits_.time_left_us >= 0 ? limits_from_us_ + limits_.time_left_us : -1;
}

std::int64_t RealPlatform::idle_end_us() const {
  return limits_.idle_us >= 0 ? last_key_us_ + limits_.idle_us : -1;
}

void RealPlatform::check_limits(std::int64_t now) {
  if (time_end_us() >= 0 && now >= time_end_us()) throw EndRequest{kTimeUpStatus};
  if (idle_end_us() >= 0 && now >= idle_end_us()) throw EndRequest{kIdleStatus};
}

std::string RealPlatform::limit_warning(std::int64_t now) const {
  const std::int64_t time_end = time_end_us();
  const std::int64_t idle_end = idle_end_us();
  if (time_end >= 0 && now >= time_end - limits_.warning_us && (idle_end < 0 || time_end <= idle_end))
    return "Your time is nearly up: this session ends in " + std::to_string(seconds_until(time_end, now)) +
           " s. Save now with Ctrl F10 or Alt 0.";
  if (idle_end >= 0 && now >= idle_end - limits_.warning_us)
    return "Still there? This session ends in " + std::to_string(seconds_until(idle_end, now)) +
           " s without a key.";
  return {};
}

std::int64_t RealPlatform::next_limit_event(std::int64_t now) const {
  std::int64_t next = -1;
  auto consider = [&](std::int64_t end) {
    if (end < 0) return;
    const std::int64_t warn = end - limits_.warning_us;
    // Before the warning: when it starts; during it: when its count of seconds goes down.
    const std::int64_t part = (end - now) % kUsPerSecond;
    const std::int64_t at = now < warn ? warn : std::min(end, now + (part == 0 ? kUsPerSecond : part));
    if (next < 0 || at < next) next = at;
  };
  consider(time_end_us());
  consider(idle_end_us());
  return next;
}

void RealPlatform::present() {
  if (restored_ || !line_ || !line_->is_open()) return;
  const std::string bytes = frame_bytes();
  if (!bytes.empty()) send(bytes);
}

void RealPlatform::present_last() {
  if (!kind_.alternate_screen) present();
}

void RealPlatform::bell() {
  if (restored_ || !line_ || !line_->is_open()) return;
  // The frame first, so the bell sounds over what the program has drawn; one write for both.
  send(frame_bytes() + '\a');
}

void RealPlatform::mouse_enable(bool on) {
  if (restored_ || on == mouse_on_ || !kind_.mouse) return;
  mouse_on_ = on;
  mouse_pending_.clear();
  decoder_->set_mouse_reporting(on);
  send(on ? kMouseOn : kMouseOff);
}

MouseState RealPlatform::mouse_state() {
  pump();
  if (!mouse_pending_.empty()) {
    mouse_ = mouse_pending_.front();
    mouse_pending_.pop_front();
  }
  return mouse_;
}

bool RealPlatform::streams_redirected() const { return !::isatty(0) || !::isatty(1); }

std::unique_ptr<RealPlatform> open_real_platform_on(const std::string& device, const TerminalEnvironment& env,
                                                    std::string& error, Charset charset) {
  const TerminalKind kind = classify_terminal(env);
  if (!kind.full_screen) {
    error = "needs a full-screen terminal; TERM=" + env.term + " cannot show one";
    return nullptr;
  }
  auto terminal = std::make_unique<Terminal>();
  if (!terminal->open(device, kind, error)) return nullptr;
  auto platform = std::make_unique<RealPlatform>(kind, charset);
  platform->attach(std::move(terminal));
  return platform;
}

std::unique_ptr<RealPlatform> open_real_platform(std::string& error) {
  return open_real_platform_on("/dev/tty", environment_from_process(), error,
                               charset_from_process());
}

}  // namespace nodeapp
