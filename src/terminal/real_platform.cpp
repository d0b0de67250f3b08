#include "terminal/real_platform.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include "platform/keys.h"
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

RealPlatform::RealPlatform(const TerminalKind& kind, Charset charset)
    : kind_(kind), start_(std::chrono::steady_clock::now()), dos_(Dos::for_host()) {
  writer_.colour = kind.colour;
  writer_.linux_console = kind.linux_console;
  writer_.erase_fills_background = kind.erase_fills_background;
  writer_.charset = charset;
}

RealPlatform::~RealPlatform() { restore(); }

bool RealPlatform::open(const std::string& device, std::string& error) {
  if (!term_.open(device, kind_, error)) return false;
  KeyDecoder::Options options;
  options.verase = term_.verase();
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
  return true;
}

void RealPlatform::restore() {
  if (restored_) return;
  restored_ = true;
  if (!term_.is_open()) return;
  // Let the answers to the start-up queries arrive here rather than at the shell's prompt.
  if (queries_sent_us_ >= 0) {
    const std::int64_t until = queries_sent_us_ + kQueryReplyWaitUs;
    while (!decoder_->primary_attributes_seen() && now_us() < until) {
      pollfd pfd{term_.fd(), POLLIN, 0};
      const std::int64_t left = until - now_us();
      const timespec ts{static_cast<time_t>(left / kUsPerSecond), static_cast<long>(left % kUsPerSecond) * 1000};
      if (::ppoll(&pfd, 1, &ts, nullptr) < 0 && errno != EINTR) break;
      std::string bytes;
      if (!term_.read_available(bytes)) break;
      events_.clear();
      decoder_->feed(bytes, now_us(), events_);
    }
  }
  term_.restore();
}

std::int64_t RealPlatform::now_us() const {
  return std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - start_).count();
}

void RealPlatform::follow_resize() {
  int rows = 0;
  int cols = 0;
  if (term_.size(rows, cols)) {
    rows_ = rows;
    cols_ = cols;
  } else {
    rows_ = kScreenRows;
    cols_ = kScreenCols;
  }
}

void RealPlatform::terminal_gone() {
  // The terminal hung up without a SIGHUP reaching us: end as the hang-up would.
  restore();
  std::signal(SIGHUP, SIG_DFL);
  std::raise(SIGHUP);
  ::_exit(1);
}

void RealPlatform::send(std::string_view bytes) {
  if (!term_.write_all(bytes)) terminal_gone();
}

void RealPlatform::pump() {
  if (restored_) return;
  if (term_.wakeup_pending()) {
    // A resize, or the terminal taken back after a stop: draw everything again.
    term_.take_wakeups();
    follow_resize();
    view_ = TerminalView{};
    present();
  }
  input_.clear();
  if (!term_.read_available(input_)) terminal_gone();
  const std::int64_t now = now_us();
  events_.clear();
  if (!input_.empty()) decoder_->feed(input_, now, events_);
  decoder_->expire(now, events_);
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
      if (e.bare_key >= 0) e.key = with_console_modifiers(e, linux_shift_state(term_.fd()));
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

    pollfd fds[2] = {{term_.fd(), POLLIN, 0}, {term_.wake_fd(), POLLIN, 0}};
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
    if ((fds[1].revents & POLLIN) && !term_.wakeup_pending()) term_.take_wakeups();
    if ((fds[0].revents & (POLLHUP | POLLERR | POLLNVAL)) && !(fds[0].revents & POLLIN)) terminal_gone();
    if (blinking_) present();  // no bytes when the phase has not changed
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

std::string RealPlatform::frame_bytes() {
  const bool blink_visible = (now_us() / kBlinkHalfPeriodUs) % 2 == 0;
  const FrameInput frame{video, cursor, blink_visible, rows_, cols_};
  std::string bytes = write_frame(view_, frame, writer_);
  blinking_ = view_.painted && screen_blinks(video, writer_.colour);
  return bytes;
}

void RealPlatform::present() {
  if (restored_ || !term_.is_open()) return;
  const std::string bytes = frame_bytes();
  if (!bytes.empty()) send(bytes);
}

void RealPlatform::present_last() {
  if (!kind_.alternate_screen) present();
}

void RealPlatform::bell() {
  if (restored_ || !term_.is_open()) return;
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
  auto platform = std::make_unique<RealPlatform>(kind, charset);
  if (!platform->open(device, error)) return nullptr;
  return platform;
}

std::unique_ptr<RealPlatform> open_real_platform(std::string& error) {
  return open_real_platform_on("/dev/tty", environment_from_process(), error,
                               charset_from_process());
}

}  // namespace nodeapp
