#include "bench/bench_support.h"

#include <fcntl.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "arvos/host.h"
#include "host/boundary.h"

extern char** environ;

namespace bench {
namespace fs = std::filesystem;

TempRoot::TempRoot() {
  std::string pattern = (fs::temp_directory_path() / "arvos-bench-XXXXXX").string();
  if (::mkdtemp(pattern.data())) path_ = pattern;
  ::setenv("ARVOS_ROOT", path_.c_str(), 1);
  ::setenv("ARVOS_TIMESCALE", "0", 1);
  for (const char* name : {"ARVOS_TRACE", "ARVOS_FAULTS", "ARVOS_ANSWERS"}) ::unsetenv(name);
  arvos::ResetHost();
}

TempRoot::~TempRoot() {
  arvos::ResetHost();
  std::error_code ec;
  if (!path_.empty()) fs::remove_all(path_, ec);
}

void TempRoot::Prepare() {
  arvos::TheHost();
  arvos::ResetHost();
}

std::string InstallerPath() { return OVANI_SETUP; }

namespace {

// This process's environment without the host's settings, then the given ones.
std::vector<std::string> ChildEnvironment(const ChildOptions& options) {
  std::vector<std::string> env;
  for (char** e = environ; *e; ++e)
    if (std::string_view(*e).substr(0, 6) != "ARVOS_") env.emplace_back(*e);
  env.push_back("ARVOS_ROOT=" + options.root);
  env.push_back("ARVOS_TIMESCALE=" + options.timescale);
  env.push_back("ARVOS_DISPLAY=headless");
  if (!options.trace.empty()) env.push_back("ARVOS_TRACE=" + options.trace);
  return env;
}

}  // namespace

namespace {

// Starts `argv` with `envp`, its standard input and error on /dev/null and its standard output
// on `out` (or /dev/null when it is -1); waits for it. The wall time, the status and the
// child's ru_maxrss.
ChildRun Spawn(std::vector<char*> argv, std::vector<char*> envp, int out) {
  argv.push_back(nullptr);
  envp.push_back(nullptr);
  ChildRun run;
  auto start = std::chrono::steady_clock::now();
  pid_t pid = ::fork();
  if (pid == 0) {
    int null = ::open("/dev/null", O_RDWR);
    if (null < 0 || ::dup2(null, 0) < 0 || ::dup2(out >= 0 ? out : null, 1) < 0 || ::dup2(null, 2) < 0) ::_exit(126);
    ::execve(argv[0], argv.data(), envp.data());
    ::_exit(127);
  }
  if (pid < 0) return run;
  int status = 0;
  struct rusage usage {};
  pid_t done;
  while ((done = ::wait4(pid, &status, 0, &usage)) < 0 && errno == EINTR) {
  }
  run.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  if (done != pid) return run;
  run.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  run.maxResidentMiB = static_cast<double>(usage.ru_maxrss) / 1024.0;  // ru_maxrss is in KiB
  return run;
}

// Runs the installer under the probe, which reports the installer's own peak memory.
ChildRun SpawnProbed(std::vector<char*> argv, std::vector<char*> envp) {
  std::string probe = RUSAGE_PROBE;
  argv.insert(argv.begin(), probe.data());
  char report[64] = "";
  std::string file = (fs::temp_directory_path() / "arvos-bench-probe-XXXXXX").string();
  int out = ::mkstemp(file.data());
  if (out < 0) return {};
  ChildRun run = Spawn(argv, envp, out);
  ssize_t got = ::pread(out, report, sizeof report - 1, 0);
  ::close(out);
  ::unlink(file.c_str());
  long maxRssKiB = 0;
  int status = -1;
  if (run.status != 0 || got <= 0 || std::sscanf(report, "%ld %d", &maxRssKiB, &status) != 2) return {};
  run.status = status;
  run.maxResidentMiB = static_cast<double>(maxRssKiB) / 1024.0;
  return run;
}

}  // namespace

ChildRun RunProgram(const std::vector<std::string>& argvText, const ChildOptions& options) {
  std::vector<std::string> argText = argvText;
  std::vector<std::string> envText = ChildEnvironment(options);
  std::vector<char*> argv, envp;
  for (std::string& a : argText) argv.push_back(a.data());
  for (std::string& e : envText) envp.push_back(e.data());
  return options.probeMemory ? SpawnProbed(argv, envp) : Spawn(argv, envp, -1);
}

ChildRun RunInstaller(const ChildOptions& options) { return RunProgram({InstallerPath(), "/USELIBPATH"}, options); }

std::vector<TraceRow> ReadTrace(const std::string& path) {
  std::vector<TraceRow> rows;
  std::ifstream in(path);
  for (std::string line; std::getline(in, line);) {
    std::vector<std::string> fields;
    std::istringstream split(line);
    for (std::string field; std::getline(split, field, '\t');) fields.push_back(field);
    if (fields.size() < 3 || fields.back().empty() || fields.back()[0] != '=') continue;
    TraceRow row{fields[0], fields[1], {}, host::UnescapeTrace(fields.back().substr(1))};
    for (std::size_t i = 2; i + 1 < fields.size(); ++i) row.args.push_back(host::UnescapeTrace(fields[i]));
    rows.push_back(std::move(row));
  }
  return rows;
}

double Median(std::vector<double> values) {
  if (values.empty()) return 0;
  std::sort(values.begin(), values.end());
  std::size_t middle = values.size() / 2;
  return values.size() % 2 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

}  // namespace bench
