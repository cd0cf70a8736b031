// The boundary's one trace and fault mechanism, seen through real operations: the exact line
// format, thread names, fault rules and their matching, and whole lines under concurrency.
#include "boundary/boundary.h"

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "arvos/host.h"
#include "boundary/host.h"
#include "tests/support/sequence.h"
#include "tests/support/temp_host.h"

namespace {

using testing_support::Watchdog;

namespace fs = std::filesystem;

constexpr const char* kStub = "C:/ARVOS/DLL/ZLWIN.DLL";
constexpr const char* kCopy = "C:/COPY.DLL";


// A trace line as the file holds it (this suite pins the format itself, escapes included): the
// fields joined by tabs, "*" standing for any text in its place.
std::string Line(std::initializer_list<std::string> fields) {
  std::string line;
  for (const std::string& field : fields) line += (line.empty() ? "" : "\t") + (field == "*" ? "{...}" : field);
  return line;
}

// The trace lines equal the expected ones, one for one.
testing::AssertionResult TraceIs(const std::vector<std::string>& lines,
                                 std::initializer_list<std::initializer_list<std::string>> rows) {
  std::vector<std::string> expected;
  for (const auto& row : rows) expected.push_back(Line(row));
  return testing_support::SameLines(lines, expected);
}

// The lines of one thread, in their order.
std::vector<std::string> LinesOf(const std::vector<std::string>& lines, const std::string& thread) {
  std::vector<std::string> own;
  for (const std::string& line : lines)
    if (line.starts_with(thread + "\t")) own.push_back(line);
  return own;
}

// What a host worker thread was asked to do and did; `finished` is set after its last host
// call has returned, so the test never ends under a thread still inside the host.
struct WorkerJob {
  EventHandle done = 0;
  void (*work)(WorkerJob&) = nullptr;
  std::string argument;
  int repeat = 1;
  ReturnCode copied = 0;
  std::atomic<bool> finished{false};
};

void WorkerMain(void* raw) {
  auto& job = *static_cast<WorkerJob*>(raw);
  job.work(job);
  EventPost(job.done);
  job.finished = true;
}

// Starts `job` on a host thread and waits for it to report back.
void RunOnWorker(WorkerJob& job) {
  Watchdog watchdog(30);
  ASSERT_EQ(EventCreate(&job.done), kNoError);
  ASSERT_NE(ThreadStart(WorkerMain, &job, 40000), 0u);
  ASSERT_EQ(EventWait(job.done, kWaitForever), kNoError);
  while (!job.finished) std::this_thread::yield();
}

class BoundaryTest : public testing_support::TempHost {
 protected:
  void SetUp() override {
    TempHost::SetUp();
    EnableTrace();
  }
};

TEST_F(BoundaryTest, TraceLineFormatOfRealOperations) {
  // Backslashes, tab, CR, LF, other control bytes and the terminating zero, in one value.
  const char value[] = "a\tb\r\nc\\d\x01\x1f\x7f";
  ModuleHandle module = 0;
  char fileName[260];
  EventHandle event = 0;

  EXPECT_TRUE(FileCanRead("C:\\ARVOS\\DLL\\ZLWIN.DLL"));
  EXPECT_FALSE(FileCanRead("C:/NONE.TXT"));
  EXPECT_EQ(FileCopy(kStub, kCopy, kCopyFailIfExists), kNoError);
  EXPECT_EQ(FileCopy(kStub, kCopy, kCopyFailIfExists), kErrorAccessDenied);
  EXPECT_TRUE(ProfileWriteData(UserProfile, "App", "Key", value, sizeof value));
  EXPECT_EQ(ProfileQueryInt(UserProfile, "App", "Missing", -7), -7);
  EXPECT_TRUE(ProfileWriteData(UserProfile, "App", nullptr, nullptr, 0));
  EXPECT_EQ(ModuleLoad(nullptr, 0, "ZLWIN", &module), kNoError);
  EXPECT_EQ(ModuleQueryFileName(module, sizeof fileName, fileName), kNoError);
  std::uint32_t major = 0, minor = 0;
  EXPECT_EQ(SystemQueryVersion(&major, &minor), kNoError);
  EXPECT_EQ(EventCreate(&event), kNoError);
  EXPECT_EQ(EventWait(event, 1000), 640u);  // the time scale is 0: the trace keeps the 1000 asked for
  EXPECT_EQ(EventPost(event), kNoError);
  EXPECT_EQ(EventWait(event, kWaitForever), kNoError);

  EXPECT_TRUE(TraceIs(TraceLines(), {
      {"main", "FileCanRead", R"(C:\\ARVOS\\DLL\\ZLWIN.DLL)", "=1"},
      {"main", "FileCanRead", "C:/NONE.TXT", "=0"},
      {"main", "FileCopy", kStub, kCopy, "0", "=0"},
      {"main", "FileCopy", kStub, kCopy, "0", "=5"},
      {"main", "ProfileWriteData", "App", "Key", R"(a\tb\r\nc\\d\x01\x1F\x7F\x00)", "12", "=1"},
      {"main", "ProfileQueryInt", "App", "Missing", "-7", "=-7"},
      {"main", "ProfileWriteData", "App", "-", "-", "0", "=1"},
      {"main", "ModuleLoad", "ZLWIN", "=0"},
      {"main", "ModuleQueryFileName", std::to_string(module), "260", "=0"},
      {"main", "SystemQueryVersion", "=0"},
      {"main", "EventCreate", "=0"},
      {"main", "EventWait", "1000", "=640"},
      {"main", "EventPost", std::to_string(event), "=0"},
      {"main", "EventWait", "4294967295", "=0"},
  }));
}

TEST_F(BoundaryTest, ThreadsAreNamedMainWorkerOrThread) {
  WorkerJob job;
  job.work = [](WorkerJob&) { FileCanRead(kStub); };
  RunOnWorker(job);
  std::thread([] { FileCanRead(kCopy); }).join();

  std::vector<std::string> lines = TraceLines();
  EXPECT_TRUE(TraceIs(LinesOf(lines, "main"), {
      {"main", "EventCreate", "=0"},
      {"main", "ThreadStart", "40000", "*"},
      {"main", "EventWait", "4294967295", "=0"},
  }));
  EXPECT_TRUE(TraceIs(LinesOf(lines, "worker"), {
      {"worker", "FileCanRead", kStub, "=1"},
      {"worker", "EventPost", std::to_string(job.done), "=0"},
  }));
  // A thread the host did not start.
  EXPECT_TRUE(TraceIs(LinesOf(lines, "thread"), {{"thread", "FileCanRead", kCopy, "=0"}}));
  EXPECT_EQ(lines.size(), 6u);
}

TEST_F(BoundaryTest, FaultRulesDecideWhetherFileCopyRuns) {
  struct Case {
    const char* faults;
    ReturnCode result;
    bool copied;
  };
  const Case cases[] = {
      {"FileCopy=112", 112, false},
      {"FileCopy:ZLWIN=0", 0, false},                // success answered, nothing copied
      {"FileCopy:COPY.DLL=5", 5, false},             // TEXT in the second argument
      {"FileCopy:main=32", 32, false},               // TEXT in the thread's name
      {"FileCopy:worker=112", 0, true},              // another thread's name
      {"FileCopy:OTHER.DLL=112", 0, true},           // TEXT nowhere
      {"FileDelete=5;ModuleLoad=193;File=2", 0, true},  // other operations, and no prefix match
      {"FileCopy:ZLWIN=5;FileCopy=112", 5, false},   // the first matching rule wins...
      {"FileCopy:OTHER=5;FileCopy=112", 112, false},  // ...not the first rule
      {";;FileCopy=112;", 112, false},               // empty rules are no rules
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.faults);
    fs::remove(DriveC("COPY.DLL"));
    testing::internal::CaptureStderr();
    SetSetting("ARVOS_FAULTS", c.faults);
    EXPECT_EQ(FileCopy(kStub, kCopy, kCopyFailIfExists), c.result);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(fs::exists(DriveC("COPY.DLL")), c.copied);
    std::vector<std::string> lines = TraceLines();
    ASSERT_FALSE(lines.empty());
    EXPECT_TRUE(TraceIs({lines.back()}, {{"main", "FileCopy", kStub, kCopy, "0", "=" + std::to_string(c.result)}}));
  }
}

TEST_F(BoundaryTest, FaultsOnOperationsOfOtherResultTypes) {
  SetSetting("ARVOS_FAULTS", "FileCanRead:ZLWIN=0;FileCanRead:NONE=1;ModuleLoad:ZLWIN=193;ProfileWriteString=0");
  EXPECT_FALSE(FileCanRead(kStub));
  EXPECT_TRUE(FileCanRead("C:/NONE.TXT"));
  ModuleHandle module = 7;
  EXPECT_EQ(ModuleLoad(nullptr, 0, "ZLWIN", &module), kErrorBadModule);
  EXPECT_EQ(module, 0u);
  EXPECT_FALSE(ProfileWriteString(UserProfile, "App", "Key", "value"));
  std::uint32_t size = 0;
  EXPECT_FALSE(ProfileQuerySize(UserProfile, "App", "Key", &size));  // the write did not happen

  EXPECT_TRUE(TraceIs(TraceLines(), {
      {"main", "FileCanRead", kStub, "=0"},
      {"main", "FileCanRead", "C:/NONE.TXT", "=1"},
      {"main", "ModuleLoad", "ZLWIN", "=193"},
      {"main", "ProfileWriteString", "App", "Key", "value", "=0"},
      {"main", "ProfileQuerySize", "App", "Key", "=0"},
  }));
}

// "*TIMES" limits a rule to its first matching calls; the calls after them go on to the next
// rule, then to the host.
TEST_F(BoundaryTest, FaultWithTimesAnswersOnlyItsFirstCalls) {
  SetSetting("ARVOS_FAULTS", "FileCanRead:ZLWIN=0*2;FileCanRead:NONE=1*1");
  EXPECT_FALSE(FileCanRead(kStub));
  EXPECT_TRUE(FileCanRead("C:/NONE.TXT"));
  EXPECT_FALSE(FileCanRead(kStub));
  EXPECT_TRUE(FileCanRead(kStub));
  EXPECT_FALSE(FileCanRead("C:/NONE.TXT"));

  SetSetting("ARVOS_FAULTS", "FileCanRead=1*1;FileCanRead=0");
  EXPECT_TRUE(FileCanRead("C:/NONE.TXT"));
  EXPECT_FALSE(FileCanRead(kStub));
}

TEST_F(BoundaryTest, FaultNamingTheWorkerHitsOnlyTheWorker) {
  SetSetting("ARVOS_FAULTS", "FileCopy:worker=112");
  EXPECT_EQ(FileCopy(kStub, kCopy, kCopyFailIfExists), kNoError);
  WorkerJob job;
  job.work = [](WorkerJob& j) { j.copied = FileCopy(kStub, "C:/WORKER.DLL", kCopyFailIfExists); };
  RunOnWorker(job);
  EXPECT_EQ(job.copied, 112u);
  EXPECT_TRUE(fs::exists(DriveC("COPY.DLL")));
  EXPECT_FALSE(fs::exists(DriveC("WORKER.DLL")));
  EXPECT_TRUE(TraceIs(LinesOf(TraceLines(), "worker"), {
      {"worker", "FileCopy", kStub, "C:/WORKER.DLL", "0", "=112"},
      {"worker", "EventPost", "*", "=0"},
  }));
}

TEST_F(BoundaryTest, MalformedRuleIsReportedOnceAndIgnored) {
  const char* const malformed[] = {
      "FileCopy", "FileCopy=", "=112", ":ZLWIN=112", "FileCopy=abc", "FileCopy=-1", "FileCopy=12x",
      "FileCopy=99999999999999999999999", "FileCopy=5*", "FileCopy=5*x", "FileCopy=*1", "FileCopy=5*1*1",
  };
  for (const char* rule : malformed) {
    SCOPED_TRACE(rule);
    fs::remove(DriveC("COPY.DLL"));
    testing::internal::CaptureStderr();
    // The good rule after the bad one still applies.
    SetSetting("ARVOS_FAULTS", std::string(rule) + ";FileCanRead=0");
    EXPECT_EQ(FileCopy(kStub, kCopy, kCopyFailIfExists), kNoError);
    EXPECT_FALSE(FileCanRead(kStub));
    std::string errors = testing::internal::GetCapturedStderr();
    EXPECT_TRUE(fs::exists(DriveC("COPY.DLL")));
    std::string named = "'" + std::string(rule) + "'";
    auto at = errors.find(named);
    EXPECT_NE(at, std::string::npos) << errors;
    EXPECT_EQ(errors.find(named, at + 1), std::string::npos) << "reported more than once:\n" << errors;
    EXPECT_NE(errors.find("ARVOS_FAULTS"), std::string::npos) << errors;
  }
}

TEST_F(BoundaryTest, NoTraceWithoutArvosTrace) {
  EXPECT_TRUE(FileCanRead(kStub));
  ASSERT_EQ(TraceLines().size(), 1u);

  ::unsetenv("ARVOS_TRACE");
  arvos::ResetHost();
  arvos::TheHost();  // its database files are made before the listing
  testing::internal::CaptureStderr();
  auto before = fs::recursive_directory_iterator(root_);
  std::vector<fs::path> filesBefore(fs::begin(before), fs::end(before));
  EXPECT_TRUE(FileCanRead(kStub));
  std::uint32_t major = 0, minor = 0;
  EXPECT_EQ(SystemQueryVersion(&major, &minor), kNoError);
  auto after = fs::recursive_directory_iterator(root_);
  std::vector<fs::path> filesAfter(fs::begin(after), fs::end(after));

  EXPECT_EQ(TraceLines().size(), 1u);  // the old trace file is not written to any more
  EXPECT_EQ(filesAfter.size(), filesBefore.size());
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
}

TEST_F(BoundaryTest, LinesOfTwoThreadsNeverInterleave) {
  constexpr int kCalls = 300;
  // Long lines, so that a line written in pieces would show.
  static const std::string mainPath = "C:/" + std::string(3000, 'm');
  static const std::string workerPath = "C:/" + std::string(3000, 'w');
  WorkerJob job;
  job.repeat = kCalls;
  job.work = [](WorkerJob& j) {
    for (int i = 0; i < j.repeat; ++i) FileCanRead(workerPath.c_str());
  };
  Watchdog watchdog(60);
  ASSERT_EQ(EventCreate(&job.done), kNoError);
  ASSERT_NE(ThreadStart(WorkerMain, &job, 40000), 0u);
  for (int i = 0; i < kCalls; ++i) FileCanRead(mainPath.c_str());
  ASSERT_EQ(EventWait(job.done, kWaitForever), kNoError);
  while (!job.finished) std::this_thread::yield();

  const std::string mainLine = "main\tFileCanRead\t" + mainPath + "\t=0";
  const std::string workerLine = "worker\tFileCanRead\t" + workerPath + "\t=0";
  int mainLines = 0, workerLines = 0, otherLines = 0;
  for (const std::string& line : TraceLines()) {
    if (line == mainLine) ++mainLines;
    else if (line == workerLine) ++workerLines;
    else if (line.size() < 100) ++otherLines;  // EventCreate, ThreadStart, EventPost, EventWait
    else ADD_FAILURE() << "broken line of " << line.size() << " bytes: " << line.substr(0, 80) << "...";
  }
  EXPECT_EQ(mainLines, kCalls);
  EXPECT_EQ(workerLines, kCalls);
  EXPECT_EQ(otherLines, 4);
}

}  // namespace

namespace {

// A trace that cannot be written (a full disk) is noted on stderr once, not once a call, and
// the calls themselves go on.
TEST_F(BoundaryTest, UnwritableTraceIsNotedOnce) {
  testing::internal::CaptureStderr();
  SetSetting("ARVOS_TRACE", "/dev/full");
  for (int i = 0; i < 5; ++i) EXPECT_TRUE(FileCanRead(kStub));
  std::string errors = testing::internal::GetCapturedStderr();
  const std::string note = "ARVOS_TRACE: cannot write to /dev/full";
  auto first = errors.find(note);
  ASSERT_NE(first, std::string::npos) << errors;
  EXPECT_EQ(errors.find(note, first + 1), std::string::npos) << errors;
}

}  // namespace
