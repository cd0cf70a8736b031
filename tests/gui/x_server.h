// A real X server for the graphical display's end-to-end test: Xvfb on a free display number,
// xdotool for the person's clicks and keys, and the host window's pixels read back with xwd.
#pragma once

#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/child_process.h"

namespace gui_test {

using testing_support::ChildProcess;
using testing_support::Outcome;
using testing_support::RunProgram;

inline bool Installed(const char* program) {
  for (const char* folder : {"/usr/bin/", "/usr/local/bin/", "/bin/"})
    if (::access((std::string(folder) + program).c_str(), X_OK) == 0) return true;
  return false;
}

// The pixels of a window as xwd writes them (32 bits a pixel, either byte order).
struct Shot {
  int width = 0, height = 0;
  std::vector<std::uint32_t> pixels;  // 0xRRGGBB
  std::uint32_t At(int x, int y) const {
    return x >= 0 && y >= 0 && x < width && y < height ? pixels[static_cast<std::size_t>(y * width + x)] : 0;
  }
  int Count(int x0, int y0, int w, int h, std::uint32_t rgb) const {
    int n = 0;
    for (int y = y0; y < y0 + h; ++y)
      for (int x = x0; x < x0 + w; ++x) n += At(x, y) == rgb;
    return n;
  }
};

inline std::uint32_t Big32(const std::string& bytes, std::size_t at) {
  auto b = [&](std::size_t i) { return static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[at + i])); };
  return b(0) << 24 | b(1) << 16 | b(2) << 8 | b(3);
}

// Reads xwd's format: a header of big-endian words, the window's name, the colour map, then the
// rows of pixels.
inline Shot ParseXwd(const std::string& bytes) {
  Shot shot;
  if (bytes.size() < 100) return shot;
  std::uint32_t headerSize = Big32(bytes, 0), width = Big32(bytes, 16), height = Big32(bytes, 20);
  std::uint32_t byteOrder = Big32(bytes, 28), bitsPerPixel = Big32(bytes, 44), bytesPerLine = Big32(bytes, 48);
  std::uint32_t colours = Big32(bytes, 76);
  std::size_t data = headerSize + colours * 12;
  if (bitsPerPixel != 32 || data + std::size_t(bytesPerLine) * height > bytes.size()) return shot;
  shot.width = static_cast<int>(width);
  shot.height = static_cast<int>(height);
  for (std::uint32_t y = 0; y < height; ++y)
    for (std::uint32_t x = 0; x < width; ++x) {
      std::size_t at = data + y * bytesPerLine + x * 4;
      std::uint32_t v = byteOrder == 0 ? static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[at])) |
                                             static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[at + 1])) << 8 |
                                             static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[at + 2])) << 16
                                       : Big32(bytes, at) & 0xFFFFFF;
      shot.pixels.push_back(v & 0xFFFFFF);
    }
  return shot;
}

// A display number whose lock names a live process; a lock left by a server that was killed is
// no obstacle, since the next server on that number takes it over.
inline bool Taken(int n) {
  std::ifstream lock("/tmp/.X" + std::to_string(n) + "-lock");
  if (!lock.is_open()) return false;
  long pid = 0;
  if (!(lock >> pid)) return true;  // still being written
  return pid > 0 && (::kill(static_cast<pid_t>(pid), 0) == 0 || errno == EPERM);
}

// Xvfb on the first free display number from 90 on, 1280 x 1024, so the 1024 x 768 screen
// shows at 1:1; it ends with the object.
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

  bool Start() {
    for (int n = 90 + ::getpid() % 50, tries = 0; tries < 40; ++n, ++tries) {
      if (Taken(n)) continue;
      display_ = ":" + std::to_string(n);
      server_ = std::make_unique<ChildProcess>(
          std::vector<std::string>{"/usr/bin/Xvfb", display_, "-screen", "0", "1280x1024x24", "-nolisten", "tcp"},
          testing_support::Settings{});
      // Ready once it answers; a server that ended lost the number to another one.
      while (server_->Running()) {
        if (RunProgram({"/usr/bin/xdpyinfo", "-display", display_}, {}).status == 0) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
      }
    }
    return false;
  }
  const std::string& Display() const { return display_; }

  Outcome Tool(std::vector<std::string> argv) const { return RunProgram(argv, {{"DISPLAY", display_}}); }

  Shot ShotOf(const std::string& window) const {
    return ParseXwd(Tool({"/usr/bin/xwd", "-silent", "-id", window}).out);
  }

 private:
  std::string display_;
  std::unique_ptr<ChildProcess> server_;
};

}  // namespace gui_test
