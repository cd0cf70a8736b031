// A fresh host root per test: a temporary folder as ARVOS_ROOT, no time scale, the headless
// display, English, no trace and no faults unless the test sets them.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/trace.h"

namespace testing_support {

class TempHost : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Sets an environment setting and makes the host read the settings again.
  void SetSetting(const char* name, const std::string& value);

  // Linux path of a file inside drive C:.
  std::string DriveC(const std::string& relative) const;
  // Writes a file (creating its folders) and returns its Linux path.
  std::string WriteFile(const std::string& linuxPath, const std::string& contents) const;
  std::string ReadFile(const std::string& linuxPath) const;
  // The lines of the trace file (ARVOS_TRACE is set to one by EnableTrace), as they stand and
  // read back.
  void EnableTrace();
  std::vector<std::string> TraceLines() const;
  TraceRows Trace() const { return ReadTrace(tracePath_); }

  std::string root_;
  std::string tracePath_;
};

// Fails the test and ends the process if it runs longer than `seconds`: a test that runs a
// loop or waits arms it, so a regression fails instead of hanging.
void ArmWatchdog(unsigned seconds);

// Arms the watchdog for a scope and disarms it at the end, so it cannot fire in a later test.
class Watchdog {
 public:
  explicit Watchdog(unsigned seconds) { ArmWatchdog(seconds); }
  ~Watchdog();
  Watchdog(const Watchdog&) = delete;
  Watchdog& operator=(const Watchdog&) = delete;
};

}  // namespace testing_support
