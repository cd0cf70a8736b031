// Processes a module's code left behind, as the hostile forking module reports them, and what
// they hold.
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace testing_support {

// A child the forking module left: the program that loaded the module, and the child's number.
struct LeftChild {
  std::string loader;
  pid_t pid = 0;
};

// The lines of HOSTILE_PID_FILE, in the order the loads wrote them.
inline std::vector<LeftChild> LeftChildren(const std::string& file) {
  std::vector<LeftChild> children;
  std::ifstream in(file);
  LeftChild child;
  while (in >> child.loader >> child.pid) children.push_back(child);
  return children;
}

// True once the process has ended (or is not there), within `seconds`: on its process
// descriptor, which turns readable at its end.
inline bool AwaitGone(pid_t pid, int seconds) {
  const int fd = static_cast<int>(::syscall(SYS_pidfd_open, pid, 0));
  if (fd < 0) return errno == ESRCH;
  pollfd end{fd, POLLIN, 0};
  const int ready = ::poll(&end, 1, seconds * 1000);
  ::close(fd);
  return ready == 1;
}

// The targets of the process's descriptors ("/path", "socket:[123]", ...).
inline std::vector<std::string> DescriptorTargets(pid_t pid) {
  std::vector<std::string> targets;
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator("/proc/" + std::to_string(pid) + "/fd", ec)) {
    std::error_code ignored;
    const auto target = std::filesystem::read_symlink(entry.path(), ignored);
    if (!ignored) targets.push_back(target.string());
  }
  return targets;
}

// The running processes whose program is the file `program`.
inline std::vector<pid_t> ProcessesOf(const std::string& program) {
  std::vector<pid_t> found;
  std::error_code ec;
  const auto wanted = std::filesystem::weakly_canonical(program, ec);
  for (const auto& entry : std::filesystem::directory_iterator("/proc", ec)) {
    const std::string name = entry.path().filename().string();
    if (name.find_first_not_of("0123456789") != std::string::npos) continue;
    std::error_code ignored;
    if (std::filesystem::read_symlink(entry.path() / "exe", ignored) == wanted)
      found.push_back(static_cast<pid_t>(std::stoi(name)));
  }
  return found;
}

}  // namespace testing_support
