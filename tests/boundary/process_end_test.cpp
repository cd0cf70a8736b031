// The end of a program of the host when something calls `exit` instead of the program's entry
// returning, as a library losing its connection or a module may: the process ends with that
// code through the host's own end, and no static destructor runs under the threads still at work.
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <thread>

#include "arvos/system.h"
#include "boundary/process.h"
#include "tests/support/temp_host.h"

namespace {

// Destroyed only if the static destructors run: that changes the exit code.
struct DestroyedMark {
  ~DestroyedMark() { ::_exit(99); }
};

std::atomic<bool> gEnd{false};

// A program whose own thread keeps using the host's events while a library on another thread
// calls exit.
int ProgramCallingExit(int, char**) {
  std::thread([] {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    std::exit(7);
  }).detach();
  const arvos::EventHandle event = arvos::EventCreate();
  while (!gEnd) {
    arvos::EventPost(event);
    arvos::EventWait(event, 0);
  }
  return 0;
}

class ProcessEnd : public testing_support::TempHost {};

TEST_F(ProcessEnd, ExitFromAnotherThreadEndsAsTheProgramsEnd) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  char name[] = "program";
  char* argv[] = {name, nullptr};
  EXPECT_EXIT(
      {
        static DestroyedMark mark;
        RunProgram(ProgramCallingExit, nullptr, 1, argv);
      },
      ::testing::ExitedWithCode(7), "");
}

}  // namespace
