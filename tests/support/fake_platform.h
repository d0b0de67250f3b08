#pragma once
// The PC for tests: cells and cursor in memory, a script of keys and mouse moves with time
// stamps, and a virtual clock that jumps to the next scripted event or deadline whenever the
// program waits. Drive C: is a fresh temporary directory, removed with the platform.
#include <array>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "platform/dos.h"
#include "platform/platform.h"

namespace nodeapp {

// The program waited for input that the script never sends.
struct ScriptExhausted : std::runtime_error {
  using std::runtime_error::runtime_error;
};

class FakePlatform : public Platform {
 public:
  struct Frame {
    std::int64_t at_us;
    std::array<Cell, kScreenCells> video;
    CursorState cursor;
  };

  FakePlatform();
  ~FakePlatform() override;
  FakePlatform(const FakePlatform&) = delete;
  FakePlatform& operator=(const FakePlatform&) = delete;

  // Script: a key text arriving at a moment of the virtual clock (seconds since start).
  void type_at(double seconds, std::string key_text);
  // Key texts arriving one after another, all at the given moment.
  void type_keys_at(double seconds, const std::vector<std::string>& key_texts);
  // Each character of `text` as a plain key, all at the given moment.
  void type_text_at(double seconds, std::string_view text);
  // The same, at the present moment of the clock.
  void type(std::string key_text) { type_at(now(), std::move(key_text)); }
  void type_text(std::string_view text) { type_text_at(now(), text); }
  void mouse_at(double seconds, MouseState state);

  double now() const { return static_cast<double>(now_us_) / 1e6; }
  std::int64_t now_us() const { return now_us_; }
  std::size_t keys_left() const { return keys_.size() - next_key_; }

  // Screen reading helpers (1-based rows and columns).
  std::string text_at(int row, int col, int length) const;
  std::string row_text(int row) const { return text_at(row, 1, kScreenCols); }
  std::uint8_t attr_at(int row, int col) const { return cell_attr(cell(row - 1, col - 1)); }
  std::uint8_t char_at(int row, int col) const { return cell_char(cell(row - 1, col - 1)); }

  // Settings a test may change.
  bool mono = false;
  bool mouse_present = true;
  bool redirected = false;
  int rows_shown = kScreenRows;  // what the display shows: kScreenRows or kFewestShownRows

  // What the program did.
  int bells = 0;
  int presents = 0;
  bool mouse_reporting = false;
  std::vector<Frame> frames;  // each presented frame that differs from the one before

  // Platform
  bool monochrome() const override { return mono; }
  std::string read_key() override;
  bool key_waiting() override;
  void wait_input() override;
  std::uint32_t ticks() override;
  void wait_tick_change() override;
  void delay_units(int n) override;
  void present() override;
  void bell() override { ++bells; }
  bool mouse_reset() override { return mouse_present; }
  void mouse_enable(bool on) override { mouse_reporting = on; }
  MouseState mouse_state() override;
  Dos& dos() override { return *dos_; }
  bool streams_redirected() const override { return redirected; }
  int shown_rows() const override { return rows_shown; }

  const std::filesystem::path& drive_c() const { return root_; }

 private:
  struct KeyEvent {
    std::int64_t at_us;
    std::string text;
  };
  struct MouseEvent {
    std::int64_t at_us;
    MouseState state;
  };
  void advance_to(std::int64_t t);
  void note_poll();

  std::int64_t now_us_ = 0;
  std::vector<KeyEvent> keys_;  // sorted by time, stable
  std::size_t next_key_ = 0;
  std::vector<MouseEvent> mouse_;  // sorted by time, stable
  std::filesystem::path root_;
  std::unique_ptr<Dos> dos_;
  long idle_polls_ = 0;
};

}  // namespace nodeapp
