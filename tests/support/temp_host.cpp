/*
 * Gives each test a temporary host root of its own and points the process environment at it, then
 * restarts the host so that it reads those settings. The order matters: SetUp finishes with the
 * environment before it calls ResetHost, and SetSetting does the same for a later change. TearDown
 * resets the host before it deletes the folder under it. The watchdog is the process's single
 * alarm, so arming it again replaces the time set before.
 */
#include "tests/support/temp_host.h"

#include <signal.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "arvos/display/host_life.h"
#include "arvos/host.h"
#include "boundary/boundary.h"

namespace testing_support {
namespace {

namespace fs = std::filesystem;

const char* const kClearedSettings[] = {"ARVOS_TRACE", "ARVOS_FAULTS", "ARVOS_VERSION", "ARVOS_ANSWERS",
                                         "ARVOS_SCREEN", "ARVOS_SCALE", "ARVOS_TODAY"};

// Runs as a signal handler, so it keeps to write and _exit, which are async-signal-safe; no
// destructor or exit handler runs, and the test's folder stays on disk.
void OnWatchdog(int) {
  static const char text[] = "\nwatchdog: the test ran too long and was stopped\n";
  [[maybe_unused]] auto n = ::write(STDERR_FILENO, text, sizeof text - 1);
  ::_exit(99);
}

}  // namespace

void TempHost::SetUp() {
  std::string pattern = (fs::temp_directory_path() / "arvos-test-XXXXXX").string();
  // mkdtemp fills in the six X characters in place, so it needs a writable buffer, and root_ takes
  // the name only after it succeeded.
  ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
  root_ = pattern;
  ::setenv("ARVOS_ROOT", root_.c_str(), 1);
  ::setenv("ARVOS_TIMESCALE", "0", 1);
  ::setenv("ARVOS_DISPLAY", "headless", 1);
  ::setenv("ARVOS_LANGUAGE", "en", 1);  // whatever the machine's locale, unless a test chooses
  for (const char* name : kClearedSettings) ::unsetenv(name);
  arvos::ResetHost();
  // Wired as a program's start wires it.
  arvos::display::StartHost();
  boundary::TraceHostNotes();
}

void TempHost::TearDown() {
  ::alarm(0);  // a watchdog armed by this test must not fire in the next one
  arvos::ResetHost();
  std::error_code ec;
  // A test may have taken permissions away. They are given back from the root downwards, because
  // the walk can enter a folder only once its owner may read it.
  fs::permissions(root_, fs::perms::owner_all, fs::perm_options::add, ec);
  for (auto it = fs::recursive_directory_iterator(root_, ec); it != fs::recursive_directory_iterator(); ++it)
    fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, ec);
  fs::remove_all(root_, ec);
}

void TempHost::SetSetting(const char* name, const std::string& value) {
  ::setenv(name, value.c_str(), 1);
  arvos::ResetHost();
}

std::string TempHost::DriveC(const std::string& relative) const { return root_ + "/drive_c/" + relative; }

std::string TempHost::WriteFile(const std::string& linuxPath, const std::string& contents) const {
  fs::create_directories(fs::path(linuxPath).parent_path());
  std::ofstream(linuxPath, std::ios::binary) << contents;
  return linuxPath;
}

std::string TempHost::ReadFile(const std::string& linuxPath) const {
  std::ifstream in(linuxPath, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

void TempHost::EnableTrace() {
  tracePath_ = root_ + "/trace.txt";
  SetSetting("ARVOS_TRACE", tracePath_);
}

std::vector<std::string> TempHost::TraceLines() const {
  std::vector<std::string> lines;
  std::ifstream in(tracePath_);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

Watchdog::~Watchdog() { ::alarm(0); }

void ArmWatchdog(unsigned seconds) {
  ::signal(SIGALRM, OnWatchdog);
  ::alarm(seconds);
}

}  // namespace testing_support
