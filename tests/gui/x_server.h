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
#include <iterator>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/child_process.h"
#include "tests/support/x_server.h"

namespace gui_test {

using testing_support::ChildProcess;
using testing_support::Outcome;
using testing_support::RunProgram;
using testing_support::XServer;
using testing_support::kHostWindowName;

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

inline Shot ShotOf(const testing_support::XServer& x, const std::string& window) {
  return ParseXwd(x.Tool({"/usr/bin/xwd", "-silent", "-id", window}).out);
}

// The processor time a process has spent, all its threads, in clock ticks (user and system);
// -1 when it cannot be read.
inline long CpuTicks(pid_t pid) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
  // The name in parentheses may hold blanks: the fields are counted after its end, from the
  // state (the third field) on.
  std::size_t end = text.rfind(')');
  if (end == std::string::npos) return -1;
  std::istringstream fields(text.substr(end + 1));
  std::string field;
  long utime = -1, stime = -1;
  for (int n = 3; n <= 15 && fields >> field; ++n) {
    if (n == 14) utime = std::stol(field);
    if (n == 15) stime = std::stol(field);
  }
  return utime < 0 || stime < 0 ? -1 : utime + stime;
}

// What an idle window may cost over 10 seconds, in clock ticks: it is woken through the X server
// every few seconds to learn that the server answers, and a loop that polls would cost many.
inline constexpr long kIdleTicksIn10s = 5;

// Processor ticks a process spends over 10 seconds while nothing happens.
inline long IdleTicksIn10s(pid_t pid) {
  long before = CpuTicks(pid);
  std::this_thread::sleep_for(std::chrono::seconds(10));
  long after = CpuTicks(pid);
  return before < 0 || after < 0 ? -1 : after - before;
}

// A frozen X server is let run again when this goes, whatever the test found meanwhile.
class Frozen {
 public:
  explicit Frozen(testing_support::XServer* x) : x_(x) { x_->Signal(SIGSTOP); }
  ~Frozen() { x_->Signal(SIGCONT); }
  Frozen(const Frozen&) = delete;
  Frozen& operator=(const Frozen&) = delete;

 private:
  testing_support::XServer* x_;
};

}  // namespace gui_test
