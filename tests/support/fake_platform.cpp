#include "support/fake_platform.h"

#include <algorithm>
#include <cstdlib>
#include <system_error>

#include "platform/pc_clock.h"
#include "support/temp_dir.h"

namespace nodeapp {
namespace {

std::int64_t to_us(double seconds) { return static_cast<std::int64_t>(seconds * 1e6 + 0.5); }

std::filesystem::path make_temp_dir() {
  return testing_support::make_temp_dir(std::filesystem::temp_directory_path());
}

}  // namespace

FakePlatform::FakePlatform() : root_(make_temp_dir()), dos_(std::make_unique<Dos>(root_, "")) {}

FakePlatform::~FakePlatform() {
  dos_.reset();
  std::error_code ec;
  // Tests may leave read-only folders behind; make them writable so they can go.
  for (auto it = std::filesystem::recursive_directory_iterator(root_, ec);
       !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
    std::filesystem::permissions(it->path(), std::filesystem::perms::owner_all,
                                 std::filesystem::perm_options::add, ec);
  }
  std::filesystem::permissions(root_, std::filesystem::perms::owner_all,
                               std::filesystem::perm_options::add, ec);
  std::filesystem::remove_all(root_, ec);
}

void FakePlatform::type_at(double seconds, std::string key_text) {
  const std::int64_t t = to_us(seconds);
  auto pos = std::upper_bound(keys_.begin() + static_cast<std::ptrdiff_t>(next_key_), keys_.end(), t,
                              [](std::int64_t v, const KeyEvent& e) { return v < e.at_us; });
  keys_.insert(pos, KeyEvent{t, std::move(key_text)});
}

void FakePlatform::type_keys_at(double seconds, const std::vector<std::string>& key_texts) {
  for (const auto& k : key_texts) type_at(seconds, k);
}

void FakePlatform::type_text_at(double seconds, std::string_view text) {
  for (char ch : text) type_at(seconds, std::string(1, ch));
}

void FakePlatform::mouse_at(double seconds, MouseState state) {
  const std::int64_t t = to_us(seconds);
  auto pos = std::upper_bound(mouse_.begin(), mouse_.end(), t,
                              [](std::int64_t v, const MouseEvent& e) { return v < e.at_us; });
  mouse_.insert(pos, MouseEvent{t, state});
}

std::string FakePlatform::text_at(int row, int col, int length) const {
  std::string out;
  for (int i = 0; i < length && col - 1 + i < kScreenCols; ++i)
    out += static_cast<char>(cell_char(cell(row - 1, col - 1 + i)));
  return out;
}

void FakePlatform::note_poll() {
  // A real busy poll would spin here for ever on the virtual clock: fail loudly instead.
  if (++idle_polls_ > 100000) throw ScriptExhausted("busy poll: the program polls without waiting");
}

void FakePlatform::advance_to(std::int64_t t) {
  if (t > now_us_) now_us_ = t;
  idle_polls_ = 0;
}

bool FakePlatform::key_waiting() {
  const bool waiting = next_key_ < keys_.size() && keys_[next_key_].at_us <= now_us_;
  if (!waiting) note_poll();
  return waiting;
}

std::string FakePlatform::read_key() {
  if (next_key_ < keys_.size() && keys_[next_key_].at_us <= now_us_) {
    idle_polls_ = 0;
    return keys_[next_key_++].text;
  }
  present();
  note_poll();
  return {};
}

void FakePlatform::wait_input() {
  present();
  if (next_key_ < keys_.size() && keys_[next_key_].at_us <= now_us_) return;
  std::int64_t next = -1;
  if (next_key_ < keys_.size()) next = keys_[next_key_].at_us;
  for (const auto& m : mouse_) {
    if (m.at_us > now_us_) {
      if (next < 0 || m.at_us < next) next = m.at_us;
      break;
    }
  }
  if (next < 0)
    throw ScriptExhausted("the program waits for input the script never sends (at " +
                          std::to_string(now()) + " s)");
  advance_to(next);
}

std::uint32_t FakePlatform::ticks() {
  return pc_clock::ticks_at(now_us_);
}

void FakePlatform::wait_tick_change() {
  present();
  advance_to(pc_clock::tick_start_us(static_cast<std::int64_t>(ticks()) + 1));
}

void FakePlatform::delay_units(int n) {
  present();
  if (n <= 0) return;
  advance_to(now_us_ + pc_clock::delay_units_us(n));
}

void FakePlatform::present() {
  ++presents;
  if (frames.empty() || frames.back().video != video || !(frames.back().cursor == cursor))
    frames.push_back(Frame{now_us_, video, cursor});
}

MouseState FakePlatform::mouse_state() {
  MouseState state;
  for (const auto& m : mouse_) {
    if (m.at_us > now_us_) break;
    state = m.state;
  }
  return state;
}

}  // namespace nodeapp
