// A real X server for tests and benchmarks: Xvfb on a free display number, asked to end (never
// killed) when it goes, so that it removes its lock and socket and leaves its number free.
#pragma once

#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/child_process.h"

namespace testing_support {

// The host window, by its title for xdotool: "Arvos" before a program names it, "Arvos desktop",
// or a program's window's title followed by " — Arvos".
inline constexpr const char* kHostWindowName = "Arvos( desktop)?$";

// A display number whose lock names a live process; a lock left by a server that was killed is
// no obstacle, since the next server on that number takes it over.
inline bool XDisplayTaken(int n) {
  std::ifstream lock("/tmp/.X" + std::to_string(n) + "-lock");
  if (!lock.is_open()) return false;
  long pid = 0;
  if (!(lock >> pid)) return true;  // still being written
  return pid > 0 && (::kill(static_cast<pid_t>(pid), 0) == 0 || errno == EPERM);
}

// The process a display number's lock names; 0 for none (yet).
inline long XDisplayOwner(int n) {
  std::ifstream lock("/tmp/.X" + std::to_string(n) + "-lock");
  long pid = 0;
  return lock >> pid ? pid : 0;
}

// Xvfb on the first free display number from 90 on, 1280 x 1024 unless asked otherwise, so the
// 1024 x 768 screen shows at 1:1; it ends with the object.
class XServer {
 public:
  // Asked to end, the server removes its lock and socket; killed, it would leave them behind and
  // take its display number from every later run.
  ~XServer() {
    if (server_ && server_->Running()) {
      ::kill(server_->Pid(), SIGCONT);  // a stopped server takes SIGTERM only once it runs
      ::kill(server_->Pid(), SIGTERM);
      server_->WaitFor(std::chrono::seconds(5));
    }
  }

  // Sends the server a signal, as a session's end (SIGTERM, SIGKILL) or a frozen server
  // (SIGSTOP) would; a server that ends is waited for, and what a killed one leaves behind is
  // removed so that its number is free again.
  void Signal(int signal) {
    if (!server_ || !server_->Running()) return;
    ::kill(server_->Pid(), signal);
    if (signal != SIGTERM && signal != SIGKILL) return;
    server_->WaitFor(std::chrono::seconds(5));
    std::string n = display_.substr(1);
    std::error_code ignored;
    std::filesystem::remove("/tmp/.X" + n + "-lock", ignored);
    std::filesystem::remove("/tmp/.X11-unix/X" + n, ignored);
  }

  bool Start(const std::string& size = "1280x1024") {
    for (int n = 90 + ::getpid() % 50, tries = 0; tries < 40; ++n, ++tries) {
      if (XDisplayTaken(n)) continue;
      display_ = ":" + std::to_string(n);
      server_ = std::make_unique<ChildProcess>(
          std::vector<std::string>{"/usr/bin/Xvfb", display_, "-screen", "0", size + "x24", "-nolisten", "tcp"},
          testing_support::Settings{});
      // Ready once it answers and its lock names it: a server started on the same number at the
      // same moment by another test answers as well, while this one is about to end, having lost
      // the number to it.
      while (server_->Running()) {
        if (RunProgram({"/usr/bin/xdpyinfo", "-display", display_}, {}).status == 0) {
          if (XDisplayOwner(n) == server_->Pid()) return true;
          if (XDisplayOwner(n) != 0) break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
      }
      if (server_->Running()) server_->Kill();
    }
    return false;
  }
  const std::string& Display() const { return display_; }

  Outcome Tool(std::vector<std::string> argv) const { return RunProgram(argv, {{"DISPLAY", display_}}); }

 private:
  std::string display_;
  std::unique_ptr<ChildProcess> server_;
};

}  // namespace testing_support
