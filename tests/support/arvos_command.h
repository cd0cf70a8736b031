// The host's `arvos` command of the build, run as a child on the environment's host root.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/child_process.h"

namespace testing_support {

// Runs `arvos WORDS...` with this process's environment changed by `settings`; a run that
// cannot start or does not end in time fails the test.
inline Outcome RunArvos(const std::vector<std::string>& words, const Settings& settings = {}) {
  std::vector<std::string> argv{ARVOS_COMMAND};
  argv.insert(argv.end(), words.begin(), words.end());
  Outcome outcome = RunProgram(argv, settings);
  if (outcome.timedOut || !outcome.problem.empty()) ADD_FAILURE() << Describe(argv, outcome);
  return outcome;
}

}  // namespace testing_support
