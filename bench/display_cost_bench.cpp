// What the graphical display costs: a whole unattended installation at time scale 1, shown in a
// window under an X server of the benchmark's own (Xvfb) and on the headless display. Counted:
// the frames the window drew, and the processor time of each display's thread, read from the
// kernel's scheduler statistics of the running program while it runs (the last reading before
// the program ends stands for its total).
#include <benchmark/benchmark.h>
#include <dirent.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>

#include "bench/bench_support.h"
#include "tests/support/x_server.h"

namespace {

using testing_support::ChildProcess;

// The processor time, in ms, that the thread of `name` has had so far; -1 when there is none.
double ThreadCpuMs(pid_t pid, const std::string& name) {
  std::string tasks = "/proc/" + std::to_string(pid) + "/task";
  DIR* dir = ::opendir(tasks.c_str());
  if (!dir) return -1;
  double ms = -1;
  while (dirent* entry = ::readdir(dir)) {
    std::string task = tasks + "/" + entry->d_name;
    std::string comm;
    std::getline(std::ifstream(task + "/comm") >> std::ws, comm);
    if (comm != name) continue;
    // A thread the display's thread started carries its name too: the display's is the busiest.
    double ns = 0;
    if (std::ifstream(task + "/schedstat") >> ns) ms = std::max(ms, ns / 1e6);
  }
  ::closedir(dir);
  return ms;
}

struct Cost {
  double threadMs = -1;
  double seconds = 0;
};

// Runs the installer with `settings` and follows its display thread until it ends.
Cost Follow(const testing_support::Settings& settings, const std::string& thread) {
  ChildProcess run({bench::InstallerPath(), "/USELIBPATH"}, settings, testing_support::HostSettings::kFresh);
  Cost cost;
  if (!run.Started()) return cost;
  for (;;) {
    double ms = ThreadCpuMs(run.Pid(), thread);
    if (ms < 0 && cost.threadMs >= 0) break;  // the thread is gone: the program is ending
    if (ms >= 0) cost.threadMs = ms;
    if (!std::filesystem::exists("/proc/" + std::to_string(run.Pid()) + "/task")) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  cost.seconds = run.WaitFor(std::chrono::minutes(2)).seconds;
  return cost;
}

void DisplayCost(benchmark::State& state) {
  testing_support::XServer x;
  if (::access("/usr/bin/Xvfb", X_OK) != 0 || !x.Start()) {
    state.SkipWithError("no Xvfb to show the window on");
    return;
  }
  double guiMs = 0, headlessMs = 0, frames = 0, openingMs = 0;
  for (auto _ : state) {
    bench::TempRoot guiRoot, headlessRoot;
    guiRoot.Prepare();
    headlessRoot.Prepare();
    std::string stats = guiRoot.Path() + "/gui-stats.txt";
    Cost gui = Follow({{"ARVOS_ROOT", guiRoot.Path()}, {"ARVOS_TIMESCALE", "1"}, {"ARVOS_DISPLAY", "gui"},
                       {"DISPLAY", x.Display()}, {"ARVOS_GUI_STATS", stats}},
                      "arvos-gui");
    Cost headless = Follow({{"ARVOS_ROOT", headlessRoot.Path()}, {"ARVOS_TIMESCALE", "1"}, {"ARVOS_DISPLAY", "headless"}},
                           "arvos-headless");
    std::string word;
    double count = 0, opening = 0;
    std::ifstream(stats) >> word >> count >> word >> opening;
    openingMs = opening;
    guiMs = gui.threadMs;
    headlessMs = headless.threadMs;
    frames = count;
    state.SetIterationTime(gui.seconds);
  }
  state.counters["frames"] = frames;
  state.counters["gui_thread_ms"] = guiMs;
  state.counters["headless_thread_ms"] = headlessMs;
  state.counters["gui_opening_ms"] = openingMs;
  state.counters["ratio"] = headlessMs > 0 ? guiMs / headlessMs : 0;
  // Without opening the window (connecting, loading the fonts): what showing the installation cost.
  state.counters["ratio_shown"] = headlessMs > 0 ? (guiMs - openingMs) / headlessMs : 0;
}
BENCHMARK(DisplayCost)->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
