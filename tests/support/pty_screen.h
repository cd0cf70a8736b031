// A program run in a pseudo-terminal of a fixed size whose output drives an emulated terminal
// (libvterm): a test reads the screen back as text and as the look of single cells, and sends
// keys and mouse clicks the way a terminal sends them. Rows and columns are counted from 0.
//
// Every wait is for what the screen shows, with a deadline: it reads the program's output as it
// comes and returns as soon as the screen shows it, false when the deadline passes; so a test
// never depends on a fixed sleep. The program is killed when the screen goes.
#pragma once

#include <sys/types.h>
#include <vterm.h>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace testing_support {

class ChildProcess;

class PtyScreen {
 public:
  struct Position {
    int row = -1, col = -1;
    friend bool operator==(const Position&, const Position&) = default;
  };

  // What a cell shows: its character (UTF-8, " " for an empty cell), its attributes, and its
  // colours as palette indexes (0-15 the standard colours in terminal order) or -1 for the
  // terminal's default.
  struct Look {
    std::string text;
    bool bold = false, underline = false, reverse = false, blink = false;
    int fg = -1, bg = -1;
  };

  static constexpr std::chrono::milliseconds kWait{10000};

  PtyScreen(int rows, int cols);
  ~PtyScreen();
  PtyScreen(const PtyScreen&) = delete;
  PtyScreen& operator=(const PtyScreen&) = delete;

  // Starts `program` with `args` in the terminal. Its environment is the test's with `env`
  // applied in order: "NAME=value" sets, a bare "NAME" removes. False when it cannot start.
  bool Start(const std::string& program, const std::vector<std::string>& args, const std::vector<std::string>& env);

  // Gives the terminal a new size, as a person resizing its window does; the program is told
  // by SIGWINCH.
  void Resize(int rows, int cols);
  // Raw bytes, as if the terminal sent them.
  void Send(std::string_view bytes);
  // A key as the terminal encodes it in the modes the program chose (cursor keys in
  // application mode send ESC O A, say).
  void Press(VTermKey key, VTermModifier mod = VTERM_MOD_NONE);
  // Printable characters, one key each; Alt+c sends ESC and c.
  void Type(std::string_view text);
  void Alt(char c);
  // A press and, a moment later, a release of a mouse button on a cell, in the encoding the
  // program turned on (SGR when it asked for mode 1006, else the X10 form). Buttons as the
  // protocol numbers them: 0 the left, 1 the middle, 2 the right, 64 a step of the wheel
  // (pressed, never released). False when the program asked for no mouse reports at all.
  bool Click(int row, int col, int button = 0);
  // A left click whose release comes with the press, as a program slow to read gets them.
  bool QuickClick(int row, int col);

  // Reads the program's output until `done` holds, the program has ended, or `limit` passes.
  // The result is `done` at that point. A test waits for what it then looks at: a screen
  // that shows one text may still be on its way to showing another.
  bool WaitUntil(const std::function<bool()>& done, std::chrono::milliseconds limit = kWait);
  bool WaitFor(std::string_view text, std::chrono::milliseconds limit = kWait);
  bool WaitGone(std::string_view text, std::chrono::milliseconds limit = kWait);
  // Reads the rest of the output and collects the program's end. False while it still runs.
  bool WaitForExit(std::chrono::milliseconds limit = kWait);

  int Rows() const { return rows_; }
  int Cols() const { return cols_; }
  std::string Row(int row) const;
  std::string Text(int row, int col, int count) const;
  // What stands at `at` in as many cells as `like` takes: compare it with `like`.
  std::string TextAt(Position at, std::string_view like) const;
  // The first place, in reading order, where `text` stands on one row.
  std::optional<Position> Find(std::string_view text) const;
  bool Contains(std::string_view text) const { return Find(text).has_value(); }
  Look At(int row, int col) const;
  Position Cursor() const { return cursor_; }
  bool CursorVisible() const { return cursorVisible_; }
  bool AltScreen() const { return altScreen_; }
  // Whether the program's last word on click reports (private modes 1000, 1002, 1003) turned
  // them on. The emulator keeps no such state of its own to ask.
  bool MouseReporting() const;

  // Everything the program wrote, and its screen as lines for failure messages.
  const std::string& Output() const { return output_; }
  std::string Dump() const;

  pid_t Pid() const;
  bool Exited() const;
  // The wait status of the ended program (see waitpid).
  int ExitStatus() const;

 private:
  static int OnMoveCursor(VTermPos pos, VTermPos old, int visible, void* self);
  static int OnTermProp(VTermProp prop, VTermValue* value, void* self);
  static void OnOutput(const char* bytes, std::size_t length, void* self);

  // Reads what the program writes within `wait`, with all that arrived along; notes the end of
  // its output.
  void Pump(std::chrono::milliseconds wait);
  // Collects the program if it has ended; true when it has.
  bool Reap();
  // The terminal's side that the program does not hold; -1 before a start.
  int Master() const;
  bool Mouse(int row, int col, int button, bool held);
  // Whether the program's last word on a private mode of the terminal turned it on.
  bool ModeOn(int mode) const;
  std::u32string Cells(int row) const;

  int rows_, cols_;
  VTerm* vt_;
  VTermScreen* vtScreen_;
  std::unique_ptr<ChildProcess> program_;
  bool eof_ = false;
  std::string output_;
  Position cursor_{0, 0};
  bool cursorVisible_ = true, altScreen_ = false;
};

}  // namespace testing_support
