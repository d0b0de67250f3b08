#include "terminal/key_decoder.h"

#include <utility>

#include "platform/cp437.h"
#include "platform/keys.h"
#include "platform/utf8.h"

namespace nodeapp {
namespace {

constexpr unsigned char kEscByte = 0x1b;
constexpr std::size_t kMaxSequence = 64;  // longer sequences are still swallowed, just not kept

using keys::Key;
using keys::kAlt;
using keys::kCtrl;
using keys::kShift;

// Alt + an ASCII key as the PC reports it, but for the digits that stand in for commands
// (keys::alt_stand_in).
std::string alt_key(unsigned char c) {
  if (std::string stand_in = keys::alt_stand_in(static_cast<char>(c)); !stand_in.empty()) return stand_in;
  switch (c) {
    case '\r': return keys::text_of(Key::enter, kAlt);
    case 0x08:
    case 0x7f: return keys::text_of(Key::backspace, kAlt);
    case '\t': return keys::text_of(Key::tab, kAlt);
    default: break;
  }
  const keys::KeyRow* key = keys::character_key(c);
  if (key == nullptr) return {};
  // A digit key takes Alt by its digit only.
  const auto own = key->plain.value;
  if (c != own && own >= '0' && own <= '9') return {};
  return key->alt.text();
}

// Ctrl + an ASCII key, for encodings that report the key rather than the control byte: by the
// key's own character, or by a shifted one that ASCII gives a control code (@, A to Z, ^, _).
std::string ctrl_key(std::uint32_t c) {
  const keys::KeyRow* key = keys::character_key(c);
  if (key == nullptr) return {};
  if (c != key->plain.value && (c < '@' || c > '_')) return {};
  return key->ctrl.text();
}

// The shifted character of a US layout, for key reports that name only the unshifted key.
std::uint32_t us_shift(std::uint32_t c) {
  const keys::KeyRow* key = keys::character_key(c);
  return key != nullptr && key->plain.value == c ? key->shift.value : c;
}

// A character typed as text: its code page 437 code (typed_cp437), or nothing.
std::string typed(char32_t cp) {
  const int code = typed_cp437(cp);
  if (code < 0) return {};
  return keys::plain(static_cast<unsigned char>(code));
}

// The parameters of the sequence just ended, which is then forgotten; one that ran past the
// bound is bad.
CsiParams take_params(std::string& seq, bool& overflowed) {
  CsiParams p = parse_params(seq);
  if (overflowed) p.bad = true;
  seq.clear();
  overflowed = false;
  return p;
}

}  // namespace

KeyDecoder::KeyDecoder(Options options) : options_(options) {}

// ---- Time: reads, deadlines, and what is pending when no more bytes come.

void KeyDecoder::feed(std::string_view bytes, std::int64_t now_us, std::vector<InputEvent>& out) {
  if (deadline_ >= 0 && now_us >= deadline_) expire(now_us, out);
  if (bytes.empty()) return;
  // Outside a paste, an LF in a later read is a key of its own.
  if (!paste_.active()) prev_cr_ = false;
  for (char c : bytes) step(static_cast<unsigned char>(c), out);
  last_byte_us_ = now_us;
  update_deadline();
}

void KeyDecoder::expire(std::int64_t now_us, std::vector<InputEvent>& out) {
  while (deadline_ >= 0 && now_us >= deadline_) {
    if (state_ == State::ground) {
      paste_.give_up();
    } else {
      settle(out);
    }
    update_deadline();
  }
}

void KeyDecoder::update_deadline() {
  switch (state_) {
    case State::ground: deadline_ = paste_.deadline(last_byte_us_); break;
    case State::esc: deadline_ = last_byte_us_ + kEscWaitUs; break;
    // An old-style mouse report comes in one write. A CSI M with nothing behind it is st's Ctrl
    // Delete, which must not take the next three keys typed as its coordinates.
    case State::x10_mouse:
      deadline_ = last_byte_us_ + (seq_.empty() ? kEscWaitUs : kSequenceWaitUs);
      break;
    default: deadline_ = last_byte_us_ + kSequenceWaitUs; break;
  }
}

// No more bytes came for what is pending: a lone Esc is the Esc key, an introducer alone is Alt
// with that key, anything longer is dropped.
void KeyDecoder::settle(std::vector<InputEvent>& out) {
  State s = state_;
  const bool prefix = take_alt_prefix() != 0;
  state_ = State::ground;
  bool empty = seq_.empty() && !seq_overflow_;
  seq_.clear();
  seq_overflow_ = false;
  if (paste_.active()) return;
  switch (s) {
    case State::esc:
      if (prefix) emit(keys::kEsc, out);
      emit(keys::kEsc, out);
      break;
    case State::csi:
    case State::ss3:
      if (prefix) emit(keys::kEsc, out);
      if (empty) emit(alt_key(s == State::csi ? '[' : 'O'), out);
      break;
    case State::string:
      if (string_empty_) emit(alt_key(string_kind_), out);
      break;
    case State::x10_mouse:
      if (empty) special(Key::del, kCtrl | (prefix ? kAlt : 0), true, out);  // st's Ctrl Delete after all
      break;
    default:
      break;
  }
}

// ---- The bytes, a state at a time.

void KeyDecoder::step(unsigned char b, std::vector<InputEvent>& out) {
  switch (state_) {
    case State::ground: ground(b, out); break;
    case State::esc: after_esc(b, out); break;
    case State::csi: in_csi(b, out); break;
    case State::csi_linux: in_console_function(b, out); break;
    case State::ss3: in_ss3(b, out); break;
    case State::x10_mouse: in_x10_mouse(b, out); break;
    case State::string: in_string(b, out); break;
    case State::string_esc: after_string_esc(b, out); break;
    case State::utf8: in_utf8(b, out); break;
  }
  prev_cr_ = b == '\r';
}

void KeyDecoder::ground(unsigned char b, std::vector<InputEvent>& out) {
  if (b == kEscByte) {
    state_ = State::esc;
    take_alt_prefix();
  } else if (b < 0x20 || b == 0x7f) {
    control(b, out);
  } else if (b < 0x80) {
    emit(keys::plain(b), out);
  } else if (options_.charset != Charset::utf8) {
    // An 8-bit charset: the byte is the character (none in ASCII or the C1 range).
    const char32_t cp = charset_byte_to_unicode(b, options_.charset);
    if (cp != 0) emit(typed(cp), out);
  } else {
    utf8_alt_ = false;
    const Utf8Lead lead = utf8_lead(b);
    if (lead.need == 0) return;  // not the start of a character
    utf8_need_ = lead.need;
    utf8_cp_ = lead.bits;
    utf8_min_ = lead.min;
    state_ = State::utf8;
  }
}

void KeyDecoder::control(unsigned char b, std::vector<InputEvent>& out) {
  if (b == '\r') {
    emit(keys::kEnter, out);
  } else if (b == '\n') {
    if (!prev_cr_) emit(keys::kEnter, out);
  } else if (paste_.active()) {
    if (BracketedPaste::keeps_control(b)) emit(keys::plain(b), out);
  } else if (options_.family == KeyFamily::ansi_bbs && (b == 0x08 || b == 0x7f)) {
    emit(b == 0x08 ? keys::kBackspace : keys::kDel, out);
  } else if (b == 0x08 || b == 0x7f) {
    const unsigned char erase = options_.verase == 0x08 ? 0x08 : 0x7f;
    emit(b == erase ? keys::kBackspace : keys::kCtrlBackspace, out);
  } else if (b == 0 && prev_cr_ && options_.family == KeyFamily::ansi_bbs) {
    // CR NUL, as a telnet client sends Enter, is one Enter.
  } else if (b == 0) {
    emit(keys::text_of(' ', kCtrl), out);  // Ctrl Space, Ctrl 2
  } else {
    emit(keys::plain(b), out);
  }
}

void KeyDecoder::after_esc(unsigned char b, std::vector<InputEvent>& out) {
  if (b == kEscByte) {
    if (alt_prefix_ && !paste_.active()) emit(keys::kEsc, out);
    alt_prefix_ = true;
    return;
  }
  if (b == '[' || b == 'O') {
    state_ = b == '[' ? State::csi : State::ss3;
    seq_.clear();
    seq_overflow_ = false;
    return;
  }
  if (b == 'P' || b == ']' || b == '_') {
    flush_alt_prefix(out);
    state_ = State::string;
    string_kind_ = b;
    string_empty_ = true;
    return;
  }
  const bool prefix = take_alt_prefix() != 0;
  state_ = State::ground;
  if (paste_.active()) {
    step(b, out);  // an Esc inside pasted text is dropped
    return;
  }
  if (prefix) emit(keys::kEsc, out);
  if (b >= 0x80) {
    // Alt with a non-ASCII character: read the character whole, then drop it.
    if (options_.charset != Charset::utf8 || b < 0xc2 || b > 0xf4) return;
    ground(b, out);
    if (state_ == State::utf8) utf8_alt_ = true;
    return;
  }
  emit(alt_key(b), out);
}

void KeyDecoder::in_csi(unsigned char b, std::vector<InputEvent>& out) {
  if (b == '[' && seq_.empty() && !seq_overflow_) {
    state_ = State::csi_linux;
    return;
  }
  if (b >= 0x20 && b <= 0x3f) {
    // rxvt ends Shift + key with '$' ("CSI 2 $"); elsewhere '$' is an intermediate byte, as in
    // the DECRPM reply "CSI ? 2026 ; 2 $ y", which always has two parameters.
    if (b == '$' && !seq_.empty() && !seq_overflow_ &&
        seq_.find_first_not_of("0123456789") == std::string::npos) {
      finish_csi(b, out);
      return;
    }
    collect(b);
    return;
  }
  if (b >= 0x40 && b <= 0x7e) {
    if (b == 'M' && seq_.empty() && !seq_overflow_ && options_.mouse_reporting) {
      state_ = State::x10_mouse;  // three raw bytes follow
      return;
    }
    finish_csi(b, out);
    return;
  }
  break_sequence(b, out);
}

// CSI [ and one byte: the Linux console's function keys.
void KeyDecoder::in_console_function(unsigned char b, std::vector<InputEvent>& out) {
  state_ = State::ground;
  if (const std::optional<TableKey> k = console_function_key(b, options_.family)) {
    const int alt = take_alt_prefix();
    if (!paste_.active()) table_key(*k, alt, false, out);
  } else if (b >= 0x40 && b <= 0x7e) {
    flush_alt_prefix(out);
  } else {
    take_alt_prefix();
    step(b, out);
  }
}

void KeyDecoder::in_ss3(unsigned char b, std::vector<InputEvent>& out) {
  if ((b >= '0' && b <= '9') || b == ';') {
    collect(b);
    return;
  }
  if (b >= 0x20 && b <= 0x7e) {
    finish_ss3(b, out);
    return;
  }
  break_sequence(b, out);
}

void KeyDecoder::in_x10_mouse(unsigned char b, std::vector<InputEvent>& out) {
  seq_ += static_cast<char>(b);
  if (seq_.size() == MouseReports::kX10Bytes) finish_x10_mouse(out);
}

// Parameter bytes are kept up to a bound; a longer sequence is still swallowed whole.
void KeyDecoder::collect(unsigned char b) {
  if (seq_.size() < kMaxSequence) {
    seq_ += static_cast<char>(b);
  } else {
    seq_overflow_ = true;
  }
}

// A control byte, DEL or a non-ASCII byte breaks the sequence: drop it and take the byte afresh.
void KeyDecoder::break_sequence(unsigned char b, std::vector<InputEvent>& out) {
  state_ = State::ground;
  take_alt_prefix();
  seq_.clear();
  seq_overflow_ = false;
  step(b, out);
}

void KeyDecoder::in_string(unsigned char b, std::vector<InputEvent>& out) {
  if (b == 0x07) {
    state_ = State::ground;  // BEL ends OSC replies
  } else if (b == kEscByte) {
    state_ = State::string_esc;
  } else if (b < 0x20 || b == 0x7f) {
    // No reply holds control bytes: this string was Alt + key, and the byte is a key.
    state_ = State::ground;
    step(b, out);
  } else {
    string_empty_ = false;
  }
}

// ESC \ ends a string; an Esc before anything else starts a new sequence.
void KeyDecoder::after_string_esc(unsigned char b, std::vector<InputEvent>& out) {
  if (b == '\\') {
    state_ = State::ground;
  } else {
    state_ = State::esc;
    take_alt_prefix();
    step(b, out);
  }
}

void KeyDecoder::in_utf8(unsigned char b, std::vector<InputEvent>& out) {
  if (!utf8_continuation(b)) {
    state_ = State::ground;  // the broken character is dropped
    step(b, out);
    return;
  }
  utf8_cp_ = (utf8_cp_ << 6) | (b & 0x3f);
  if (--utf8_need_ > 0) return;
  state_ = State::ground;
  char32_t cp = utf8_cp_;
  if (!utf8_character_ok(cp, utf8_min_)) return;
  if (utf8_alt_) return;
  character(cp, out);
}

// ---- What finished sequences mean.

void KeyDecoder::finish_csi(unsigned char final_byte, std::vector<InputEvent>& out) {
  state_ = State::ground;
  if (paste_.active()) {
    paste_.sequence_ended(final_byte, seq_, seq_overflow_);
    seq_.clear();
    seq_overflow_ = false;
    take_alt_prefix();
    return;
  }
  const CsiParams p = take_params(seq_, seq_overflow_);
  if (p.bad) {
    flush_alt_prefix(out);
    return;
  }
  if (p.marker != 0 || !p.intermediates.empty()) {
    flush_alt_prefix(out);
    reply(final_byte, p, out);
    return;
  }
  if (p.size() >= 2 && is_release(p)) {
    take_alt_prefix();
    return;
  }
  // A cursor report before the reply to DA1 answers the platform's start-up probe; one after it
  // is a key's look-alike (modified F3), which is no key here either.
  if (final_byte == 'R' && p.size() == 2 && cursor_report_col_ == 0 && !da1_seen_)
    cursor_report_col_ = static_cast<int>(p.get(1, 0));
  csi_key_sequence(final_byte, p, out);
}

// A CSI sequence without a marker: a key of the tables, CSI n ~ and its kin, a kitty key
// report, rxvt's mouse report, or nothing the program knows.
void KeyDecoder::csi_key_sequence(unsigned char final_byte, const CsiParams& p, std::vector<InputEvent>& out) {
  if (const std::optional<TableKey> k = csi_key(final_byte, p, options_.family)) {
    const bool has_mods = p.size() >= 2;
    const int mods = (has_mods ? mods_of(p, 1) : 0) | take_alt_prefix();
    table_key(*k, mods, has_mods || k->implied != 0, out);
  } else if (const std::optional<int> style = tilde_final_modifiers(final_byte)) {
    tilde(final_byte, *style, p, out);
  } else if (final_byte == 'u') {
    kitty_key(p, out);
  } else if (MouseReports::is_rxvt(final_byte, p)) {
    flush_alt_prefix(out);
    emit_mouse(mouse_.rxvt(p), out);
  } else {
    flush_alt_prefix(out);  // focus reports, cursor reports and all unknown sequences
  }
}

// Replies and reports: never keys.
void KeyDecoder::reply(unsigned char final_byte, const CsiParams& p, std::vector<InputEvent>& out) {
  if (MouseReports::is_sgr(final_byte, p)) {
    emit_mouse(mouse_.sgr(final_byte, p), out);
  } else if (p.marker == '?' && final_byte == 'y' && p.intermediates == "$" && p.get(0, -1) == 2026) {
    decrpm_2026_ = static_cast<int>(p.get(1, 0));
  } else if (p.marker == '?' && final_byte == 'c') {
    da1_seen_ = true;
    // Rectangles came with the VT420 (level 64). xterm set to a lower level lists them too but
    // ignores the fill; a VT100's reply (1 or 6 first) lists options, not features.
    constexpr long kFirstFeatureLevel = 64;
    constexpr long kRectangularEditing = 28;
    if (p.get(0, 0) >= kFirstFeatureLevel) {
      for (std::size_t i = 1; i < p.size(); ++i) {
        if (p.get(i, -1) == kRectangularEditing) rectangular_editing_ = true;
      }
    }
  }
}

// CSI n ~, and rxvt's forms, whose final byte gives the modifiers in `style`; CSI 200 ~ starts a
// bracketed paste.
void KeyDecoder::tilde(unsigned char final_byte, int style, const CsiParams& p, std::vector<InputEvent>& out) {
  if (BracketedPaste::is_start(final_byte, p)) {
    flush_alt_prefix(out);
    paste_.start();
    return;
  }
  const long n = p.get(0, -1);
  const bool has_mods = p.size() >= 2;
  const int mods = (has_mods ? mods_of(p, 1) : 0) | take_alt_prefix();
  if (final_byte == '~' && n == 27 && p.size() >= 3) {  // xterm modifyOtherKeys
    key_code(static_cast<std::uint32_t>(p.get(2, 0)), mods, 0, out);
    return;
  }
  if (const std::optional<TableKey> k = tilde_key(n, options_.family)) {
    table_key(*k, mods | style, has_mods || style != 0, out);
  }
}

// kitty: CSI code[:shifted[:base]] ; mods[:event] ; text u
void KeyDecoder::kitty_key(const CsiParams& p, std::vector<InputEvent>& out) {
  const int mods = (p.size() >= 2 ? mods_of(p, 1) : 0) | take_alt_prefix();
  if (p.size() == 0) return;
  const auto code = static_cast<std::uint32_t>(p.sub(0, 0, 0));
  const auto shifted = static_cast<std::uint32_t>(p.sub(0, 1, 0));
  if (p.size() >= 3 && (mods & (kCtrl | kAlt)) == 0 && p.get(2, 0) > 0) {
    for (long cp : p.p[2]) {
      if (cp > 0) emit(typed(static_cast<char32_t>(cp)), out);
    }
    return;
  }
  key_code(code, mods, shifted, out);
}

void KeyDecoder::finish_ss3(unsigned char final_byte, std::vector<InputEvent>& out) {
  state_ = State::ground;
  const CsiParams p = take_params(seq_, seq_overflow_);
  const int alt = take_alt_prefix();
  if (paste_.active() || p.bad) return;
  // Old xterm put the modifier into SS3 itself: ESC O 5 P is Ctrl F1.
  const bool has_mods = p.size() > 0;
  const int mods = (has_mods ? mods_of(p, p.size() - 1) : 0) | alt;
  if (const std::optional<TableKey> k = ss3_key(final_byte, options_.family)) {
    table_key(*k, mods, has_mods || k->implied != 0, out);
  }
}

void KeyDecoder::finish_x10_mouse(std::vector<InputEvent>& out) {
  state_ = State::ground;
  const std::string report = std::move(seq_);
  seq_.clear();
  if (paste_.active()) return;
  flush_alt_prefix(out);
  emit_mouse(mouse_.x10(report), out);
}

// ---- The events.

void KeyDecoder::character(char32_t cp, std::vector<InputEvent>& out) { emit(typed(cp), out); }

// A key a table names, with the modifiers the sequence gave besides the ones the row implies.
// A keypad key is the main keyboard's key of its character, whatever Shift does to that.
void KeyDecoder::table_key(const TableKey& k, int mods, bool mods_given, std::vector<InputEvent>& out) {
  if (k.character != 0) {
    const auto c = static_cast<unsigned char>(k.character);
    key_code(c, mods, c, out);
  } else {
    special(k.key, mods | k.implied, mods_given, out);
  }
}

void KeyDecoder::special(Key key, int mods, bool mods_given, std::vector<InputEvent>& out) {
  InputEvent e;
  e.key = keys::text_of(key, mods);
  if (!mods_given && options_.family == KeyFamily::linux_console) {
    e.bare_key = static_cast<int>(key);
    e.bare_mods = mods;
  }
  out.push_back(std::move(e));
}

std::string with_console_modifiers(const InputEvent& event, int shift_state) {
  if (event.bare_key < 0) return event.key;
  int mods = event.bare_mods;
  if (shift_state & 1) mods |= kShift;
  if (shift_state & 4) mods |= kCtrl;
  if (shift_state & 8) mods |= kAlt;
  return keys::text_of(static_cast<Key>(event.bare_key), mods);
}

// A key named by its code (kitty's CSI u, xterm's modifyOtherKeys), with modifiers.
void KeyDecoder::key_code(std::uint32_t code, int mods, std::uint32_t shifted, std::vector<InputEvent>& out) {
  // Esc, Enter, Tab and Backspace, named by the ASCII code they send alone (Backspace by either
  // of its two), take their modifiers from the key table.
  static constexpr std::pair<std::uint32_t, Key> kControlKeys[] = {
      {keys::kCodeEsc, Key::esc},
      {keys::kCodeEnter, Key::enter},
      {keys::code_of(Key::tab).value, Key::tab},
      {keys::kCodeBackspace, Key::backspace},
      {keys::kCodeCtrlBackspace, Key::backspace},
  };
  for (auto [c, key] : kControlKeys) {
    if (code == c) {
      emit(keys::text_of(key, mods), out);
      return;
    }
  }
  if (code >= kKittyFunctionalFirst && code <= kKittyFunctionalLast) {
    if (const std::optional<TableKey> k = kitty_functional_key(code)) table_key(*k, mods, true, out);
    return;
  }
  if (mods & kAlt) {
    if (code < 128) emit(alt_key(static_cast<unsigned char>(code)), out);
    return;
  }
  if (mods & kCtrl) {
    emit(ctrl_key(code), out);
    return;
  }
  if (mods & kShift) code = shifted > 0 ? shifted : us_shift(code);
  if (code < 32) {
    if (code > 0) emit(keys::plain(static_cast<unsigned char>(code)), out);
    return;
  }
  emit(typed(code), out);
}

void KeyDecoder::emit(std::string key, std::vector<InputEvent>& out) {
  if (key.empty()) return;
  InputEvent e;
  e.kind = InputEvent::Kind::key;
  e.key = std::move(key);
  out.push_back(std::move(e));
}

void KeyDecoder::emit_mouse(const MouseState& state, std::vector<InputEvent>& out) {
  InputEvent e;
  e.kind = InputEvent::Kind::mouse;
  e.mouse = state;
  out.push_back(std::move(e));
}

// An Esc followed a sequence that is not a key (a reply, a mouse report): that Esc was a key.
void KeyDecoder::flush_alt_prefix(std::vector<InputEvent>& out) {
  if (take_alt_prefix() != 0 && !paste_.active()) emit(keys::kEsc, out);
}

// The Alt an Esc before the sequence gave (kAlt or 0), which the sequence then has used.
int KeyDecoder::take_alt_prefix() {
  const int alt = alt_prefix_ ? kAlt : 0;
  alt_prefix_ = false;
  return alt;
}

}  // namespace nodeapp
