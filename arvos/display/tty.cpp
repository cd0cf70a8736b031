// The terminal display's life: taking the terminal, its thread, input and giving it back.
#include "arvos/display/tty.h"

#include <curses.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/eventfd.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <clocale>
#include <cstdlib>
#include <cwchar>

#include "arvos/display/active_input.h"
#include "arvos/display/display.h"
#include "arvos/display/keys.h"
#include "arvos/report.h"
#include "arvos/settings.h"
#include "arvos/text/codepage.h"
#include "arvos/window/dialog.h"
#include "arvos/window/queue.h"

// Last: its capability names are macros.
#include <term.h>

namespace arvos::display {
namespace {

using window::Model;
using window::Window;

Tty* gTty = nullptr;

// The terminal library's own handler of a resize, which the display's wake follows: the signal
// may reach any thread, and the display's thread sleeps until it is woken.
struct sigaction gLibraryOnResize{};
void OnResize(int signal, siginfo_t* info, void* context) {
  if (gLibraryOnResize.sa_flags & SA_SIGINFO) {
    if (gLibraryOnResize.sa_sigaction) gLibraryOnResize.sa_sigaction(signal, info, context);
  } else if (gLibraryOnResize.sa_handler != SIG_DFL && gLibraryOnResize.sa_handler != SIG_IGN &&
             gLibraryOnResize.sa_handler) {
    gLibraryOnResize.sa_handler(signal);
  }
  if (gTty) gTty->Wake();
}

// The signals that end the program, and whether the handling there was before the terminal
// display takes the signal after it: for a crash, the host's own (its note on a module's code
// that crashed); a request to end goes to its default action, as the terminal library's own
// handler would end the program with another status.
struct FatalSignal {
  int number;
  bool chained;
};
constexpr FatalSignal kSignals[] = {{SIGINT, false},  {SIGTERM, false}, {SIGHUP, false}, {SIGQUIT, false},
                                    {SIGSEGV, true},  {SIGABRT, true},  {SIGBUS, true},  {SIGFPE, true}};
struct sigaction gBefore[std::size(kSignals)]{};

// Gives the terminal back before the signal's earlier handling, or its default, ends the process.
void OnFatalSignal(int signal) {
  if (gTty) gTty->StopOnSignal();
  for (std::size_t at = 0; at < std::size(kSignals); ++at) {
    if (kSignals[at].number != signal) continue;
    if (kSignals[at].chained) ::sigaction(signal, &gBefore[at], nullptr);
    else ::signal(signal, SIG_DFL);
  }
  ::raise(signal);
}

// The terminal's columns of the key table.
struct TerminalKey {
  int code;    // the terminal library's key code, or the byte the terminal sends; 0 for none
  int escape;  // the final byte of the escape sequence the terminal sends; 0 for none
  window::Key key;
};

#define ARVOS_TERMINAL_ROW(key, name, curses, escape, sdl, held) {curses, escape, window::key},
constexpr TerminalKey kTerminalKeys[] = {ARVOS_DISPLAY_KEYS(ARVOS_TERMINAL_ROW)};
#undef ARVOS_TERMINAL_ROW

// The key a code read from the terminal stands for. A wide character may have the number of a
// key code of the library: only a key code, or a code below the first of them, counts.
std::optional<window::Key> TerminalKeyOf(int code, bool isKeyCode) {
  if (code == 0 || (!isKeyCode && code >= KEY_MIN)) return std::nullopt;
  for (const TerminalKey& row : kTerminalKeys)
    if (row.code == code) return row.key;
  return std::nullopt;
}

// The key of an escape sequence by its final byte, in either cursor-key mode.
std::optional<window::Key> SequenceKeyOf(int last) {
  for (const TerminalKey& row : kTerminalKeys)
    if (row.escape != 0 && row.escape == last) return row.key;
  return std::nullopt;
}

// The mouse events that act: a press of the first button, or its clicks when the press and
// release were read together.
constexpr mmask_t kPressStates = BUTTON1_PRESSED | BUTTON1_CLICKED | BUTTON1_DOUBLE_CLICKED | BUTTON1_TRIPLE_CLICKED;
// The wheel, as the terminal library reports it: presses of the fourth and fifth buttons.
constexpr mmask_t kWheelUp = BUTTON4_PRESSED;
#ifdef BUTTON5_PRESSED
constexpr mmask_t kWheelDown = BUTTON5_PRESSED;
#else
constexpr mmask_t kWheelDown = 0;
#endif

// The next byte if it has already arrived, else ERR: the bytes of one key arrive together.
int ReadAtOnce(std::mutex& cursesMutex) {
  std::lock_guard lock(cursesMutex);
  return ::getch();
}

// The final byte of a control sequence whose introducer has been read, past its parameter and
// intermediate bytes; ERR when the sequence stops short.
int ReadSequenceEnd(std::mutex& cursesMutex) {
  for (int i = 0; i < 16; ++i) {
    int c = ReadAtOnce(cursesMutex);
    if (c == ERR || c < 0x20 || c > 0x7E) return ERR;
    if (c >= 0x40) return c;
  }
  return ERR;
}

// What the terminal sent after an Escape, read at once: a key of the table whose sequence the
// terminal library did not know (`sequence`, with `key` empty for a sequence of no key of the
// table), Alt and a character (`alt`), or nothing more: the Escape key alone. A cursor key sent
// in the other cursor-key mode must not reach a dialog as its last letter, a mnemonic.
struct AfterEscape {
  bool sequence = false;
  std::optional<window::Key> key;
  int alt = 0;
};

AfterEscape ReadAfterEscape(std::mutex& cursesMutex) {
  int next = ReadAtOnce(cursesMutex);
  if (next == '[' || next == 'O') {
    if (int last = ReadSequenceEnd(cursesMutex); last != ERR) return {true, SequenceKeyOf(last), 0};
  }
  if (next != ERR && next > 32 && next < 127) return {false, std::nullopt, next};
  // Any other byte is a key of its own, typed right after the Escape: Escape and then Enter
  // are both kept.
  if (next != ERR) {
    std::lock_guard lock(cursesMutex);
    ::ungetch(next);
  }
  return {};
}

// Whether the locale has a multibyte form for `c`: in the C locale only ASCII has one.
bool CanWrite(wchar_t c) {
  char bytes[MB_LEN_MAX];
  std::mbstate_t state{};
  return std::wcrtomb(bytes, c, &state) != static_cast<std::size_t>(-1);
}

}  // namespace

bool Tty::Start(const Settings&, std::string* why) {
  // A cell is two pixels a dialog unit, whatever display laid the model out before.
  Model::Get().Change([](window::Windows& windows) { windows.SetUnits(window::DialogUnits{}); });
  // Output piped elsewhere (`ovani-setup | tee log`) still shows the dialogs on the process's
  // controlling terminal.
  if (!::isatty(STDIN_FILENO) || !::isatty(STDOUT_FILENO)) {
    int fd = OpenControllingTerminal();
    terminal_.reset(fd >= 0 ? ::fdopen(fd, "r+") : nullptr);
    if (!terminal_) {
      if (fd >= 0) ::close(fd);
      *why = "the terminal display needs a terminal on stdin and stdout, or a controlling terminal it is in the foreground of";
      return false;
    }
    terminalFd_ = fd;
  }
  std::setlocale(LC_ALL, "");
  ::setenv("ESCDELAY", "25", 0);
  const char* type = std::getenv("TERM");
  // Named in the notes below, which reach the terminal this type is wrong for.
  std::string name = PrintableBytes(type ? type : "");
  {
    std::lock_guard lock(cursesMutex_);
    // Looked up first without taking the terminal: the library's own start-up ends the process
    // on a type it does not know, and a terminal that cannot move its cursor cannot show a dialog.
    int found = 0;
    if (::setupterm(nullptr, terminalFd_, &found) != OK || found != 1) {
      *why = type && *type ? "the terminal type '" + name + "' is not known" : "TERM is not set";
      return false;
    }
    const char* move = ::tigetstr(const_cast<char*>("cup"));
    bool canMove = move && move != reinterpret_cast<const char*>(-1);
    ::del_curterm(cur_term);
    if (!canMove) {
      *why = "the terminal type '" + name + "' cannot move its cursor";
      return false;
    }
    haveShellModes_ = ::tcgetattr(terminalFd_, &shellModes_) == 0;
    if (!::newterm(nullptr, terminal_ ? terminal_.get() : stdout, terminal_ ? terminal_.get() : stdin)) {
      *why = "the terminal type '" + name + "' could not be opened";
      return false;
    }
    ::cbreak();
    ::noecho();
    ::nonl();
    ::keypad(stdscr, TRUE);
    // Every event is asked for, though only the first button's press acts: having read an event
    // outside its mask (a release, another button, the wheel), ncurses reads on for the next
    // one without the timeout, and the display would draw nothing more until the next key.
    ::mousemask(ALL_MOUSE_EVENTS, nullptr);
    ::mouseinterval(0);
    // Under NO_COLOR the terminal is drawn as one without colours: the person asked for that look.
    const bool colour = ::has_colors() && !HostSettings().noColour;
    if (colour) {
      ::start_color();
      ::use_default_colors();
    }
    can_ = Abilities{colour, CanWrite(L'\u2580'), !colour || !(::termattrs() & A_DIM)};
    // Never a wait inside the library: the display's thread waits on the terminal and its wake.
    ::timeout(0);
    giveBack_ = GiveBackSequences();
    started_ = true;
  }
  wakeFd_ = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
  if (wakeFd_ < 0) {
    Stop();
    *why = "the terminal display could not make its wake-up descriptor";
    return false;
  }
  gTty = this;
  for (std::size_t at = 0; at < std::size(kSignals); ++at) {
    struct sigaction ours {}, before {};
    ours.sa_handler = OnFatalSignal;
    // On the thread's own signal stack where it has one: a stack that overflowed cannot take it.
    ours.sa_flags = SA_ONSTACK;
    ::sigemptyset(&ours.sa_mask);
    ::sigaction(kSignals[at].number, &ours, &before);
    // A terminal display started again keeps what was there before the first.
    if (before.sa_handler != OnFatalSignal) gBefore[at] = before;
  }
  struct sigaction onResize{};
  onResize.sa_sigaction = OnResize;
  onResize.sa_flags = SA_SIGINFO | SA_RESTART;
  ::sigemptyset(&onResize.sa_mask);
  ::sigaction(SIGWINCH, &onResize, &gLibraryOnResize);
  UpdateScreenSize();
  WatchDesktop([this] { Changed(); });
  thread_ = std::thread([this] { Run(); });
  return true;
}

void Tty::Finish() {
  if (started_) WatchDesktop(nullptr);
  Stop();
  if (thread_.joinable() && thread_.get_id() != std::this_thread::get_id()) thread_.join();
  if (gTty == this) {
    ::sigaction(SIGWINCH, &gLibraryOnResize, nullptr);
    gTty = nullptr;
  }
}

Tty::~Tty() {
  Finish();
  // Closed only here: a change told late, while the display finishes, still finds it.
  if (wakeFd_ >= 0) ::close(wakeFd_);
}

void Tty::Idle(window::Queue* queue) {
  pointer_.Idle(queue);
  Wake();
}

void Tty::Wake() {
  if (wakeFd_ < 0) return;
  std::uint64_t one = 1;
  [[maybe_unused]] auto n = ::write(wakeFd_, &one, sizeof one);
}

void Tty::Stop() {
  // The display thread may be drawing: once the terminal is given back, a draw it finished
  // afterwards would take the terminal over again.
  std::lock_guard lock(cursesMutex_);
  if (started_ && !stopped_.exchange(true)) {
    ::curs_set(1);
    ::endwin();
  }
  Wake();
}

void Tty::StopOnSignal() {
  // Nothing of the terminal library here: the display thread may be inside it, and a handler
  // may only make calls that are safe in one. The display thread is given a moment to leave
  // the library, so that nothing it draws follows the sequences; it may be this very thread.
  bool locked = false;
  for (int tries = 0; tries < 50 && !(locked = cursesMutex_.try_lock()); ++tries) {
    timespec pause{0, 1000000};
    ::nanosleep(&pause, nullptr);
  }
  if (started_ && !stopped_.exchange(true)) {
    for (std::size_t done = 0; done < giveBack_.size();) {
      ssize_t n = ::write(terminalFd_, giveBack_.data() + done, giveBack_.size() - done);
      if (n <= 0 && errno != EINTR) break;
      if (n > 0) done += static_cast<std::size_t>(n);
    }
    if (haveShellModes_) ::tcsetattr(terminalFd_, TCSANOW, &shellModes_);
  }
  if (locked) cursesMutex_.unlock();
}

// The sequences that end the terminal display, in the order the library's own end sends them:
// plain attributes, the mouse's reports off (only for a terminal that sends them), the keypad
// and cursor as usual, and the screen the terminal showed before.
std::string Tty::GiveBackSequences() {
  std::string sequences;
  auto add = [&](const char* name) {
    const char* value = ::tigetstr(const_cast<char*>(name));
    if (value && value != reinterpret_cast<const char*>(-1)) sequences += value;
  };
  add("sgr0");
  const char* mouse = ::tigetstr(const_cast<char*>("kmous"));
  if (mouse && mouse != reinterpret_cast<const char*>(-1)) sequences += "\x1b[?1006l\x1b[?1003l\x1b[?1002l\x1b[?1000l";
  add("rmkx");
  add("cnorm");
  add("rmcup");
  return sequences;
}

void Tty::Changed() {
  pointer_.Changed();
  dirty_ = true;
  Wake();
}

void Tty::UpdateScreenSize() {
  int rows = 0, cols = 0;
  {
    std::lock_guard lock(cursesMutex_);
    getmaxyx(stdscr, rows, cols);
  }
  screenRows_ = rows;
  screenCols_ = cols;
  Model::Get().Change([&](window::Windows& windows) {
    int width = cols * kCellWidth, height = rows * kCellHeight;
    int dx = (width - static_cast<int>(windows.ScreenWidth())) / 2;
    int dy = (height - static_cast<int>(windows.ScreenHeight())) / 2;
    windows.SetScreenSize(static_cast<unsigned>(width), static_cast<unsigned>(height));
    // The frames move by half the change, so that a centred one stays centred; one that
    // then reaches past the terminal is drawn moved into it (see PlaceOf).
    if (sized_) {
      for (Window* frame : windows.Frames()) {
        frame->x += dx;
        frame->y += dy;
      }
    }
  });
  sized_ = true;
}

void Tty::Run() {
  while (!stopped_) {
    ReadInput();
    UpdatePointer();
    if (dirty_.exchange(false)) Draw();
    if (stopped_) return;
    int rest = -1;
    if (auto again = pointer_.AskAgainAt()) {
      auto left = std::chrono::duration_cast<std::chrono::milliseconds>(*again - WaitPointer::Clock::now());
      rest = static_cast<int>(std::clamp<long long>(left.count() + 1, 0, WaitPointer::kRest.count()));
    }
    WaitForWork(rest);
  }
}

void Tty::ReadInput() {
  for (;;) {
    int key = 0;
    int kind = ERR;
    {
      std::lock_guard lock(cursesMutex_);
      if (stopped_) return;
      wint_t wide = 0;
      kind = ::get_wch(&wide);
      key = static_cast<int>(wide);
    }
    if (kind == ERR) return;
    HandleInput(key, kind == KEY_CODE_YES);
  }
}

void Tty::WaitForWork(int timeoutMs) {
  pollfd fds[2] = {{wakeFd_, POLLIN, 0}, {terminal_ ? terminalFd_ : STDIN_FILENO, POLLIN, 0}};
  int n = ::poll(fds, inputGone_ ? 1 : 2, timeoutMs);
  if (n <= 0) return;  // the rest is over, or a signal came: the loop looks again either way
  if (fds[0].revents & POLLIN) {
    std::uint64_t count = 0;
    [[maybe_unused]] auto r = ::read(wakeFd_, &count, sizeof count);
  }
  // A terminal that hung up stays readable for ever: it is no longer waited on.
  if (!inputGone_ && (fds[1].revents & (POLLHUP | POLLERR | POLLNVAL)) && !(fds[1].revents & POLLIN))
    inputGone_ = true;
}

void Tty::UpdatePointer() {
  bool asked = false;
  bool busy = pointer_.Shows(false, &asked);
  if (busy != busy_) {
    busy_ = busy;
    dirty_ = true;
  }
}

bool Tty::HandleInput(int key, bool isKeyCode) {
  if (isKeyCode && key == KEY_RESIZE) {
    UpdateScreenSize();
    dirty_ = true;
    return true;
  }
  if (isKeyCode && key == KEY_MOUSE) {
    MEVENT event{};
    bool got = false;
    {
      std::lock_guard lock(cursesMutex_);
      got = ::getmouse(&event) == OK;
    }
    if (got && (event.bstate & kPressStates)) HandleClick(event.y, event.x, event.bstate & BUTTON1_DOUBLE_CLICKED);
    if (got && (event.bstate & (kWheelUp | kWheelDown)))
      HandleDesktopWheel(Model::Get().Snapshot(), event.y, event.x, event.bstate & kWheelUp ? -1 : 1);
    return got;
  }
  auto [active, desktopKeys] = Model::Get().Read([](const window::Windows& windows) {
    return std::pair{windows.Active(), windows.DesktopHasKeys()};
  });
  if (!active) {
    // The desktop takes keys only where a person gave them to it: between a program's dialogs
    // they would act on it.
    if (!desktopKeys) return false;
    DesktopInput input;
    if (!isKeyCode && key == 27) {
      AfterEscape after = ReadAfterEscape(cursesMutex_);
      if (after.alt || (after.sequence && !after.key)) return false;
      input.key = after.sequence ? after.key : window::kKeyEscape;
    } else {
      input.key = TerminalKeyOf(key, isKeyCode);
    }
    if (!input.key) (isKeyCode ? input.function : input.character) = key;
    return HandleDesktopKey(input);
  }
  if (menuOpen_) {
    // The system menu holds one item, Close: Enter chooses it, any other key closes the menu.
    menuOpen_ = false;
    dirty_ = true;
    if (TerminalKeyOf(key, isKeyCode) == window::kKeyEnter || key == 'c' || key == 'C') ChooseClose();
    return true;
  }
  if (isKeyCode && key == KEY_F(10)) {
    menuOpen_ = true;
    dirty_ = true;
    return true;
  }
  if (!isKeyCode && key == 27) {
    // Escape followed at once by a character is Alt and that character: a mnemonic.
    AfterEscape after = ReadAfterEscape(cursesMutex_);
    if (after.sequence) return after.key && PostKeyTo(active, *after.key);
    if (after.alt) return PostKeyTo(active, window::kKeyAltChar, static_cast<unsigned char>(after.alt));
    // Alone, it is the Escape key of the table.
  }
  if (auto tableKey = TerminalKeyOf(key, isKeyCode)) return PostKeyTo(active, *tableKey);
  // A typed character the code page does not have is refused by the field: any byte would
  // stand for another character.
  if (!isKeyCode && key >= 32) {
    if (auto byte = text::FromUnicode(static_cast<char32_t>(key)))
      return PostKeyTo(active, window::kKeyChar, static_cast<unsigned char>(*byte));
    return PostKeyTo(active, window::kKeyUnheldChar);
  }
  return false;
}

void Tty::HandleClick(int row, int col, bool twice) {
  window::Scene scene = Model::Get().Snapshot();
  if (desktopMenu_.open && scene.desktopKeys) {
    HandleDesktopMenuClick(row, col);
    return;
  }
  // A press on a window without the keys, or on the desktop, gives them to its side first.
  const window::SceneFrame* hit = FrameAt(scene, row, col);
  if (!menuOpen_ && (hit ? hit->frame.handle != scene.active : !scene.desktopKeys)) {
    window::WindowActivate(hit ? hit->frame.handle : 0);
    scene = Model::Get().Snapshot();
    dirty_ = true;
  }
  if (!menuOpen_ && !hit && scene.desktopEnabled && HandleDesktopClick(scene, row, col, twice)) return;
  window::WindowHandle active = scene.active;
  const window::SceneFrame* frame = scene.Frame(active);
  if (!frame) return;
  Placement at = PlaceOf(scene, frame->frame);
  if (menuOpen_) {
    menuOpen_ = false;
    dirty_ = true;
    if (MenuPlaceOf(at).item.Holds(row, col)) ChooseClose();
    return;
  }
  if (row == at.top && col >= at.left + 1 && col <= at.left + 3) {  // the system-menu mark
    menuOpen_ = true;
    dirty_ = true;
    return;
  }
  int r = row - (at.top + 1), c = col - (at.left + 1);
  if (r < 0 || c < 0 || r >= at.clientRows || c >= at.clientCols) return;  // only the active window takes input
  int x = c * kCellWidth + kCellWidth / 2, y = (at.clientRows - 1 - r) * kCellHeight + kCellHeight / 2;
  window::Param character = 0;
  // A click on a control's cells lands in the middle of the control, since the middle of the
  // cell can lie outside it: a button whose top edge falls halfway down its row is drawn on that
  // row. The last drawn control is the one seen. In an entry field the click also names the
  // character under it, as the field is scrolled on the screen.
  for (auto w = frame->controls.rbegin(); w != frame->controls.rend(); ++w) {
    if (!w->Visible() || w->kind == window::WindowKind::kMenu) continue;
    Area area = AreaOf(at, *w);
    if (!area.Holds(row, col)) continue;
    x = w->x + w->cx / 2;
    y = w->y + w->cy / 2;
    if (w->kind == window::WindowKind::kEntryField) {
      int inside = std::clamp(col - area.col - 1, 0, std::max(1, area.cols - 2));
      character = 1 + FirstShown(*w, area.cols) + static_cast<std::size_t>(inside);
    }
    break;
  }
  PostClickTo(active, {x, y}, character);
}

}  // namespace arvos::display
