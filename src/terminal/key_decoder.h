#pragma once
// Terminal input to PC keys: the bytes a terminal sends, with the moment they arrived, become key
// texts (one character, or NUL + scan code, see keys.h) and mouse reports. Pure: no I/O and no
// clock reads. The caller passes each chunk's arrival time and calls expire() once
// deadline_us() has passed without a byte, which settles a lone Esc. The decoder is the state
// machine over the bytes; what a finished sequence names is in the tables of key_tables.h, and
// mouse reports and bracketed paste have units of their own (mouse_reports.h, bracketed_paste.h).
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/cp437.h"
#include "platform/keys.h"
#include "platform/platform.h"
#include "terminal/bracketed_paste.h"
#include "terminal/csi_params.h"
#include "terminal/key_tables.h"
#include "terminal/mouse_reports.h"

namespace nodeapp {

struct InputEvent {
  enum class Kind { key, mouse } kind = Kind::key;
  std::string key;   // key text when kind == key
  MouseState mouse;  // when kind == mouse: x = 8*(col-1), y = 8*(row-1), left button state
  // A function or cursor key from a terminal whose sequences carry no modifiers (the Linux
  // console): `key` is the key with only what the sequence implied, and the caller adds the
  // modifiers held at the moment through with_console_modifiers(). -1 for every other event.
  int bare_key = -1;
  int bare_mods = 0;
};

// The key of an event with bare_key set, with the Linux console's shift state added as ioctl
// TIOCLINUX subcode 6 reports it (1 shift, 4 ctrl, 8 alt; AltGr, 2, counts as nothing).
std::string with_console_modifiers(const InputEvent& event, int shift_state);

class KeyDecoder {
 public:
  struct Options {
    // termios VERASE: this byte is Backspace (8); the other of 0x08/0x7f is Ctrl Backspace
    // (127). A VERASE that is neither makes 0x7f Backspace.
    unsigned char verase = 0x7f;
    KeyFamily family = KeyFamily::generic;
    Charset charset = Charset::utf8;  // the locale's charset: how bytes of 0x80 and up are read
    // Mouse reporting is on: a bare CSI M may start an old-style report, whose three bytes
    // follow. While it is off, a bare CSI M is st's Ctrl Delete at once.
    bool mouse_reporting = false;
  };

  // A lone Esc waits this long for a following byte before it is the Esc key.
  static constexpr std::int64_t kEscWaitUs = 25'000;
  // A started sequence (or UTF-8 character) waits this long for its next byte, then is dropped.
  static constexpr std::int64_t kSequenceWaitUs = 100'000;
  // A bracketed paste whose end marker never comes is closed after this much silence.
  static constexpr std::int64_t kPasteIdleUs = BracketedPaste::kIdleUs;

  explicit KeyDecoder(Options options);

  // Bytes that arrived at now_us (microseconds, monotonic); complete events are appended.
  // A pending state whose deadline has already passed is settled first, as expire() would.
  void feed(std::string_view bytes, std::int64_t now_us, std::vector<InputEvent>& out);
  // Called when the deadline has passed with no byte: completes a pending lone Esc (and gives up
  // on a stalled partial sequence). Does nothing before the deadline.
  void expire(std::int64_t now_us, std::vector<InputEvent>& out);
  // The moment at which expire() must be called, or -1 when nothing is pending.
  std::int64_t deadline_us() const { return deadline_; }

  // Replies to the platform's queries, which are otherwise swallowed.
  // The value of the last DECRPM reply for mode 2026 (synchronized output), 0 when none came
  // (or the terminal does not know the mode).
  int last_decrpm_2026() const { return decrpm_2026_; }
  // The column of the first cursor position report (CSI row ; col R) that came before the
  // device attributes reply, 0 when none did.
  int first_cursor_report_column() const { return cursor_report_col_; }
  // True when that reply says the mode is supported (set 1 or reset 2).
  bool sync_output_reported() const { return decrpm_2026_ == 1 || decrpm_2026_ == 2; }
  // True once a primary device attributes reply (CSI ? ... c) has come; terminals answer queries
  // in order, so a DECRQM sent before DA1 that has no reply by then will get none.
  bool primary_attributes_seen() const { return da1_seen_; }
  // True when that reply, of a VT420 or later (first parameter 64 and up), lists rectangular
  // editing (28): the terminal fills a rectangle (DECFRA) in the current rendition.
  bool rectangular_editing_reported() const { return rectangular_editing_; }
  // The platform switched mouse reporting on or off (Options::mouse_reporting).
  void set_mouse_reporting(bool on) { options_.mouse_reporting = on; }
  // True between the start and end markers of a bracketed paste.
  bool in_paste() const { return paste_.active(); }

 private:
  enum class State { ground, esc, csi, csi_linux, ss3, x10_mouse, string, string_esc, utf8 };

  // The bytes, a state at a time.
  void step(unsigned char b, std::vector<InputEvent>& out);
  void ground(unsigned char b, std::vector<InputEvent>& out);
  void control(unsigned char b, std::vector<InputEvent>& out);
  void after_esc(unsigned char b, std::vector<InputEvent>& out);
  void in_csi(unsigned char b, std::vector<InputEvent>& out);
  void in_console_function(unsigned char b, std::vector<InputEvent>& out);
  void in_ss3(unsigned char b, std::vector<InputEvent>& out);
  void in_x10_mouse(unsigned char b, std::vector<InputEvent>& out);
  void collect(unsigned char b);
  void break_sequence(unsigned char b, std::vector<InputEvent>& out);
  void in_string(unsigned char b, std::vector<InputEvent>& out);
  void after_string_esc(unsigned char b, std::vector<InputEvent>& out);
  void in_utf8(unsigned char b, std::vector<InputEvent>& out);
  void settle(std::vector<InputEvent>& out);
  void update_deadline();

  // What finished sequences mean.
  void finish_csi(unsigned char final_byte, std::vector<InputEvent>& out);
  void csi_key_sequence(unsigned char final_byte, const CsiParams& p, std::vector<InputEvent>& out);
  void reply(unsigned char final_byte, const CsiParams& p, std::vector<InputEvent>& out);
  void tilde(unsigned char final_byte, int style, const CsiParams& p, std::vector<InputEvent>& out);
  void kitty_key(const CsiParams& p, std::vector<InputEvent>& out);
  void finish_ss3(unsigned char final_byte, std::vector<InputEvent>& out);
  void finish_x10_mouse(std::vector<InputEvent>& out);

  // The events.
  void character(char32_t cp, std::vector<InputEvent>& out);
  void table_key(const TableKey& k, int mods, bool mods_given, std::vector<InputEvent>& out);
  void special(keys::Key key, int mods, bool mods_given, std::vector<InputEvent>& out);
  void key_code(std::uint32_t code, int mods, std::uint32_t shifted, std::vector<InputEvent>& out);
  void emit(std::string key, std::vector<InputEvent>& out);
  void emit_mouse(const MouseState& state, std::vector<InputEvent>& out);
  void flush_alt_prefix(std::vector<InputEvent>& out);
  int take_alt_prefix();

  Options options_;
  State state_ = State::ground;
  bool alt_prefix_ = false;  // an Esc came before the sequence being read (Alt + key)
  BracketedPaste paste_;
  bool prev_cr_ = false;     // the last byte was CR, so an LF right after it is the same line end
  std::string seq_;          // bytes of the sequence after its introducer (capped)
  bool seq_overflow_ = false;
  unsigned char string_kind_ = 0;  // 'P', ']' or '_'
  bool string_empty_ = true;
  char32_t utf8_cp_ = 0;
  int utf8_need_ = 0;
  char32_t utf8_min_ = 0;
  bool utf8_alt_ = false;
  MouseReports mouse_;
  int cursor_report_col_ = 0;
  int decrpm_2026_ = 0;
  bool da1_seen_ = false;
  bool rectangular_editing_ = false;
  std::int64_t last_byte_us_ = 0;
  std::int64_t deadline_ = -1;
};

}  // namespace nodeapp
