// The direct baseline of an installation, as a program of its own: it makes the given file
// copies and as many shell transactions and profile writes as asked, straight through the
// host's interface, and ends the way a host program ends (without closing the database), so
// that the benchmark can time it from start to end exactly as it times the installer.
//
//   direct-install SHELL_TRANSACTIONS PROFILE_WRITES [SOURCE TARGET OPTION]...
//
// Each shell transaction creates a folder with an object id on the desktop: the object and its
// location record in one synced transaction, as the installer's creations are. Exit status 0
// when every call succeeded, 1 when one failed, 2 for bad arguments.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "boundary/host.h"

int main(int argc, char** argv) {
  if (argc < 3 || (argc - 3) % 3 != 0) {
    std::fprintf(stderr, "usage: direct-install SHELL_TRANSACTIONS PROFILE_WRITES [SOURCE TARGET OPTION]...\n");
    return 2;
  }
  int shellTransactions = std::atoi(argv[1]);
  int profileWrites = std::atoi(argv[2]);
  bool ok = true;
  for (int i = 3; i + 2 < argc; i += 3)
    ok = FileCopy(argv[i], argv[i + 1], static_cast<std::uint32_t>(std::strtoul(argv[i + 2], nullptr, 10))) == 0 && ok;
  for (int i = 0; i < shellTransactions; ++i) {
    std::string title = "Folder " + std::to_string(i);
    std::string setup = "OBJECTID=<BENCH_" + std::to_string(i) + ">";
    ok = ShellCreateObject("DSFolder", title.c_str(), setup.c_str(), "<DS_DESKTOP>", kFailIfExists) != 0 && ok;
  }
  for (int i = 0; i < profileWrites; ++i)
    ok = ProfileWriteString(UserProfile, "Bench", ("key" + std::to_string(i)).c_str(), "1") && ok;
  std::fflush(nullptr);
  std::_Exit(ok ? 0 : 1);
}
