// A program run as a child process that the test does not wait for at once: it can be killed
// at a chosen moment, or run beside another. It inherits the test's environment (so the
// fixture's host root and settings) with some settings changed, reads nothing and writes its
// output to files. A child still running when the object goes is killed, so none outlives
// its test.
#pragma once

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <map>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

extern char** environ;

namespace testing_support {

class ChildProcess {
 public:
  using Clock = std::chrono::steady_clock;

  // How a child ended.
  struct End {
    bool timedOut = false;  // it did not end by the deadline and was killed
    bool killed = false;    // ended by SIGKILL (ours or the deadline's)
    int status = -1;      // the exit status when it exited by itself
  };

  // Starts `argv` with the environment changed by `settings` (an empty value removes one);
  // stdout and stderr go to the files named.
  ChildProcess(const std::vector<std::string>& argv, const std::map<std::string, std::string>& settings,
               const std::string& outPath, const std::string& errPath) {
    std::vector<std::string> envText;
    for (char** e = environ; *e; ++e) {
      std::string_view entry = *e;
      if (!settings.count(std::string(entry.substr(0, entry.find('='))))) envText.emplace_back(entry);
    }
    for (const auto& [name, value] : settings)
      if (!value.empty()) envText.push_back(name + "=" + value);
    // Built before the fork: the child of a threaded process may only call what is safe after it.
    std::vector<char*> args, envp;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    for (const std::string& e : envText) envp.push_back(const_cast<char*>(e.c_str()));
    args.push_back(nullptr);
    envp.push_back(nullptr);
    started_ = Clock::now();
    pid_ = ::fork();
    if (pid_ == 0) {
      int out = ::open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
      int err = ::open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
      int in = ::open("/dev/null", O_RDONLY);
      if (out < 0 || err < 0 || in < 0 || ::dup2(out, 1) < 0 || ::dup2(err, 2) < 0 || ::dup2(in, 0) < 0) ::_exit(126);
      ::execve(args[0], args.data(), envp.data());
      ::_exit(127);
    }
  }

  ~ChildProcess() {
    if (Running()) Kill();
  }
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;

  bool Started() const { return pid_ > 0; }
  Clock::time_point StartedAt() const { return started_; }

  // Kills the child (if it is still there) and collects it.
  End Kill() {
    if (Running()) ::kill(pid_, SIGKILL);
    return WaitUntil(Clock::now() + std::chrono::seconds(10));
  }

  // Waits for the child to end by itself until `deadline`, then kills it.
  End WaitUntil(Clock::time_point deadline) {
    if (!Running()) return end_;
    int status = 0;
    pid_t done = 0;
    while ((done = ::waitpid(pid_, &status, WNOHANG)) == 0 && Clock::now() < deadline)
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    if (done == 0) {
      end_.timedOut = true;
      ::kill(pid_, SIGKILL);
      done = ::waitpid(pid_, &status, 0);
    }
    collected_ = true;
    if (done == pid_ && WIFEXITED(status)) end_.status = WEXITSTATUS(status);
    end_.killed = done == pid_ && WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
    return end_;
  }

 private:
  bool Running() const { return pid_ > 0 && !collected_; }

  pid_t pid_ = -1;
  bool collected_ = false;
  Clock::time_point started_;
  End end_;
};

}  // namespace testing_support
