/*
 * Runs a program on a pseudo-terminal and mirrors what it writes into a libvterm screen that tests
 * can query. Pump carries the output: it reads the terminal, appends the bytes to a raw log and
 * feeds them to the emulator, whose callbacks record the cursor and the alternate screen. Input
 * goes the other way: the emulator encodes keys and hands them to Send through its output
 * callback, while mouse reports are built here from the modes found in the raw log. New output
 * reaches the screen only while Pump runs, as it does in the waits and in a held click, so a test
 * has to wait before it looks.
 */
#include "tests/support/pty_screen.h"

#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <thread>

#include "tests/support/child_process.h"

namespace testing_support {
namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

// How long a click holds the button down.
constexpr milliseconds kButtonHeld{60};

// Appends one code point as one to four bytes: the first byte's high bits tell the length and each
// later byte carries six bits. U+2502, a box-drawing line, becomes E2 94 82.
void AppendUtf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

std::string Utf8(const std::u32string& text) {
  std::string out;
  for (char32_t c : text) AppendUtf8(out, c);
  return out;
}

// Decodes well-formed UTF-8; the tests' own texts are.
std::u32string Decode(std::string_view text) {
  std::u32string out;
  for (std::size_t i = 0; i < text.size();) {
    auto byte = static_cast<unsigned char>(text[i]);
    // The first byte tells how many follow, and the mask keeps its payload bits: for 0xE2 two
    // bytes follow, and 0x3F >> 2 leaves the low four bits, giving 2.
    int extra = byte < 0x80 ? 0 : byte < 0xE0 ? 1 : byte < 0xF0 ? 2 : 3;
    char32_t c = extra == 0 ? byte : byte & (0x3F >> extra);
    // The second condition keeps a sequence cut off at the end of the text from being read past
    // it.
    for (int k = 1; k <= extra && i + k < text.size(); ++k)
      c = (c << 6) | (static_cast<unsigned char>(text[i + k]) & 0x3F);
    out += c;
    i += static_cast<std::size_t>(extra) + 1;
  }
  return out;
}

int ColourIndex(const VTermColor& c) {
  // The default is tested first because libvterm marks it with a flag beside the colour's kind, so
  // a default colour also answers as an indexed or a direct one.
  if (VTERM_COLOR_IS_DEFAULT_FG(&c) || VTERM_COLOR_IS_DEFAULT_BG(&c)) return -1;
  if (VTERM_COLOR_IS_INDEXED(&c)) return c.indexed.idx;
  return -2;  // a direct colour: the display under test never sends one
}

// The child's settings: the changes applied in order, a later change of a name replacing an
// earlier one; a bare name removes it.
Settings SettingsOf(const std::vector<std::string>& changes) {
  Settings settings;
  for (const std::string& change : changes) {
    std::size_t equals = change.find('=');
    // Only the first "=" splits, so "A=b=c" sets A to "b=c". Without one, `substr` takes the whole
    // change as the name, and the empty text stands for removal.
    settings[change.substr(0, equals)] = equals == std::string::npos ? "" : change.substr(equals + 1);
  }
  return settings;
}

}  // namespace

PtyScreen::PtyScreen(int rows, int cols) : rows_(rows), cols_(cols), vt_(vterm_new(rows, cols)) {
  vterm_set_utf8(vt_, 1);
  vterm_output_set_callback(vt_, &OnOutput, this);
  vtScreen_ = vterm_obtain_screen(vt_);
  // The table is static because libvterm keeps the pointer to it rather than a copy.
  static const VTermScreenCallbacks callbacks = {
      .damage = nullptr,
      .moverect = nullptr,
      .movecursor = &OnMoveCursor,
      .settermprop = &OnTermProp,
      .bell = nullptr,
      .resize = nullptr,
      .sb_pushline = nullptr,
      .sb_popline = nullptr,
  };
  vterm_screen_set_callbacks(vtScreen_, &callbacks, this);
  // Without this libvterm keeps no second buffer and does not follow a program's switch to the
  // alternate screen.
  vterm_screen_enable_altscreen(vtScreen_, 1);
  // libvterm requires a reset before a screen is first used; the 1 asks for a hard one, which also
  // clears the cells.
  vterm_screen_reset(vtScreen_, 1);
}

// The program, killed if it still runs, goes before the terminal it draws on.
PtyScreen::~PtyScreen() {
  program_.reset();
  vterm_free(vt_);
}

bool PtyScreen::Start(const std::string& program, const std::vector<std::string>& args,
                      const std::vector<std::string>& env) {
  std::vector<std::string> argv{program};
  argv.insert(argv.end(), args.begin(), args.end());
  program_ = std::make_unique<ChildProcess>(argv, SettingsOf(env), HostSettings::kInherit, ChildInput::kPty,
                                            TerminalSize{rows_, cols_});
  // Lets Pump read again after an earlier program's end. The raw log and the cells are not
  // cleared, so they keep what that program left.
  eof_ = false;
  return program_->Started();
}

int PtyScreen::Master() const { return program_ ? program_->Terminal() : -1; }

pid_t PtyScreen::Pid() const { return program_ ? program_->Pid() : -1; }

bool PtyScreen::Exited() const { return program_ && program_->Started() && !program_->Running(); }

int PtyScreen::ExitStatus() const { return program_ ? program_->Result().waitStatus : 0; }

// Three sizes have to agree: the members that bound every read of cells, the emulator's grid, and
// the kernel's window size, which the program asks for. The kernel itself sends SIGWINCH when the
// last one changes.
void PtyScreen::Resize(int rows, int cols) {
  rows_ = rows;
  cols_ = cols;
  vterm_set_size(vt_, rows, cols);
  winsize size{};
  size.ws_row = static_cast<unsigned short>(rows);
  size.ws_col = static_cast<unsigned short>(cols);
  ::ioctl(Master(), TIOCSWINSZ, &size);
}

void PtyScreen::Send(std::string_view bytes) {
  while (!bytes.empty()) {
    // A write may take only part of the bytes, so the loop goes on with the rest.
    ssize_t n = ::write(Master(), bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;  // the program has gone; the wait that follows says so
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
}

void PtyScreen::Press(VTermKey key, VTermModifier mod) { vterm_keyboard_key(vt_, key, mod); }

void PtyScreen::Type(std::string_view text) {
  // Each byte is taken as a character of its own, so the text has to be ASCII; a letter of two
  // bytes would go out as two keys.
  for (char c : text) vterm_keyboard_unichar(vt_, static_cast<unsigned char>(c), VTERM_MOD_NONE);
}

void PtyScreen::Alt(char c) { vterm_keyboard_unichar(vt_, static_cast<unsigned char>(c), VTERM_MOD_ALT); }

bool PtyScreen::MouseReporting() const { return ModeOn(1000) || ModeOn(1002) || ModeOn(1003); }

bool PtyScreen::Click(int row, int col, int button) { return Mouse(row, col, button, true); }

bool PtyScreen::QuickClick(int row, int col) { return Mouse(row, col, 0, false); }

bool PtyScreen::Mouse(int row, int col, int button, bool held) {
  if (!MouseReporting()) return false;
  // The protocol counts cells from 1, the tests from 0.
  int r = row + 1, c = col + 1;
  bool wheel = button >= 64;  // the wheel's steps are presses that are never released
  std::string press, release;
  // A left click on row 4, column 9 is sent as ESC [ < 0 ; 10 ; 5 M, and its release is the same
  // with a small m.
  if (ModeOn(1006)) {
    std::string at = ";" + std::to_string(c) + ";" + std::to_string(r);
    press = "\x1b[<" + std::to_string(button) + at + "M";
    release = "\x1b[<" + std::to_string(button) + at + "m";
  } else {
    // X10: button, column and row each as 32 plus the number; a release is button 3.
    auto x10 = [&](int b) {
      // The same click gives the bytes 32, 42 and 37 after the M. One byte per number means that a
      // column or row above 223, counted from 1, does not fit.
      return std::string{'\x1b', '[', 'M'} + static_cast<char>(32 + b) + static_cast<char>(32 + c) +
             static_cast<char>(32 + r);
    };
    press = x10(button);
    release = x10(3);
  }
  if (wheel) release.clear();
  if (!held) {
    Send(press + release);
    return true;
  }
  // The release follows a moment later, as a person's does, so that the program reads the
  // press on its own.
  Send(press);
  // Pumping instead of sleeping keeps the program's output drained while the button is down, so it
  // cannot block on a full terminal.
  for (auto until = Clock::now() + kButtonHeld; Clock::now() < until;) Pump(milliseconds(10));
  Send(release);
  return true;
}

bool PtyScreen::ModeOn(int mode) const {
  // Private modes are set by ESC [ ? n ; n ... h and reset by the same with l.
  bool on = false;
  // Walks the whole log in order, so the last change of the mode decides. ESC [ ? 1000 ; 1006 h
  // turns on both modes at once, which is why the parameters are split.
  for (std::size_t at = output_.find("\x1b[?"); at != std::string::npos; at = output_.find("\x1b[?", at + 1)) {
    std::size_t end = output_.find_first_not_of("0123456789;", at + 3);
    // Skips private sequences with another final byte, and one at the end of the log whose final
    // byte has not arrived yet; a later call sees it whole.
    if (end == std::string::npos || (output_[end] != 'h' && output_[end] != 'l')) continue;
    std::string params = output_.substr(at + 3, end - at - 3);
    for (std::size_t p = 0; p < params.size();) {
      std::size_t semi = params.find(';', p);
      std::string one = params.substr(p, semi == std::string::npos ? std::string::npos : semi - p);
      // An empty parameter is passed over because `stoi` would throw on it.
      if (!one.empty() && std::stoi(one) == mode) on = output_[end] == 'h';
      p = semi == std::string::npos ? params.size() : semi + 1;
    }
  }
  return on;
}

void PtyScreen::Pump(milliseconds wait) {
  if (eof_) {
    Reap();
    // Poll would return at once on a closed terminal, so a short sleep keeps the callers' loops
    // from spinning until the program can be collected.
    std::this_thread::sleep_for(std::min(wait, milliseconds(10)));
    return;
  }
  // Waits for the first bytes, then takes all that have arrived with them, so that the screen is
  // looked at after whole writes of the program rather than after a piece of one.
  for (int timeout = static_cast<int>(std::max<long long>(wait.count(), 0));; timeout = 0) {
    pollfd fd{Master(), POLLIN, 0};
    // With the timeout at 0 after the first round, this ends the loop once nothing more is
    // waiting. A signal that interrupts the poll also returns here, and the waits simply pump
    // again.
    if (::poll(&fd, 1, timeout) <= 0) return;
    char buffer[65536];
    ssize_t n = ::read(Master(), buffer, sizeof buffer);
    if (n > 0) {
      output_.append(buffer, static_cast<std::size_t>(n));
      vterm_input_write(vt_, buffer, static_cast<std::size_t>(n));
      vterm_screen_flush_damage(vtScreen_);
    } else if (n == 0 || errno != EINTR) {
      eof_ = true;  // EIO: every holder of the terminal's other side has closed it
      return;
    }
  }
}

bool PtyScreen::WaitUntil(const std::function<bool()>& done, milliseconds limit) {
  auto deadline = Clock::now() + limit;
  for (;;) {
    if (done()) return true;
    // Both conditions are needed: a program may have ended with output still unread, or have
    // closed its terminal and still run. `done` is asked once more because it may depend on the
    // end just collected.
    if ((eof_ && Reap()) || Clock::now() >= deadline) return done();
    // The cast drops fractions, so with 0.4 ms left the wait would be 0 and the loop would spin;
    // the added millisecond prevents that.
    Pump(std::chrono::duration_cast<milliseconds>(deadline - Clock::now()) + milliseconds(1));
  }
}

bool PtyScreen::WaitFor(std::string_view text, milliseconds limit) {
  return WaitUntil([&] { return Contains(text); }, limit);
}

bool PtyScreen::WaitGone(std::string_view text, milliseconds limit) {
  // Holds at once if the text has not appeared yet, so a test should first wait for it to show.
  return WaitUntil([&] { return !Contains(text); }, limit);
}

bool PtyScreen::WaitForExit(milliseconds limit) {
  auto deadline = Clock::now() + limit;
  while (!(eof_ && Reap()) && Clock::now() < deadline)
    Pump(std::chrono::duration_cast<milliseconds>(deadline - Clock::now()) + milliseconds(1));
  return Exited();
}

bool PtyScreen::Reap() { return program_ && program_->Ended(); }

int PtyScreen::OnMoveCursor(VTermPos pos, VTermPos, int visible, void* self) {
  auto* screen = static_cast<PtyScreen*>(self);
  screen->cursor_ = {pos.row, pos.col};
  screen->cursorVisible_ = visible != 0;
  return 1;
}

int PtyScreen::OnTermProp(VTermProp prop, VTermValue* value, void* self) {
  auto* screen = static_cast<PtyScreen*>(self);
  switch (prop) {
    case VTERM_PROP_CURSORVISIBLE: screen->cursorVisible_ = value->boolean; break;
    case VTERM_PROP_ALTSCREEN: screen->altScreen_ = value->boolean; break;
    default: break;
  }
  return 1;
}

void PtyScreen::OnOutput(const char* bytes, std::size_t length, void* self) {
  // The terminal's own answers (to a status request, say) and its encoded keys go to the program.
  static_cast<PtyScreen*>(self)->Send(std::string_view(bytes, length));
}

// Gives exactly one character per cell, so an index into the result is a column; Find and Text
// rely on this. A wide glyph is followed by a space for its right half, and combining marks are
// left out, though At includes them.
std::u32string PtyScreen::Cells(int row) const {
  std::u32string cells;
  for (int col = 0; col < cols_; ++col) {
    VTermScreenCell cell{};
    vterm_screen_get_cell(vtScreen_, VTermPos{row, col}, &cell);
    // -1 marks the right half of a wide glyph.
    bool empty = cell.chars[0] == 0 || cell.chars[0] == static_cast<std::uint32_t>(-1);
    cells += empty ? U' ' : static_cast<char32_t>(cell.chars[0]);
  }
  return cells;
}

std::string PtyScreen::Row(int row) const { return Utf8(Cells(row)); }

std::string PtyScreen::Text(int row, int col, int count) const {
  // Keeps `substr` from throwing on a start beyond the row. A count that runs past the right edge
  // is cut: five cells from column 78 of 80 give two characters.
  if (row < 0 || row >= rows_ || col < 0 || col >= cols_) return "";
  return Utf8(Cells(row).substr(static_cast<std::size_t>(col), static_cast<std::size_t>(count)));
}

std::string PtyScreen::TextAt(Position at, std::string_view like) const {
  // Counts code points and not bytes, since a box-drawing character takes three bytes but one
  // cell.
  return Text(at.row, at.col, static_cast<int>(Decode(like).size()));
}

std::optional<PtyScreen::Position> PtyScreen::Find(std::string_view text) const {
  std::u32string wanted = Decode(text);
  for (int row = 0; row < rows_; ++row)
    if (auto col = Cells(row).find(wanted); col != std::u32string::npos) return Position{row, static_cast<int>(col)};
  return std::nullopt;
}

PtyScreen::Look PtyScreen::At(int row, int col) const {
  VTermScreenCell cell{};
  vterm_screen_get_cell(vtScreen_, VTermPos{row, col}, &cell);
  Look look;
  for (int i = 0; i < VTERM_MAX_CHARS_PER_CELL && cell.chars[i] != 0; ++i) AppendUtf8(look.text, cell.chars[i]);
  if (look.text.empty()) look.text = " ";
  look.bold = cell.attrs.bold;
  // libvterm tells several styles of underline apart; here each of them counts as underlined.
  look.underline = cell.attrs.underline != VTERM_UNDERLINE_OFF;
  look.reverse = cell.attrs.reverse;
  look.blink = cell.attrs.blink;
  look.fg = ColourIndex(cell.fg);
  look.bg = ColourIndex(cell.bg);
  return look;
}

std::string PtyScreen::Dump() const {
  std::string out = "screen (cursor " + std::to_string(cursor_.row) + "," + std::to_string(cursor_.col) +
                    (cursorVisible_ ? " shown" : " hidden") + "):\n";
  for (int row = 0; row < rows_; ++row) {
    std::string line = Row(row);
    // On a blank row `find_last_not_of` gives npos, and npos + 1 wraps to 0, so the whole line is
    // erased as wanted.
    out += (row < 10 ? " " : "") + std::to_string(row) + "|" + line.erase(line.find_last_not_of(' ') + 1) + "\n";
  }
  return out;
}

}  // namespace testing_support
