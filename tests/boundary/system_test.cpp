// System services through the boundary: the version from arvos.conf and ARVOS_VERSION, a
// worker on the installer's small stack doing real host work, and events under the time scale.
#include "boundary/system.h"

#include <pthread.h>
#include <unistd.h>

#include <atomic>
#include <string>
#include <thread>

#include "arvos/config.h"
#include "arvos/host.h"
#include "arvos/root.h"
#include "arvos/system.h"
#include "boundary/host.h"
#include "tests/support/temp_host.h"

namespace {

using testing_support::Watchdog;

// What EventWait answers when the time runs out before a post.
constexpr ReturnCode kTimeout = 640;
// The tests rely on EventCreate not having handed out this handle.
constexpr EventHandle kNoSuchEvent = 0xFFFF;


class SystemTest : public testing_support::TempHost {
 protected:
  // Writes arvos.conf as a new root gets it, with `version` in place of the default 20.45.
  void WriteConfigVersion(const std::string& version) {
    // 15 is the length of "version = 20.45". If the default text stops containing exactly that,
    // find gives npos and replace throws, so a changed default has to be changed here too.
    std::string text = arvos::DefaultConfigText();
    text.replace(text.find("version = 20.45"), 15, "version = " + version);
    WriteFile(root_ + "/arvos.conf", text);
  }
};

TEST_F(SystemTest, VersionFromConfigAndEnvironment) {
  struct Case {
    const char* name;
    const char* config;       // the version in arvos.conf
    const char* environment;  // ARVOS_VERSION; null: unset
    std::uint32_t major, minor;
    const char* reported;     // what stderr names; null: nothing reported
  };
  const Case cases[] = {
      {"default", "20.45", nullptr, 20, 45, nullptr},
      {"edited arvos.conf", "21.0", nullptr, 21, 0, nullptr},
      {"ARVOS_VERSION over arvos.conf", "21.0", "22.7", 22, 7, nullptr},
      {"ARVOS_VERSION without a minor", "21.0", "22", 21, 0, "ARVOS_VERSION"},
      {"ARVOS_VERSION not a number", "21.0", "22.x", 21, 0, "ARVOS_VERSION"},
      {"ARVOS_VERSION of three parts", "21.0", "22.1.3", 21, 0, "ARVOS_VERSION"},
      {"ARVOS_VERSION negative", "21.0", "-1.0", 21, 0, "ARVOS_VERSION"},
      // A half-valid line is skipped as a whole: no 21 taken from it.
      {"arvos.conf version half valid", "21.x", nullptr, 20, 45, "arvos.conf:"},
      {"arvos.conf version without a minor", "21", nullptr, 20, 45, "arvos.conf:"},
  };
  arvos::PrepareRoot(root_, nullptr);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WriteConfigVersion(c.config);
    // Unsetting matters as much as setting: the arvos.conf cases at the end follow ones that left
    // a wrong ARVOS_VERSION behind.
    if (c.environment) ::setenv("ARVOS_VERSION", c.environment, 1);
    else ::unsetenv("ARVOS_VERSION");
    // Capturing begins before the reset, so a report made while the host is set up again is caught
    // as well as one made by the query.
    testing::internal::CaptureStderr();
    // Makes the host take up the file and the environment just written; without it the version of
    // the case before could be answered.
    arvos::ResetHost();
    std::uint32_t major = 0, minor = 0;
    EXPECT_EQ(SystemQueryVersion(&major, &minor), kNoError);
    std::string errors = testing::internal::GetCapturedStderr();
    EXPECT_EQ(major, c.major);
    EXPECT_EQ(minor, c.minor);
    if (c.reported) {
      EXPECT_NE(errors.find(c.reported), std::string::npos) << errors;
    } else {
      // A good version must also be a silent one.
      EXPECT_EQ(errors, "");
    }
  }
}

// What the worker did, reported back to the main thread.
struct WorkerReport {
  // Created by the main thread before the worker starts, and only posted by the worker.
  EventHandle done = 0;
  std::size_t stackSize = 0;
  bool wroteText = false, wroteData = false;
  char text[32] = {};
  std::int32_t number = 0;
  std::uint32_t dataSize = 0;
  // Not kNoError at the start, so a call that was never reached shows as failed.
  ReturnCode loaded = 1, named = 1, copied = 1;
  char moduleFile[260] = {};
  // Stored by the worker as its last access to the report. The main thread waits for it before it
  // reads the plain members, which have no other protection.
  std::atomic<bool> finished{false};
};

// Measures the stack the thread really got. If the attributes cannot be read the size stays 0, and
// the comparison with kMinThreadStack fails.
void StackSizeOfThisThread(WorkerReport& report) {
  pthread_attr_t attr;
  if (::pthread_getattr_np(::pthread_self(), &attr) != 0) return;
  ::pthread_attr_getstacksize(&attr, &report.stackSize);
  ::pthread_attr_destroy(&attr);
}

// Runs on the worker and asserts nothing: every result goes into the report, and the main thread
// judges them.
void WorkerMain(void* raw) {
  auto& report = *static_cast<WorkerReport*>(raw);
  StackSizeOfThisThread(report);
  report.wroteText = ProfileWriteString(UserProfile, "Worker", "Count", "42");
  report.wroteData = ProfileWriteData(UserProfile, "Worker", "Data", "\x01\x02\x03", 3);
  ProfileQueryString(UserProfile, "Worker", "Count", "", report.text, sizeof report.text);
  report.number = ProfileQueryInt(UserProfile, "Worker", "Count", -1);
  ProfileQuerySize(UserProfile, "Worker", "Data", &report.dataSize);
  ModuleHandle module = 0;
  report.loaded = ModuleLoad(nullptr, 0, "ZLWIN", &module);
  report.named = ModuleQueryFileName(module, sizeof report.moduleFile, report.moduleFile);
  // The copy is refused if the target exists, so success also shows that WORKER.DLL was not there
  // before.
  report.copied = FileCopy("C:\\ARVOS\\DLL\\ZLWIN.DLL", "C:\\ARVOS\\HELP\\WORKER.DLL", kCopyFailIfExists);
  EventPost(report.done);
  // The post can wake the main thread while this function is still running. The report lives on
  // that thread's stack, so the main thread needs this second signal before it may leave the test.
  report.finished = true;
}

TEST_F(SystemTest, WorkerOnSmallStackDoesRealHostWork) {
  Watchdog watchdog(30);
  WorkerReport report;
  ASSERT_EQ(EventCreate(&report.done), kNoError);
  // 40000 bytes is what is asked for; the stack measured by the worker must reach kMinThreadStack
  // all the same.
  ASSERT_NE(ThreadStart(WorkerMain, &report, 40000), 0u);
  ASSERT_EQ(EventWait(report.done, kWaitForever), kNoError);
  while (!report.finished) std::this_thread::yield();

  EXPECT_GE(report.stackSize, arvos::kMinThreadStack);
  EXPECT_TRUE(report.wroteText);
  EXPECT_TRUE(report.wroteData);
  EXPECT_STREQ(report.text, "42");
  EXPECT_EQ(report.number, 42);
  EXPECT_EQ(report.dataSize, 3u);
  EXPECT_EQ(report.loaded, kNoError);
  EXPECT_EQ(report.named, kNoError);
  EXPECT_STREQ(report.moduleFile, "C:\\ARVOS\\DLL\\ZLWIN.DLL");
  EXPECT_EQ(report.copied, kNoError);
  // Read from the folder behind drive C, not through the boundary, so the copy is known to have
  // reached the real file.
  EXPECT_EQ(ReadFile(DriveC("ARVOS/HELP/WORKER.DLL")), arvos::kWindowLibraryStub);
  // The main thread sees what the worker wrote.
  EXPECT_EQ(ProfileQueryInt(UserProfile, "Worker", "Count", -1), 42);
}

TEST_F(SystemTest, ThreadStartWithoutEntryStartsNothing) {
  EXPECT_EQ(ThreadStart(nullptr, nullptr, 40000), 0u);
}

// A post made before the wait is not lost, and it wins over a time of 0, whether that comes from
// the argument or the scale. Waiting forever is tried only with a posted event, since nobody else
// would post it.
TEST_F(SystemTest, EventWaitUnderTheTimeScale) {
  struct Case {
    const char* name;
    const char* timescale;
    bool posted;
    std::uint32_t milliseconds;
    ReturnCode result;
  };
  const Case cases[] = {
      {"never posted, scale 0", "0", false, 1000, kTimeout},
      {"never posted, no time", "1", false, 0, kTimeout},
      {"never posted, scale 0.01", "0.01", false, 1000, kTimeout},
      {"posted, scale 0", "0", true, 1000, kNoError},
      {"posted, no time", "1", true, 0, kNoError},
      {"posted, forever", "0", true, kWaitForever, kNoError},
  };
  // Only that each wait returns at all is checked, never how long it took.
  Watchdog watchdog(30);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Set for each case before its event is created and waited for.
    SetSetting("ARVOS_TIMESCALE", c.timescale);
    EventHandle event = 0;
    ASSERT_EQ(EventCreate(&event), kNoError);
    if (c.posted) {
      ASSERT_EQ(EventPost(event), kNoError);
    }
    EXPECT_EQ(EventWait(event, c.milliseconds), c.result);
    // A posted event stays posted for the next wait.
    if (c.posted) {
      EXPECT_EQ(EventWait(event, 0), kNoError);
    }
  }
}

TEST_F(SystemTest, EventsAreDistinctAndUnknownOnesAreRefused) {
  EventHandle first = 0, second = 0;
  ASSERT_EQ(EventCreate(&first), kNoError);
  ASSERT_EQ(EventCreate(&second), kNoError);
  EXPECT_NE(first, second);
  EXPECT_EQ(EventPost(first), kNoError);
  EXPECT_EQ(EventWait(second, 1000), kTimeout);  // a post reaches only its own event
  // An unknown handle is answered with 6 even by a wait of no time, so it can be told from the 640
  // of an event that exists but was not posted.
  EXPECT_EQ(EventPost(kNoSuchEvent), 6u);
  EXPECT_EQ(EventWait(kNoSuchEvent, 0), 6u);
  EXPECT_EQ(EventCreate(nullptr), 87u);
}

}  // namespace
