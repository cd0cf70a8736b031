// Another program holding the write lock of a database: the `sqlite3` shell in a process of its
// own, inside `BEGIN EXCLUSIVE` until the test lets go. The shell, a child of the kit's launcher,
// reads its statements from a pipe, as a person's session would from the keyboard.
#pragma once

#include <sqlite3.h>

#include <chrono>
#include <memory>
#include <string>
#include <thread>

#include "tests/support/child_process.h"

namespace testing_support {

class LockHolder {
 public:
  explicit LockHolder(const std::string& database) : database_(database) {
    shell_ = std::make_unique<ChildProcess>(std::vector<std::string>{ProgramOnPath("sqlite3"), "-batch", database},
                                            Settings{}, HostSettings::kInherit, ChildInput::kPipe);
    if (!shell_->Started()) return;
    // The shell waits out the look below, which holds the lock for a moment itself; without a
    // timeout its BEGIN would fail at once when the two meet.
    shell_->Write(".timeout 10000\nBEGIN EXCLUSIVE;\nSELECT 1;\n");
    // Held once a writer of our own is turned away at once.
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!(held_ = Locked()) && std::chrono::steady_clock::now() < deadline)
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }

  ~LockHolder() { Release(); }
  LockHolder(const LockHolder&) = delete;
  LockHolder& operator=(const LockHolder&) = delete;

  bool Held() const { return held_; }

  // Ends the transaction without a change and the shell with it.
  void Release() {
    if (shell_ && shell_->Running()) {
      shell_->Write("ROLLBACK;\n.quit\n");
      shell_->CloseInput();
      shell_->WaitFor(std::chrono::seconds(20));
    }
    held_ = false;
  }

 private:
  bool Locked() const {
    sqlite3* db = nullptr;
    bool busy = false;
    if (sqlite3_open_v2(database_.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK)
      busy = (sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) & 0xff) == SQLITE_BUSY;
    sqlite3_close(db);  // an open transaction is rolled back
    return busy;
  }

  std::string database_;
  std::unique_ptr<ChildProcess> shell_;
  bool held_ = false;
};

}  // namespace testing_support
