// A graphical session that dies or freezes under the installer, under a real X server the test
// starts, kills or stops, or whose window another program destroys: the installation goes on
// with the headless display and completes, with one note on stderr, and the process ends as
// usual.
#include <fcntl.h>
#include <sys/file.h>

#include <algorithm>
#include <memory>
#include <sstream>

#include "tests/gui/x_server.h"
#include "tests/support/setup_program.h"

namespace gui_test {
namespace {

using testing_support::Settings;

// The lines of stderr that hold `part`.
int LinesWith(const std::string& text, const std::string& part) {
  std::istringstream lines(text);
  int n = 0;
  for (std::string line; std::getline(lines, line);) n += line.find(part) != std::string::npos;
  return n;
}

class GuiDisplayLoss : public testing_support::SetupProgram {
 protected:
  bool Usable() {
    for (const char* tool : {"Xvfb", "xdpyinfo", "xdotool"})
      if (!Installed(tool)) {
        skipped_ = std::string(tool) + " is not installed (scripts/setup-deps installs it)";
        return false;
      }
    x_ = std::make_unique<XServer>();
    EXPECT_TRUE(x_->Start()) << "no X server could be started";
    return !HasFailure();
  }

  // The installer with a stray DISPLAY and no display asked for, as automation would start it:
  // the window is chosen.
  void Launch(const std::vector<std::string>& arguments, const std::string& timescale) {
    std::vector<std::string> argv{Program()};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    setup_ = std::make_unique<ChildProcess>(argv, Settings{{"ARVOS_DISPLAY", ""},
                                                           {"DISPLAY", x_->Display()},
                                                           {"SDL_VIDEODRIVER", "x11"},
                                                           {"ARVOS_ROOT", host_},
                                                           {"ARVOS_TIMESCALE", timescale},
                                                           {"ARVOS_TRACE", host_ + "/gui.trace"}});
  }

  // Waits until the trace shows `op`, so that what follows happens in the middle of the run.
  void WaitForOp(const char* op) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(40);
    while (std::chrono::steady_clock::now() < deadline && setup_->Running()) {
      if (!testing_support::OfOp(testing_support::ReadTrace(host_ + "/gui.trace"), op).empty()) return;
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    FAIL() << "the run never reached " << op << "\n" << setup_->Err();
  }

  const Outcome& End() { return setup_->WaitFor(std::chrono::seconds(60)); }

  // The host window's X id; empty, after a failure, when there is none.
  std::string Window() {
    Outcome found = x_->Tool({"/usr/bin/xdotool", "search", "--sync", "--name", kHostWindowName});
    std::string window = found.out.substr(0, found.out.find('\n'));
    EXPECT_FALSE(window.empty()) << setup_->Err();
    return window;
  }
  // Destroys the host window as a window manager's kill does, from another program.
  void DestroyWindow() {
    std::string window = Window();
    ASSERT_FALSE(window.empty());
    Outcome destroyed = x_->Tool({"/usr/bin/xdotool", "windowclose", window});
    ASSERT_EQ(destroyed.status, 0) << destroyed.err;
  }

  // The installation lock is free: nothing of the run holds it any more. The lock is a record
  // lock, which a flock would not see.
  bool LockFree() const {
    int fd = ::open((host_ + "/install.lock").c_str(), O_RDWR | O_CLOEXEC);
    if (fd < 0) return true;
    struct flock probe {};
    probe.l_type = F_WRLCK;
    probe.l_whence = SEEK_SET;
    bool free = ::fcntl(fd, F_GETLK, &probe) == 0 && probe.l_type == F_UNLCK;
    ::close(fd);
    return free;
  }

  // The unattended installation completed after one note of the display's end: status 0,
  // everything a headless run leaves, and the lock let go.
  void ExpectCompletedHeadless(const Outcome& end, const testing_support::Snapshot& want, const char* note) {
    ASSERT_FALSE(end.timedOut) << end.err;
    ASSERT_EQ(end.status, 0) << end.err;
    EXPECT_EQ(LinesWith(end.err, note), 1) << end.err;
    ExpectSame(Take(), want);
    EXPECT_TRUE(LockFree());
  }

  // What a complete unattended installation leaves, taken from a headless run.
  testing_support::Snapshot Unattended() {
    RunSetup({"/USELIBPATH"});
    testing_support::Snapshot want = Take();
    FreshHost();
    return want;
  }

  std::unique_ptr<ChildProcess> setup_;
  std::string skipped_;
  std::unique_ptr<XServer> x_;
};

constexpr const char* kLost = "lost its connection to the X server at";
constexpr const char* kUnanswered = "did not answer within 5 seconds";
constexpr const char* kDestroyed = "window was destroyed by another program";

// The server ends in the middle of an unattended installation, asked to (a session's end) or
// killed, or stops answering, or the host window is destroyed: the installation completes
// headless.
TEST_F(GuiDisplayLoss, ServerEndsOrFreezesDuringAnUnattendedInstallation) {
  testing_support::Watchdog watchdog(110);
  struct Case {
    int signal;  // 0: the window destroyed
    const char* name;
    const char* note;
  };
  const Case cases[] = {{SIGTERM, "SIGTERM", kLost},
                        {SIGKILL, "SIGKILL", kLost},
                        {SIGSTOP, "SIGSTOP", kUnanswered},
                        {0, "the window destroyed", kDestroyed}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (!Usable()) {
      if (!skipped_.empty()) GTEST_SKIP() << skipped_;
      return;
    }
    testing_support::Snapshot want = Unattended();
    Launch({"/USELIBPATH"}, "1");
    WaitForOp("ShellRegisterClass");
    if (c.signal) x_->Signal(c.signal);
    else DestroyWindow();
    const Outcome& end = End();
    ExpectCompletedHeadless(end, want, c.note);
    EXPECT_EQ(LinesWith(end.err, "using the headless display"), 1) << end.err;
    EXPECT_EQ(end.err.find("X Error"), std::string::npos) << end.err;
    x_.reset();
    FreshHost();
  }
}

// A server that does not answer from the start: the window is given up after the bound, as one
// that cannot be opened, and the installation runs headless.
TEST_F(GuiDisplayLoss, ServerFrozenBeforeTheStart) {
  if (!Usable()) {
    if (!skipped_.empty()) GTEST_SKIP() << skipped_;
    return;
  }
  testing_support::Snapshot want = Unattended();
  x_->Signal(SIGSTOP);
  Launch({"/USELIBPATH"}, "0");
  ExpectCompletedHeadless(End(), want, kUnanswered);
}

// A person's run whose session ends while the installer dialog waits, whose server freezes
// under the waiting dialog, or whose window is destroyed: the headless display ends it as it
// ends a run whose answers ran out, and nothing is installed. The dialog that watches its server
// costs next to nothing while it waits.
TEST_F(GuiDisplayLoss, ServerEndsOrFreezesUnderTheInstallerDialog) {
  testing_support::Watchdog watchdog(110);
  struct Case {
    int signal;  // 0: the window destroyed
    const char* name;
    const char* note;
  };
  const Case cases[] = {
      {SIGTERM, "SIGTERM", kLost}, {SIGSTOP, "SIGSTOP", kUnanswered}, {0, "the window destroyed", kDestroyed}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (!Usable()) {
      if (!skipped_.empty()) GTEST_SKIP() << skipped_;
      return;
    }
    Launch({}, "0");
    WaitForOp("WindowPlace");
    std::this_thread::sleep_for(std::chrono::milliseconds(300));  // shown and waiting for the person
    std::unique_ptr<Frozen> frozen;
    if (c.signal == SIGSTOP) {
      long ticks = IdleTicksIn10s(setup_->Pid());
      EXPECT_GE(ticks, 0);
      EXPECT_LE(ticks, kIdleTicksIn10s);
      frozen = std::make_unique<Frozen>(x_.get());
    } else if (c.signal) {
      x_->Signal(c.signal);
    } else {
      DestroyWindow();
    }
    const Outcome& end = End();
    frozen.reset();
    ASSERT_FALSE(end.timedOut) << end.err;
    ASSERT_EQ(end.status, 0) << end.err;
    EXPECT_EQ(LinesWith(end.err, c.note), 1) << end.err;
    EXPECT_EQ(LinesWith(end.err, "default: close request"), 1) << end.err;
    EXPECT_FALSE(Exists("ARVOS/DLL/OVANI.DLL"));
    EXPECT_TRUE(LockFree());
    x_.reset();
    FreshHost();
  }
}

// The program itself stopped (Ctrl+Z, a debugger) for longer than the server may take to answer,
// and continued: while its dialog waits, and while a wake is on its way to its window (the server
// was stopped a moment too, so that the wake could not come back before the program stopped).
// The server did not keep the program waiting, and the window stays until the person closes it.
TEST_F(GuiDisplayLoss, AProgramStoppedAndContinuedKeepsItsWindow) {
  testing_support::Watchdog watchdog(110);
  for (bool wakeOnItsWay : {false, true}) {
    SCOPED_TRACE(wakeOnItsWay ? "a wake on its way" : "waiting");
    if (!Usable()) {
      if (!skipped_.empty()) GTEST_SKIP() << skipped_;
      return;
    }
    Launch({}, "0");
    WaitForOp("WindowPlace");
    std::string window = Window();
    ASSERT_FALSE(window.empty());
    std::this_thread::sleep_for(std::chrono::milliseconds(300));  // shown and waiting for the person
    std::unique_ptr<Frozen> frozen;
    if (wakeOnItsWay) {
      // An idle window is woken through its server every 2 seconds: 2.5 seconds into the
      // server's stop one is on its way, with time left before it counts as unanswered.
      frozen = std::make_unique<Frozen>(x_.get());
      std::this_thread::sleep_for(std::chrono::milliseconds(2500));
    }
    ASSERT_EQ(::kill(setup_->Pid(), SIGSTOP), 0);
    frozen.reset();
    std::this_thread::sleep_for(std::chrono::seconds(7));
    ASSERT_EQ(::kill(setup_->Pid(), SIGCONT), 0);
    // A moment for what is on its way to come back.
    std::this_thread::sleep_for(std::chrono::seconds(1));
    Outcome closed = x_->Tool({X_CLOSE, window});
    ASSERT_EQ(closed.status, 0) << closed.err;
    const Outcome& end = End();
    ASSERT_FALSE(end.timedOut) << end.err;
    EXPECT_EQ(end.status, 0) << end.err;
    EXPECT_EQ(LinesWith(end.err, "headless"), 0) << end.err;
    x_.reset();
    FreshHost();
  }
}

}  // namespace
}  // namespace gui_test
