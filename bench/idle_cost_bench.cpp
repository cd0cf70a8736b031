// Processor time while the installer is idle, on each display: the start-up window shows the
// logo for the user's logo display time (set long here), a wait on a timer with nothing else to
// do. Counted: the processor time all the program's threads took over a stretch of that wait,
// from the kernel's scheduler statistics; the goal is none. The terminal display runs on a
// terminal of the benchmark's own, whose output is read as it comes; the window under an Xvfb
// server of the benchmark's own.
#include <benchmark/benchmark.h>
#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <string>
#include <thread>

#include "bench/bench_support.h"
#include "arvos/host.h"
#include "boundary/profile.h"
#include "tests/support/x_server.h"

namespace {

using testing_support::ChildProcess;
using Clock = std::chrono::steady_clock;

// Long enough for the slowest display to be up and still waiting at the end of the stretch.
constexpr const char* kLogoMs = "8000";
constexpr auto kSettle = std::chrono::milliseconds(2500);
constexpr auto kStretch = std::chrono::milliseconds(3000);

// The processor time, in ns, that every thread of the process has had so far; -1 when it is gone.
double ProcessCpuNs(pid_t pid) {
  std::string tasks = "/proc/" + std::to_string(pid) + "/task";
  DIR* dir = ::opendir(tasks.c_str());
  if (!dir) return -1;
  double total = 0;
  while (dirent* entry = ::readdir(dir)) {
    if (entry->d_name[0] == '.') continue;
    double ns = 0;
    if (std::ifstream(tasks + "/" + entry->d_name + "/schedstat") >> ns) total += ns;
  }
  ::closedir(dir);
  return total;
}

// Reads what the program wrote to its terminal so far, so that it never waits to write.
void Drain(int terminal) {
  char buffer[4096];
  while (terminal >= 0 && ::read(terminal, buffer, sizeof buffer) > 0) {
  }
}

// Waits until `until`, reading the terminal meanwhile.
void WaitReading(int terminal, Clock::time_point until) {
  while (Clock::now() < until) {
    Drain(terminal);
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
}

// The processor time, in ms, the installer took over the stretch; -1 when it did not stay up.
double IdleMs(const testing_support::Settings& settings, bool onTerminal) {
  ChildProcess run({bench::InstallerPath()}, settings, testing_support::HostSettings::kFresh,
                   onTerminal ? testing_support::ChildInput::kPty : testing_support::ChildInput::kNone);
  if (!run.Started()) return -1;
  int terminal = onTerminal ? run.Terminal() : -1;
  if (terminal >= 0) ::fcntl(terminal, F_SETFL, ::fcntl(terminal, F_GETFL) | O_NONBLOCK);
  WaitReading(terminal, run.StartedAt() + kSettle);
  double before = ProcessCpuNs(run.Pid());
  WaitReading(terminal, Clock::now() + kStretch);
  double after = ProcessCpuNs(run.Pid());
  run.Kill();
  return before < 0 || after < 0 ? -1 : (after - before) / 1e6;
}

// Arg 0: headless; 1: the terminal; 2: the window.
void IdleProcessorTime(benchmark::State& state) {
  const int display = static_cast<int>(state.range(0));
  testing_support::XServer x;
  if (display == 2 && (::access("/usr/bin/Xvfb", X_OK) != 0 || !x.Start())) {
    state.SkipWithError("no Xvfb to show the window on");
    return;
  }
  double idleMs = 0;
  for (auto _ : state) {
    bench::TempRoot root;
    root.Prepare();
    ProfileWriteString(UserProfile, "ZL_ControlPanel", "LogoDisplayTime", kLogoMs);
    arvos::ResetHost();
    testing_support::Settings settings{{"ARVOS_ROOT", root.Path()}, {"ARVOS_TIMESCALE", "1"}};
    const char* const kDisplays[] = {"headless", "tty", "gui"};
    settings["ARVOS_DISPLAY"] = kDisplays[display];
    if (display == 1) settings["TERM"] = "xterm-256color";
    if (display == 2) settings["DISPLAY"] = x.Display();
    double ms = IdleMs(settings, display == 1);
    if (ms < 0) {
      state.SkipWithError("the installer did not stay up through the wait");
      return;
    }
    idleMs = std::max(idleMs, ms);
    state.SetIterationTime(std::chrono::duration<double>(kStretch).count());
  }
  state.counters["idle_cpu_ms"] = idleMs;
  state.counters["stretch_ms"] = static_cast<double>(kStretch.count());
  state.counters["goal_ms"] = 0;
  state.counters["met"] = idleMs == 0 ? 1 : 0;
}
BENCHMARK(IdleProcessorTime)->ArgName("display")->Arg(0)->Arg(1)->Arg(2)->Iterations(1)->UseManualTime()->Unit(
    benchmark::kMillisecond);

}  // namespace
