// Several programs on one host root at once, as a person and their scripts use it: unattended
// reinstallations, two loops making objects from a template, one deleting what they made, one
// writing profile keys, and the desktop open in a terminal, all for a while. Afterwards the
// database is sound, every object made and not deleted is there exactly once, and every key
// written holds its value: nothing is lost, nothing doubled.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "arvos/host.h"
#include "tests/e2e/host_state.h"
#include "tests/support/child_process.h"
#include "tests/support/pty_screen.h"
#include "tests/support/setup_program.h"
#include "tests/support/sqlite_file.h"

namespace {

using namespace testing_support;
using Clock = std::chrono::steady_clock;

constexpr auto kBusyFor = std::chrono::seconds(12);
constexpr const char* kTemplateId = "<SHARED_ROOT_TEMPLATE>";

// What the loops did, as their programs answered.
struct Record {
  std::mutex mutex;
  std::vector<std::string> made;         // handles printed by `shell create`
  std::set<std::string> deleted;         // handles `shell delete` removed
  std::map<std::string, std::string> keys;  // profile keys `profile set` wrote
  std::vector<std::string> failures;     // a program that failed, with what it said

  void Failed(const std::vector<std::string>& argv, const Outcome& end) {
    std::lock_guard lock(mutex);
    failures.push_back(Describe(argv, end));
  }
};

// Runs `step` with a count until the time is up.
void Repeat(Clock::time_point until, const std::function<void(int)>& step) {
  for (int n = 0; Clock::now() < until; ++n) step(n);
}

// `arvos WORDS...` as the loops run it; its outcome, a run that failed recorded.
Outcome RunLogged(Record& record, const std::vector<std::string>& words) {
  std::vector<std::string> argv{ARVOS_COMMAND};
  argv.insert(argv.end(), words.begin(), words.end());
  Outcome end = RunProgram(argv, {}, std::chrono::seconds(60));
  if (end.status != 0) record.Failed(argv, end);
  return end;
}

class E2eSharedRoot : public SetupProgram {
 protected:
  // A template of the shell's own folder class, which no reinstallation of the product touches,
  // made through the host and let go again, so that this process holds no connection meanwhile.
  void MakeTemplate() {
    const arvos::ObjectHandle made = arvos::TheHost().Desktop().CreateObject(
        "DSFolder", "Stack", std::string("TEMPLATE=YES;OBJECTID=") + kTemplateId, "<DS_DESKTOP>",
        arvos::CreateMode::kFailIfExists);
    ASSERT_NE(made, 0u);
    arvos::ResetHost();
  }
};

TEST_F(E2eSharedRoot, ProgramsWritingAtOnceLoseNothing) {
  Watchdog watchdog(100);
  RunSetup({"/USELIBPATH"});
  MakeTemplate();
  Record record;
  std::atomic<int> reinstalls{0};
  const Clock::time_point until = Clock::now() + kBusyFor;
  std::vector<std::thread> loops;
  loops.emplace_back([&] {
    Repeat(until, [&](int) {
      Outcome end = RunProgram({OVANI_SETUP, "/USELIBPATH"}, {}, std::chrono::seconds(60));
      if (end.status != 0 || end.err.find("Successfully installed.") == std::string::npos)
        record.Failed({OVANI_SETUP, "/USELIBPATH"}, end);
      ++reinstalls;
    });
  });
  for (int maker = 0; maker < 2; ++maker) {
    loops.emplace_back([&] {
      Repeat(until, [&](int) {
        Outcome end = RunLogged(record, {"shell", "create", "--from", kTemplateId});
        if (end.status != 0) return;
        std::lock_guard lock(record.mutex);
        record.made.push_back(SplitLines(end.out).at(0));
      });
    });
  }
  loops.emplace_back([&] {
    Repeat(until, [&](int) {
      std::string handle;
      {
        std::lock_guard lock(record.mutex);
        // Every other object made: some are left to be found at the end.
        for (std::size_t n = 0; n < record.made.size(); n += 2)
          if (!record.deleted.count(record.made[n])) {
            handle = record.made[n];
            break;
          }
      }
      if (handle.empty()) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        return;
      }
      if (RunLogged(record, {"shell", "delete", handle}).status != 0) return;
      std::lock_guard lock(record.mutex);
      record.deleted.insert(handle);
    });
  });
  loops.emplace_back([&] {
    Repeat(until, [&](int n) {
      const std::string key = "Key" + std::to_string(n), value = "Value " + std::to_string(n);
      if (RunLogged(record, {"profile", "set", "SharedRoot", key, value}).status != 0) return;
      std::lock_guard lock(record.mutex);
      record.keys[key] = value;
    });
  });
  // The desktop comes in halfway: before, the programs also meet with no connection of a long
  // runner open, and each of them may be the last to let go of the database.
  std::this_thread::sleep_for(kBusyFor / 2);
  PtyScreen desktop(40, 120);
  ASSERT_TRUE(desktop.Start(ARVOS_COMMAND, {"desktop"}, {"ARVOS_DISPLAY=tty"}));
  // Its screen is read all along, so that it never waits to write it.
  EXPECT_TRUE(desktop.WaitFor("Ovani Folder")) << desktop.Dump();
  desktop.WaitUntil([] { return false; }, std::chrono::duration_cast<std::chrono::milliseconds>(until - Clock::now()));
  for (std::thread& loop : loops) loop.join();

  desktop.Type("q");
  EXPECT_TRUE(desktop.WaitForExit()) << desktop.Dump();
  EXPECT_TRUE(WIFEXITED(desktop.ExitStatus()) && WEXITSTATUS(desktop.ExitStatus()) == 0) << desktop.Dump();

  EXPECT_TRUE(record.failures.empty()) << record.failures.size() << " runs failed, the first:\n"
                                       << (record.failures.empty() ? "" : record.failures.front());
  EXPECT_GT(reinstalls.load(), 1);
  EXPECT_FALSE(record.made.empty());
  EXPECT_FALSE(record.keys.empty());
  ASSERT_EQ(IntegrityOf(host_ + "/profile.db"), "ok");

  std::map<std::string, int> listed;
  for (JsonRecord& o : ParseRecords(Arvos({"shell", "objects", "--json"})))
    if (o["title"] == "Stack" && o["objectId"] != kTemplateId) ++listed[o["handle"]];
  for (const std::string& handle : record.made) {
    const int times = listed.count(handle) ? listed[handle] : 0;
    EXPECT_EQ(times, record.deleted.count(handle) ? 0 : 1) << "object " << handle;
  }
  EXPECT_EQ(listed.size(), record.made.size() - record.deleted.size());
  const nlohmann::json profile = nlohmann::json::parse(Arvos({"profile", "dump", "--json"}), nullptr, false);
  ASSERT_TRUE(profile.contains("SharedRoot")) << profile.dump();
  for (const auto& [key, value] : record.keys) EXPECT_EQ(profile["SharedRoot"].value(key, "(none)"), value) << key;
}

}  // namespace
