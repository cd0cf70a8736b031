/*
 * Starts a program with fork and execve, waits for it up to a deadline and turns its end into an
 * Outcome. The constructor prepares the environment, argument arrays and streams before forking,
 * then keeps the parent's descriptors. WaitUntil, Ended and Kill all finish in Collect, which
 * reaps the child once and fills the outcome; collected_ then makes Running false, so later calls
 * return the stored result. Output normally goes to memory files that can be read at any moment,
 * while a child on a terminal is read through the terminal's other side.
 */
#include "tests/support/child_process.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>
#include <utmp.h>

#include <cerrno>
#include <cstdlib>
#include <algorithm>
#include <sstream>
#include <string_view>
#include <thread>

extern char** environ;

namespace testing_support {
namespace {

// A file in memory for one stream of the child; -1 when none can be made.
int MemoryFile(const char* name) { return ::memfd_create(name, MFD_CLOEXEC); }

// Reads with pread at its own offset because the child writes through the same open file
// description: a plain read or a seek would move the position of the child's next write. A
// descriptor of -1 gives an empty text, as for a child on a terminal.
std::string ReadAll(int fd) {
  std::string text;
  if (fd < 0) return text;
  char buffer[1 << 14];
  for (off_t at = 0;;) {
    ssize_t got = ::pread(fd, buffer, sizeof buffer, at);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) return text;
    text.append(buffer, static_cast<std::size_t>(got));
    at += got;
  }
}

// A descriptor that becomes readable when the child ends, or -1 on a kernel without them.
int OpenPidFd(pid_t pid) {
#ifdef SYS_pidfd_open
  return static_cast<int>(::syscall(SYS_pidfd_open, pid, 0));
#else
  (void)pid;
  return -1;
#endif
}

// In the child, after the fork: `in` (closed here when it is not a standard stream), `out` and
// `err` become its standard streams; only calls that are safe after a fork of a threaded process.
void TakeStreams(int in, int out, int err) {
  if (in < 0 || ::dup2(in, STDIN_FILENO) < 0 || ::dup2(out, STDOUT_FILENO) < 0 || ::dup2(err, STDERR_FILENO) < 0)
    ::_exit(126);
  // dup2 leaves the original descriptor open, so it is closed here unless it already is one of the
  // three standard streams.
  if (in > STDERR_FILENO) ::close(in);
}

}  // namespace

bool Outcome::Killed() const { return status == 128 + SIGKILL; }

std::vector<std::string> ChildEnvironment(const Settings& settings, HostSettings hostSettings) {
  std::vector<std::string> env;
  for (char** e = environ; *e; ++e) {
    std::string_view entry = *e;
    std::string name(entry.substr(0, entry.find('=')));
    // Every name in the settings is dropped here, so a changed variable appears only once in the
    // result and one with an empty value stays removed.
    if (settings.count(name)) continue;
    if (hostSettings == HostSettings::kFresh && name.starts_with("ARVOS_")) continue;
    env.emplace_back(entry);
  }
  for (const auto& [name, value] : settings)
    if (!value.empty()) env.push_back(name + "=" + value);
  return env;
}

ChildProcess::ChildProcess(const std::vector<std::string>& argv, const Settings& settings,
                           HostSettings hostSettings, ChildInput input, TerminalSize terminal) {
  if (argv.empty()) {
    outcome_.problem = "no program";
    return;
  }
  // Built before the fork: the child of a threaded process may only call what is safe after it.
  const std::vector<std::string> env = ChildEnvironment(settings, hostSettings);
  // These arrays only point into argv and env, so both must stay alive and unchanged until the
  // child has called execve.
  std::vector<char*> args, envp;
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  for (const std::string& e : env) envp.push_back(const_cast<char*>(e.c_str()));
  args.push_back(nullptr);
  envp.push_back(nullptr);
  // Three kinds of result: a descriptor for the child, -1 when it is to read /dev/null, and
  // kNoStreams (-2) on failure.
  const int childSide = input == ChildInput::kPty ? OpenTerminal(terminal) : OpenStreams(input);
  if (childSide == kNoStreams) {
    const char* missing =
        input == ChildInput::kPty ? "no terminal" : "no memory for the output, or no pipe for the input,";
    outcome_.problem = std::string(missing) + " of " + argv[0];
    return;
  }
  started_ = Clock::now();
  pid_ = ::fork();
  if (pid_ == 0) {
    if (input == ChildInput::kPty) {
      // A test process that dies takes the program on its terminal along.
      ::prctl(PR_SET_PDEATHSIG, SIGKILL);
      if (::login_tty(childSide) != 0) ::_exit(126);
    } else {
      TakeStreams(childSide >= 0 ? childSide : ::open("/dev/null", O_RDONLY), out_, err_);
    }
    ::execve(args[0], args.data(), envp.data());
    ::_exit(127);
  }
  // The parent must not keep the child's side: an open copy would hide from the pipe or the
  // terminal that the child has gone.
  if (childSide >= 0) ::close(childSide);
  if (pid_ < 0) {
    outcome_.problem = "cannot start " + argv[0];
    return;
  }
  pidfd_ = OpenPidFd(pid_);
}

int ChildProcess::OpenTerminal(TerminalSize size) {
  winsize window{};
  window.ws_row = static_cast<unsigned short>(size.rows);
  window.ws_col = static_cast<unsigned short>(size.cols);
  int side = -1;
  if (::openpty(&terminal_, &side, nullptr, nullptr, &window) != 0) return kNoStreams;
  // Neither side goes to a program another thread starts meanwhile; the child's side becomes its
  // standard streams, which are not closed on exec.
  ::fcntl(terminal_, F_SETFD, FD_CLOEXEC);
  ::fcntl(side, F_SETFD, FD_CLOEXEC);
  return side;
}

int ChildProcess::OpenStreams(ChildInput input) {
  out_ = MemoryFile("child-stdout");
  err_ = MemoryFile("child-stderr");
  if (out_ < 0 || err_ < 0) return kNoStreams;
  if (input != ChildInput::kPipe) return -1;
  int pipeFds[2] = {-1, -1};
  // Without close-on-exec the child would inherit the writing end too, and would never see the end
  // of its input after CloseInput.
  if (::pipe2(pipeFds, O_CLOEXEC) != 0) return kNoStreams;
  in_ = pipeFds[1];
  return pipeFds[0];
}

bool ChildProcess::Write(const std::string& text) {
  // A pipe may take only part of the text, so the loop continues from what was accepted.
  for (std::size_t done = 0; done < text.size();) {
    if (in_ < 0) return false;
    ssize_t n = ::write(in_, text.data() + done, text.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += static_cast<std::size_t>(n);
  }
  return true;
}

void ChildProcess::CloseInput() {
  if (in_ >= 0) ::close(in_);
  in_ = -1;
}

std::string ProgramOnPath(const std::string& name) {
  const char* path = std::getenv("PATH");
  std::string folders = path ? path : "/usr/bin:/bin";
  // For "/usr/bin:/bin" start goes 0, 9, 14 and the loop ends, as 14 is past the size of 13. Empty
  // entries are skipped.
  for (std::size_t start = 0; start <= folders.size();) {
    std::size_t end = folders.find(':', start);
    if (end == std::string::npos) end = folders.size();
    std::string candidate = folders.substr(start, end - start) + "/" + name;
    if (end > start && ::access(candidate.c_str(), X_OK) == 0) return candidate;
    start = end + 1;
  }
  return {};
}

ChildProcess::~ChildProcess() {
  CloseInput();
  // Kill comes before the descriptors are closed, because Collect still reads out_ and err_.
  if (Running()) Kill();
  for (int fd : {pidfd_, out_, err_, terminal_})
    if (fd >= 0) ::close(fd);
}

bool ChildProcess::Ended() {
  if (!Running()) return collected_;
  if (!AwaitEnd(Clock::now())) return false;
  Collect();
  return true;
}

bool ChildProcess::AwaitEnd(Clock::time_point deadline) {
  for (;;) {
    siginfo_t info{};
    // WNOWAIT leaves the ended child unreaped, so that Collect can still take its status and
    // resource usage. With WNOHANG the call also succeeds while the child runs; si_pid then stays
    // 0, hence the comparison.
    if (::waitid(P_PID, static_cast<id_t>(pid_), &info, WEXITED | WNOHANG | WNOWAIT) == 0 && info.si_pid == pid_)
      return true;
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    // The check above has already run once, so a deadline of now, as Ended passes, makes a single
    // look without waiting.
    if (left <= 0) return false;
    if (pidfd_ >= 0) {
      // The descriptor turns readable at the child's end: no guessing how often to look.
      pollfd wait{pidfd_, POLLIN, 0};
      ::poll(&wait, 1, static_cast<int>(std::min<long long>(left, 1000)));
    } else {
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
  }
}

void ChildProcess::Collect() {
  int status = 0;
  rusage usage{};
  pid_t done;
  while ((done = ::wait4(pid_, &status, 0, &usage)) < 0 && errno == EINTR) {
  }
  // Set even when the wait failed, so that no later call signals or waits for this pid again.
  collected_ = true;
  outcome_.out = ReadAll(out_);
  outcome_.err = ReadAll(err_);
  outcome_.transcript = SplitLines(outcome_.err);
  if (done != pid_) {
    outcome_.problem = "lost track of the child";
    return;
  }
  outcome_.seconds = std::chrono::duration<double>(Clock::now() - started_).count();
  outcome_.maxResidentKiB = usage.ru_maxrss;
  outcome_.waitStatus = status;
  // A child ended by SIGKILL, signal 9, gets 128 + 9 = 137, the value Killed compares with.
  outcome_.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

const Outcome& ChildProcess::WaitUntil(Clock::time_point deadline) {
  if (!Running()) return outcome_;
  if (AwaitEnd(deadline)) {
    Collect();
    return outcome_;
  }
  outcome_.timedOut = true;
  ::kill(pid_, SIGKILL);
  Collect();
  return outcome_;
}

const Outcome& ChildProcess::Kill() {
  if (Running()) {
    ::kill(pid_, SIGKILL);
    Collect();
  }
  return outcome_;
}

std::string ChildProcess::Out() const { return ReadAll(out_); }
std::string ChildProcess::Err() const { return ReadAll(err_); }

Outcome RunProgram(const std::vector<std::string>& argv, const Settings& settings, std::chrono::milliseconds limit,
                   HostSettings hostSettings) {
  ChildProcess child(argv, settings, hostSettings);
  // With no child running, Kill sends no signal and just returns the outcome holding the problem.
  if (!child.Started()) return child.Kill();
  return child.WaitFor(limit);
}

std::string Describe(const std::vector<std::string>& argv, const Outcome& outcome) {
  std::ostringstream text;
  for (const std::string& word : argv) text << (&word == &argv.front() ? "" : " ") << word;
  if (!outcome.problem.empty())
    text << ": " << outcome.problem;
  else if (outcome.timedOut)
    text << ": did not end within its time and was killed";
  else
    text << ": status " << outcome.status;
  if (!outcome.err.empty()) text << "\nstderr:\n" << outcome.err;
  return text.str();
}

std::vector<std::string> SplitLines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  // getline adds no empty line after a final line end: "a\n\nb\n" gives "a", "" and "b".
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

}  // namespace testing_support
