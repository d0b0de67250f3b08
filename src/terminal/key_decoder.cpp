#include "terminal/key_decoder.h"

#include <optional>
#include <utility>

#include "platform/cp437.h"
#include "platform/keys.h"
#include "platform/utf8.h"

namespace nodeapp {

// Parameters of a control sequence: an optional private marker, ';'-separated parameters with
// ':'-separated sub-parameters (-1 where empty), then intermediate bytes.
struct CsiParams {
  unsigned char marker = 0;
  std::vector<std::vector<long>> p;
  std::string intermediates;
  bool bad = false;

  std::size_t size() const { return p.size(); }
  long sub(std::size_t i, std::size_t j, long fallback) const {
    if (i >= p.size() || j >= p[i].size() || p[i][j] < 0) return fallback;
    return p[i][j];
  }
  long get(std::size_t i, long fallback) const { return sub(i, 0, fallback); }
};

namespace {

constexpr unsigned char kEscByte = 0x1b;
constexpr std::size_t kMaxSequence = 64;  // longer sequences are still swallowed, just not kept
constexpr long kMaxParam = 10'000'000;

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

CsiParams parse_params(std::string_view s) {
  CsiParams r;
  std::size_t i = 0;
  if (!s.empty() && s[0] >= 0x3c && s[0] <= 0x3f) r.marker = static_cast<unsigned char>(s[i++]);
  bool any = false;
  for (; i < s.size(); ++i) {
    auto c = static_cast<unsigned char>(s[i]);
    if (c >= 0x20 && c <= 0x2f) {
      r.intermediates += static_cast<char>(c);
      continue;
    }
    if (!r.intermediates.empty()) {
      r.bad = true;
      break;
    }
    if (!any) {
      r.p.push_back({-1});
      any = true;
    }
    if (c >= '0' && c <= '9') {
      long& v = r.p.back().back();
      v = v < 0 ? 0 : v;
      if (v < kMaxParam) v = v * 10 + (c - '0');
    } else if (c == ':') {
      r.p.back().push_back(-1);
    } else if (c == ';') {
      r.p.push_back({-1});
    } else {
      r.bad = true;
      break;
    }
  }
  return r;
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

// Modifier bits from an xterm/kitty modifier parameter; Super, Meta and the lock keys count as
// nothing here.
int mods_of(const CsiParams& p, std::size_t i) {
  long m = p.sub(i, 0, 1);
  return m < 1 ? 0 : static_cast<int>((m - 1) & (kShift | kAlt | kCtrl));
}

// kitty's event type sub-parameter: 3 is a key release.
bool is_release(const CsiParams& p) { return p.sub(1, 1, 1) == 3; }

// The keys of "CSI n ~" (and rxvt's CSI n ^, $, @), with the modifiers the number itself
// implies and the terminals that send them. Where a number means two keys, the first row that
// fits the family wins.
struct TildeKey {
  long n;
  Key key;
  int implied;
  bool linux_console;  // the row is the Linux console's reading of the number, and only its
};
constexpr TildeKey kTildeKeys[] = {
    {1, Key::home, 0, false},   // PuTTY, the Linux console, st with the keypad in application mode
    {7, Key::home, 0, false},   // rxvt
    {2, Key::ins, 0, false},    // all
    {3, Key::del, 0, false},    // all
    {4, Key::end, 0, false},    // PuTTY, st, the Linux console
    {8, Key::end, 0, false},    // rxvt
    {5, Key::pg_up, 0, false},  // all
    {6, Key::pg_dn, 0, false},  // all
    // F1 to F5: PuTTY and rxvt (11 to 15), xterm and the others for F5 (15).
    {11, Key::f1, 0, false}, {12, Key::f2, 0, false}, {13, Key::f3, 0, false},
    {14, Key::f4, 0, false}, {15, Key::f5, 0, false},
    // F6 to F10: all.
    {17, Key::f6, 0, false}, {18, Key::f7, 0, false}, {19, Key::f8, 0, false},
    {20, Key::f9, 0, false}, {21, Key::f10, 0, false},
    // Shift F1 and F2 on the Linux console; F11 and F12 everywhere else.
    {23, Key::f1, kShift, true}, {24, Key::f2, kShift, true},
    {23, Key::f11, 0, false}, {24, Key::f12, 0, false},
    // Shift F3 to F10: the Linux console and rxvt.
    {25, Key::f3, kShift, false}, {26, Key::f4, kShift, false}, {28, Key::f5, kShift, false},
    {29, Key::f6, kShift, false}, {31, Key::f7, kShift, false}, {32, Key::f8, kShift, false},
    {33, Key::f9, kShift, false}, {34, Key::f10, kShift, false},
};

const TildeKey* tilde_key(long n, KeyFamily family) {
  for (const TildeKey& k : kTildeKeys) {
    if (k.n == n && (!k.linux_console || family == KeyFamily::linux_console)) return &k;
  }
  return nullptr;
}

}  // namespace

KeyDecoder::KeyDecoder(Options options) : options_(options) {}

void KeyDecoder::feed(std::string_view bytes, std::int64_t now_us, std::vector<InputEvent>& out) {
  if (deadline_ >= 0 && now_us >= deadline_) expire(now_us, out);
  if (bytes.empty()) return;
  // Outside a paste, an LF in a later read is a key of its own.
  if (!paste_) prev_cr_ = false;
  for (char c : bytes) step(static_cast<unsigned char>(c), out);
  last_byte_us_ = now_us;
  update_deadline();
}

void KeyDecoder::expire(std::int64_t now_us, std::vector<InputEvent>& out) {
  while (deadline_ >= 0 && now_us >= deadline_) {
    if (state_ == State::ground) {
      paste_ = false;  // the end marker of the paste never came
    } else {
      settle(out);
    }
    update_deadline();
  }
}

void KeyDecoder::update_deadline() {
  switch (state_) {
    case State::ground: deadline_ = paste_ ? last_byte_us_ + kPasteIdleUs : -1; break;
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
  if (paste_) return;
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

void KeyDecoder::emit(std::string key, std::vector<InputEvent>& out) {
  if (key.empty()) return;
  InputEvent e;
  e.kind = InputEvent::Kind::key;
  e.key = std::move(key);
  out.push_back(std::move(e));
}

// An Esc followed a sequence that is not a key (a reply, a mouse report): that Esc was a key.
void KeyDecoder::flush_alt_prefix(std::vector<InputEvent>& out) {
  if (take_alt_prefix() != 0 && !paste_) emit(keys::kEsc, out);
}

// The Alt an Esc before the sequence gave (kAlt or 0), which the sequence then has used.
int KeyDecoder::take_alt_prefix() {
  const int alt = alt_prefix_ ? kAlt : 0;
  alt_prefix_ = false;
  return alt;
}

void KeyDecoder::step(unsigned char b, std::vector<InputEvent>& out) {
  switch (state_) {
    case State::ground: ground(b, out); break;
    case State::esc: after_esc(b, out); break;
    case State::csi: in_csi(b, out); break;
    case State::csi_linux:
      state_ = State::ground;
      if (b >= 'A' && b <= 'E') {
        const int alt = take_alt_prefix();
        if (!paste_) special(static_cast<Key>(static_cast<int>(Key::f1) + (b - 'A')), alt, false, out);
      } else if (b >= 0x40 && b <= 0x7e) {
        flush_alt_prefix(out);
      } else {
        take_alt_prefix();
        step(b, out);
      }
      break;
    case State::ss3: in_ss3(b, out); break;
    case State::x10_mouse:
      seq_ += static_cast<char>(b);
      if (seq_.size() == 3) finish_x10_mouse(out);
      break;
    case State::string: in_string(b, out); break;
    case State::string_esc:
      if (b == '\\') {
        state_ = State::ground;
      } else {
        state_ = State::esc;
        take_alt_prefix();
        step(b, out);
      }
      break;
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
  } else if (paste_) {
    if (b == '\t') emit(keys::kTab, out);
  } else if (b == 0x08 || b == 0x7f) {
    const unsigned char erase = options_.verase == 0x08 ? 0x08 : 0x7f;
    emit(b == erase ? keys::kBackspace : keys::kCtrlBackspace, out);
  } else if (b == 0) {
    emit(keys::text_of(' ', kCtrl), out);  // Ctrl Space, Ctrl 2
  } else {
    emit(keys::plain(b), out);
  }
}

void KeyDecoder::after_esc(unsigned char b, std::vector<InputEvent>& out) {
  if (b == kEscByte) {
    if (alt_prefix_ && !paste_) emit(keys::kEsc, out);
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
  if (paste_) {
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

void KeyDecoder::character(char32_t cp, std::vector<InputEvent>& out) { emit(typed(cp), out); }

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
  if (code >= 57344 && code <= 63743) {
    // kitty's numbers for keys without a character: the keypad keys map to their characters
    // and the cursor block; the rest (F13 and up, media and modifier keys) are dropped.
    static constexpr std::string_view kKeypadChars = "./*-+\r=,";
    static constexpr Key kKeypadCursor[] = {Key::left, Key::right, Key::up,   Key::down, Key::pg_up,
                                            Key::pg_dn, Key::home, Key::end, Key::ins, Key::del};
    if (code >= 57399 && code <= 57408) {
      key_code('0' + (code - 57399), mods, '0' + (code - 57399), out);
    } else if (code >= 57409 && code <= 57416) {
      const auto c = static_cast<unsigned char>(kKeypadChars[code - 57409]);
      key_code(c, mods, c, out);
    } else if (code >= 57417 && code <= 57426) {
      special(kKeypadCursor[code - 57417], mods, true, out);
    }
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

void KeyDecoder::mouse(int button, int col, int row, bool release, std::vector<InputEvent>& out) {
  mouse_.x = 8 * ((col < 1 ? 1 : col) - 1);
  mouse_.y = 8 * ((row < 1 ? 1 : row) - 1);
  if ((button & (64 | 128)) == 0) {  // not a wheel or extra button
    int b = button & 3;
    if (release) {
      if (b == 0) mouse_.left = false;
    } else if (b == 0) {
      mouse_.left = true;  // a press, or a drag with the left button held
    } else if (b == 3 && (button & 32) == 0) {
      mouse_.left = false;  // the old encodings' release, which does not say which button
    }
  }
  InputEvent e;
  e.kind = InputEvent::Kind::mouse;
  e.mouse = mouse_;
  out.push_back(std::move(e));
}

void KeyDecoder::finish_x10_mouse(std::vector<InputEvent>& out) {
  state_ = State::ground;
  auto byte = [&](std::size_t i) { return static_cast<unsigned char>(seq_[i]) - 32; };
  int button = byte(0), col = byte(1), row = byte(2);
  seq_.clear();
  if (paste_) return;
  flush_alt_prefix(out);
  mouse(button, col, row, false, out);
}

namespace {

// Keys that a CSI sequence names by its final byte alone, as in CSI 1 ; mods A. Some imply
// modifiers of their own, which then count as the ones the terminal sent.
struct FinalKey {
  unsigned char final_byte;
  Key key;
  int implied;
};
constexpr FinalKey kCsiKeys[] = {
    // The cursor keys: all, in normal cursor mode; with modifiers (CSI 1 ; mods A) in either.
    {'A', Key::up, 0}, {'B', Key::down, 0}, {'C', Key::right, 0}, {'D', Key::left, 0},
    {'H', Key::home, 0},  // xterm, kitty, alacritty, VTE, st, mlterm
    {'F', Key::end, 0},   // xterm, kitty, alacritty, VTE, mlterm
    {'Q', Key::f2, 0}, {'S', Key::f4, 0},  // with modifiers: xterm, kitty, VTE (CSI 1 ; mods Q)
    {'Z', Key::tab, kShift},  // Shift Tab: all but the Linux console
    // Shift with a cursor key: rxvt.
    {'a', Key::up, kShift}, {'b', Key::down, kShift}, {'c', Key::right, kShift}, {'d', Key::left, kShift},
};

// SS3 keys.
constexpr FinalKey kSs3Keys[] = {
    // The cursor keys in application cursor mode: all but the Linux console.
    {'A', Key::up, 0}, {'B', Key::down, 0}, {'C', Key::right, 0}, {'D', Key::left, 0},
    {'H', Key::home, 0}, {'F', Key::end, 0},  // xterm, mlterm, VTE, Konsole
    // F1 to F4: xterm, kitty, alacritty, VTE, st, mlterm.
    {'P', Key::f1, 0}, {'Q', Key::f2, 0}, {'R', Key::f3, 0}, {'S', Key::f4, 0},
    // Ctrl with a cursor key: rxvt.
    {'a', Key::up, kCtrl}, {'b', Key::down, kCtrl}, {'c', Key::right, kCtrl}, {'d', Key::left, kCtrl},
};

const FinalKey* find_key(const FinalKey* begin, const FinalKey* end, unsigned char final_byte) {
  for (const FinalKey* k = begin; k != end; ++k) {
    if (k->final_byte == final_byte) return k;
  }
  return nullptr;
}

// The key of a CSI sequence whose final byte alone does not say it, with the modifiers it
// implies; nothing when it is no key.
std::optional<FinalKey> csi_key_by_params(unsigned char final_byte, const CsiParams& p, KeyFamily family) {
  const long n = p.size() == 1 ? p.get(0, -1) : p.size() == 0 ? 0 : -1;
  const auto key = [&](bool is, Key k, int implied = 0) -> std::optional<FinalKey> {
    if (!is) return std::nullopt;
    return FinalKey{final_byte, k, implied};
  };
  switch (final_byte) {
    case 'P':
      // With parameters F1 (CSI 1 ; mods P: xterm, kitty, st, VTE); alone it is st's Delete,
      // kitty's F1 and the Linux console's Pause.
      if (p.size() > 0) return key(true, Key::f1);
      if (family == KeyFamily::kitty) return key(true, Key::f1);
      return key(family != KeyFamily::linux_console, Key::del);
    case 'R':
      return key(p.size() == 0, Key::f3);  // kitty; with parameters: a cursor position report
    // st's forms outside keypad mode: Insert CSI 4 h, Shift Insert CSI 4 l, Ctrl Insert CSI L,
    // Shift Delete CSI 2 K, Shift End CSI K, Ctrl End CSI J.
    case 'h': return key(n == 4, Key::ins);
    case 'l': return key(n == 4, Key::ins, kShift);
    case 'L': return key(n == 0, Key::ins, kCtrl);
    case 'M': return key(n == 0, Key::del, kCtrl);  // and Ctrl Delete CSI M
    case 'K': return n == 2 ? key(true, Key::del, kShift) : key(n == 0, Key::end, kShift);
    case 'J': return key(n == 0, Key::end, kCtrl);
    default: return std::nullopt;
  }
}

}  // namespace

void KeyDecoder::finish_csi(unsigned char final_byte, std::vector<InputEvent>& out) {
  state_ = State::ground;
  if (paste_) {
    // Only the exact end marker ends a paste: pasted text may hold look-alikes such as
    // CSI 201;1~ or CSI 0201~, and what follows them must stay text.
    if (final_byte == '~' && seq_ == "201" && !seq_overflow_) paste_ = false;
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
  switch (final_byte) {
    case '~': case '^': case '$': case '@': tilde(final_byte, p, out); return;
    case 'u': kitty_key(p, out); return;
    case 'M':
      if (p.size() == 3) {  // rxvt's decimal mouse report, button + 32
        flush_alt_prefix(out);
        mouse(static_cast<int>(p.get(0, 32)) - 32, static_cast<int>(p.get(1, 1)), static_cast<int>(p.get(2, 1)),
              false, out);
        return;
      }
      break;
    default: break;
  }
  // A cursor report before the reply to DA1 answers the platform's start-up probe; one after it
  // is a key's look-alike (modified F3), which is no key here either.
  if (final_byte == 'R' && p.size() == 2 && cursor_report_col_ == 0 && !da1_seen_)
    cursor_report_col_ = static_cast<int>(p.get(1, 0));
  const FinalKey* named = find_key(std::begin(kCsiKeys), std::end(kCsiKeys), final_byte);
  const std::optional<FinalKey> k = named != nullptr ? *named : csi_key_by_params(final_byte, p, options_.family);
  if (!k) {
    flush_alt_prefix(out);  // focus reports, cursor reports and all unknown sequences
    return;
  }
  const bool has_mods = p.size() >= 2;
  const int mods = (has_mods ? mods_of(p, 1) : 0) | take_alt_prefix() | k->implied;
  special(k->key, mods, has_mods || k->implied != 0, out);
}

// Replies and reports: never keys.
void KeyDecoder::reply(unsigned char final_byte, const CsiParams& p, std::vector<InputEvent>& out) {
  if (p.marker == '<' && (final_byte == 'M' || final_byte == 'm') && p.intermediates.empty()) {
    mouse(static_cast<int>(p.get(0, 0)), static_cast<int>(p.get(1, 1)), static_cast<int>(p.get(2, 1)),
          final_byte == 'm', out);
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

// CSI n ~ and rxvt's forms, which mark the modifiers in the final byte: ^ Ctrl, $ Shift,
// @ Ctrl + Shift.
void KeyDecoder::tilde(unsigned char final_byte, const CsiParams& p, std::vector<InputEvent>& out) {
  const long n = p.get(0, -1);
  if (final_byte == '~' && n == 200) {
    flush_alt_prefix(out);
    paste_ = true;
    return;
  }
  const bool has_mods = p.size() >= 2;
  const int mods = (has_mods ? mods_of(p, 1) : 0) | take_alt_prefix();
  if (final_byte == '~' && n == 27 && p.size() >= 3) {  // xterm modifyOtherKeys
    key_code(static_cast<std::uint32_t>(p.get(2, 0)), mods, 0, out);
    return;
  }
  const int style = final_byte == '^' ? kCtrl : final_byte == '$' ? kShift : final_byte == '@' ? kCtrl | kShift : 0;
  if (const TildeKey* k = tilde_key(n, options_.family)) {
    special(k->key, mods | style | k->implied, has_mods || style != 0, out);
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
  if (paste_ || p.bad) return;
  // Old xterm put the modifier into SS3 itself: ESC O 5 P is Ctrl F1.
  const bool has_mods = p.size() > 0;
  const int mods = (has_mods ? mods_of(p, p.size() - 1) : 0) | alt;
  // The application keypad: the same keys as the main keyboard's. The Linux console sends its
  // + - * / as l S R Q, where others have , and F4 F3 F2.
  if (options_.family == KeyFamily::linux_console) {
    static constexpr std::pair<unsigned char, char> kConsoleKeypad[] = {{'l', '+'}, {'S', '-'}, {'R', '*'}, {'Q', '/'}};
    for (auto [f, c] : kConsoleKeypad) {
      if (f == final_byte) {
        key_code(static_cast<unsigned char>(c), mods, static_cast<unsigned char>(c), out);
        return;
      }
    }
  }
  if (const FinalKey* k = find_key(std::begin(kSs3Keys), std::end(kSs3Keys), final_byte)) {
    special(k->key, mods | k->implied, has_mods || k->implied != 0, out);
    return;
  }
  // The rest of the application keypad: SS3 j to y are * + , - . / and the digits (xterm, VTE,
  // mlterm, PuTTY, st), M its Enter (xterm, VTE, PuTTY), I its Tab and X its = (xterm).
  static constexpr std::string_view kKeypad = "*+,-./0123456789";  // j..y
  unsigned char c = 0;
  if (final_byte == 'M') c = '\r';
  if (final_byte == 'I') c = '\t';
  if (final_byte == 'X') c = '=';
  if (final_byte >= 'j' && final_byte <= 'y') c = static_cast<unsigned char>(kKeypad[final_byte - 'j']);
  if (c != 0) key_code(c, mods, c, out);
}

}  // namespace nodeapp
