// Another program holding the write lock of a database: the `sqlite3` shell in a process of its
// own, inside `BEGIN EXCLUSIVE` until the test lets go. The shell reads its statements from a
// pipe, as a person's session would from the keyboard.
#pragma once

#include <fcntl.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>

namespace testing_support {

class LockHolder {
 public:
  explicit LockHolder(const std::string& database) : database_(database) {
    int fds[2];
    if (::pipe(fds) != 0) return;
    pid_ = ::fork();
    if (pid_ == 0) {
      int out = ::open("/dev/null", O_WRONLY);
      if (::dup2(fds[0], STDIN_FILENO) < 0 || out < 0 || ::dup2(out, STDOUT_FILENO) < 0) ::_exit(126);
      ::close(fds[1]);
      ::execlp("sqlite3", "sqlite3", "-batch", database.c_str(), static_cast<char*>(nullptr));
      ::_exit(127);
    }
    ::close(fds[0]);
    input_ = fds[1];
    if (pid_ < 0) return;
    // The shell waits out the look below, which holds the lock for a moment itself; without a
    // timeout its BEGIN would fail at once when the two meet.
    Send(".timeout 10000\nBEGIN EXCLUSIVE;\nSELECT 1;\n");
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
    if (input_ >= 0) {
      Send("ROLLBACK;\n.quit\n");
      ::close(input_);
      input_ = -1;
    }
    if (pid_ > 0) {
      int status = 0;
      ::waitpid(pid_, &status, 0);
      pid_ = -1;
    }
    held_ = false;
  }

 private:
  void Send(const std::string& text) {
    [[maybe_unused]] auto n = ::write(input_, text.data(), text.size());
  }

  bool Locked() const {
    sqlite3* db = nullptr;
    bool busy = false;
    if (sqlite3_open_v2(database_.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK)
      busy = (sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) & 0xff) == SQLITE_BUSY;
    sqlite3_close(db);  // an open transaction is rolled back
    return busy;
  }

  std::string database_;
  pid_t pid_ = -1;
  int input_ = -1;
  bool held_ = false;
};

}  // namespace testing_support
