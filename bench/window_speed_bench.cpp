// How fast the window feels. Its start: a whole unattended installation at time scale 0 in the
// window under an X server of the benchmark's own, against the same on the headless display,
// and a plain program that opens a window and shows a line of text (plain-window), run
// interleaved so that the machine's moods fall on all three alike; the window's extra wall time
// over the plain program's is the figure. Its frames: the processor time each took over that
// installation, and, in a run a person drives, the time from a key into a field to the frame
// that shows it, and how many frames that took.
#include <benchmark/benchmark.h>
#include <time.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "bench/bench_support.h"
#include "tests/support/x_server.h"

namespace {

using testing_support::ChildProcess;
using testing_support::Outcome;

// What the window's module counted over one run (ARVOS_GUI_STATS).
struct GuiStats {
  double frames = 0, openingMs = 0, frameMs = 0, firstFrameMs = 0, inputs = 0, inputMs = 0, inputFrames = 0;
};

GuiStats ReadStats(const std::string& path) {
  GuiStats stats;
  std::ifstream file(path);
  std::string name;
  double value = 0;
  while (file >> name >> value) {
    if (name == "frames") stats.frames = value;
    else if (name == "opening_ms") stats.openingMs = value;
    else if (name == "frame_ms") stats.frameMs = value;
    else if (name == "first_frame_ms") stats.firstFrameMs = value;
    else if (name == "inputs") stats.inputs = value;
    else if (name == "input_ms") stats.inputMs = value;
    else if (name == "input_frames") stats.inputFrames = value;
  }
  return stats;
}

bool StartX(testing_support::XServer* x, benchmark::State& state) {
  for (const char* tool : {"/usr/bin/Xvfb", "/usr/bin/xdotool", "/usr/bin/xdpyinfo"})
    if (::access(tool, X_OK) != 0) {
      state.SkipWithError((std::string(tool) + " is not installed").c_str());
      return false;
    }
  if (!x->Start()) {
    state.SkipWithError("no X server could be started");
    return false;
  }
  return true;
}

// One unattended installation on a fresh root, timed whole.
Outcome Install(testing_support::Settings settings) {
  bench::TempRoot root;
  root.Prepare();
  settings["ARVOS_ROOT"] = root.Path();
  settings["ARVOS_TIMESCALE"] = "0";
  return testing_support::RunProgram({bench::InstallerPath(), "/USELIBPATH"}, settings, std::chrono::minutes(2),
                                     testing_support::HostSettings::kFresh);
}

void WindowStart(benchmark::State& state) {
  testing_support::XServer x;
  if (!StartX(&x, state)) return;
  std::vector<double> headless, window, plain;
  GuiStats all;
  for (auto _ : state) {
    std::string stats = (std::filesystem::temp_directory_path() / ("arvos-gui-stats-" + std::to_string(::getpid()))).string();
    std::filesystem::remove(stats);
    Outcome a = Install({{"ARVOS_DISPLAY", "headless"}});
    Outcome b = Install({{"ARVOS_DISPLAY", "gui"}, {"DISPLAY", x.Display()}, {"SDL_VIDEODRIVER", "x11"},
                         {"ARVOS_GUI_STATS", stats}});
    Outcome c = testing_support::RunProgram({PLAIN_WINDOW}, {{"DISPLAY", x.Display()}, {"SDL_VIDEODRIVER", "x11"}});
    if (a.status != 0 || b.status != 0 || c.status != 0) {
      state.SkipWithError(("a run failed: " + b.err + c.err).c_str());
      return;
    }
    headless.push_back(a.seconds * 1e3);
    window.push_back(b.seconds * 1e3);
    plain.push_back(c.seconds * 1e3);
    GuiStats one = ReadStats(stats);
    std::filesystem::remove(stats);
    all.frames += one.frames;
    all.frameMs += one.frameMs;
    all.firstFrameMs += one.firstFrameMs;
    state.SetIterationTime(b.seconds);
  }
  double a = bench::Median(headless), b = bench::Median(window), c = bench::Median(plain);
  state.counters["headless_ms"] = a;
  state.counters["window_ms"] = b;
  state.counters["plain_window_ms"] = c;
  state.counters["window_extra_ms"] = b - a;
  state.counters["ratio"] = c > 0 ? (b - a) / c : 0;
  state.counters["frames"] = all.frames / static_cast<double>(state.iterations());
  state.counters["frame_cpu_ms"] = all.frames > 0 ? all.frameMs / all.frames : 0;
  // Without the first frame, which draws the whole screen.
  double later = all.frames - static_cast<double>(state.iterations());
  state.counters["later_frame_cpu_ms"] = later > 0 ? (all.frameMs - all.firstFrameMs) / later : 0;
}
BENCHMARK(WindowStart)->Iterations(7)->UseManualTime()->Unit(benchmark::kMillisecond);

double MonotonicMs() {
  timespec now{};
  ::clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<double>(now.tv_sec) * 1e3 + static_cast<double>(now.tv_nsec) / 1e6;
}

// The moment of the first frame a window's module noted in its stats file; 0 when none came
// within 20 s.
double FirstFrameClock(const std::string& path) {
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (std::chrono::steady_clock::now() < deadline) {
    std::ifstream file(path);
    std::string name;
    double value = 0;
    while (file >> name >> value)
      if (name == "first_frame_clock_ms") return value;
    std::this_thread::sleep_for(std::chrono::microseconds(500));
  }
  return 0;
}

// `arvos desktop`'s start on an installed host, from the command's start to its first frame on the
// screen, against plain-desktop drawing the same desktop in a window of its own, interleaved.
void DesktopStart(benchmark::State& state) {
  testing_support::XServer x;
  if (!StartX(&x, state)) return;
  bench::TempRoot root;
  root.Prepare();
  testing_support::Settings settings{{"ARVOS_ROOT", root.Path()}, {"ARVOS_TIMESCALE", "0"}};
  settings["ARVOS_DISPLAY"] = "headless";
  if (testing_support::RunProgram({bench::InstallerPath(), "/USELIBPATH"}, settings).status != 0) {
    state.SkipWithError("the installation failed");
    return;
  }
  settings["ARVOS_DISPLAY"] = "gui";
  settings["DISPLAY"] = x.Display();
  settings["SDL_VIDEODRIVER"] = "x11";
  std::vector<double> desktop, plain;
  for (auto _ : state) {
    std::string stats = (std::filesystem::temp_directory_path() / ("arvos-desktop-stats-" + std::to_string(::getpid()))).string();
    std::filesystem::remove(stats);
    settings["ARVOS_GUI_STATS"] = stats;
    double start = MonotonicMs();
    double shown = 0;
    {
      ChildProcess shown_alone({ARVOS_COMMAND, "desktop"}, settings);
      shown = FirstFrameClock(stats);
      shown_alone.Kill();
    }
    std::filesystem::remove(stats);
    double plainStart = MonotonicMs();
    Outcome c = testing_support::RunProgram({PLAIN_DESKTOP}, {{"DISPLAY", x.Display()}, {"SDL_VIDEODRIVER", "x11"}});
    if (shown == 0 || c.status != 0) {
      state.SkipWithError(("a start failed: " + c.err).c_str());
      return;
    }
    desktop.push_back(shown - start);
    plain.push_back(std::stod(c.out) - plainStart);
    state.SetIterationTime((shown - start) / 1e3);
  }
  double a = bench::Median(desktop), b = bench::Median(plain);
  state.counters["desktop_first_frame_ms"] = a;
  state.counters["plain_desktop_ms"] = b;
  state.counters["ratio"] = b > 0 ? a / b : 0;
}
BENCHMARK(DesktopStart)->Iterations(15)->UseManualTime()->Unit(benchmark::kMillisecond);

// Keys typed one by one into the installer dialog's focused field, each after the last was
// shown; the module notes for each the time and frames until the active window showed a change.
void WindowInput(benchmark::State& state) {
  testing_support::XServer x;
  if (!StartX(&x, state)) return;
  GuiStats all;
  for (auto _ : state) {
    bench::TempRoot root;
    root.Prepare();
    std::string stats = root.Path() + "/gui-stats.txt";
    ChildProcess setup({bench::InstallerPath()},
                       {{"ARVOS_ROOT", root.Path()}, {"ARVOS_TIMESCALE", "0"}, {"ARVOS_DISPLAY", "gui"},
                        {"DISPLAY", x.Display()}, {"SDL_VIDEODRIVER", "x11"}, {"ARVOS_GUI_STATS", stats}},
                       testing_support::HostSettings::kFresh);
    Outcome found = x.Tool({"/usr/bin/xdotool", "search", "--sync", "--name", testing_support::kHostWindowName});
    std::string window = found.out.substr(0, found.out.find('\n'));
    if (window.empty()) {
      state.SkipWithError("the installer's window did not appear");
      return;
    }
    x.Tool({"/usr/bin/xdotool", "mousemove", "--window", window, "4", "4"});
    // The dialog is up and waits for input once it answers a key; the first keys may come
    // before, so they are not counted.
    std::this_thread::sleep_for(std::chrono::seconds(2));
    std::filesystem::remove(stats);
    x.Tool({"/usr/bin/xdotool", "type", "--delay", "100", "abcdefghij"});
    x.Tool({"/usr/bin/xdotool", "key", "Escape"});
    Outcome end = setup.WaitFor(std::chrono::seconds(30));
    if (end.status != 0) {
      state.SkipWithError(("the installer failed: " + end.err).c_str());
      return;
    }
    GuiStats one = ReadStats(stats);
    all.inputs += one.inputs;
    all.inputMs += one.inputMs;
    all.inputFrames += one.inputFrames;
    all.frames += one.frames;
    all.frameMs += one.frameMs;
    state.SetIterationTime(end.seconds);
  }
  state.counters["inputs"] = all.inputs;
  state.counters["input_to_frame_ms"] = all.inputs > 0 ? all.inputMs / all.inputs : 0;
  state.counters["frames_per_input"] = all.inputs > 0 ? all.inputFrames / all.inputs : 0;
  state.counters["frame_cpu_ms"] = all.frames > 0 ? all.frameMs / all.frames : 0;
}
BENCHMARK(WindowInput)->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
