// Whose host root is used: a root that another user could change is refused by the installer
// and the `arvos` command before anything of it is read or written, and a new root is made for
// this user alone.
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "arvos/host.h"
#include "arvos/root.h"
#include "arvos/settings.h"
#include "tests/support/setup_program.h"

namespace {

using namespace testing_support;

// A user id that is not ours; changing an owner to it needs the superuser.
constexpr uid_t kStranger = 4242;

unsigned ModeOf(const std::string& path) {
  struct stat st {};
  return ::lstat(path.c_str(), &st) == 0 ? st.st_mode & 07777 : 0xFFFFu;
}

// Makes an empty file with `mode`, whatever the umask.
bool Made(const std::string& path, mode_t mode) {
  std::FILE* file = std::fopen(path.c_str(), "w");
  return file && std::fclose(file) == 0 && ::chmod(path.c_str(), mode) == 0;
}

bool GiveAway(const std::string& path) { return ::lchown(path.c_str(), kStranger, static_cast<gid_t>(-1)) == 0; }

// The paths below `folder`, relative to it, sorted.
std::vector<std::string> Listing(const std::string& folder) {
  std::vector<std::string> paths;
  for (const auto& entry : fs::recursive_directory_iterator(folder))
    paths.push_back(entry.path().lexically_relative(folder).string());
  std::sort(paths.begin(), paths.end());
  return paths;
}

// A user of this machine with a home of its own, made for one test and removed with its home
// when the test ends, also when it fails. Only the superuser can make one.
class MachineUser {
 public:
  explicit MachineUser(std::string name) : name_(std::move(name)) {
    const std::string add = ProgramOnPath("useradd");
    Outcome made = add.empty() ? Outcome{} : RunProgram({add, "--create-home", "--shell", "/usr/sbin/nologin", name_});
    made_ = made.status == 0;
    problem_ = add.empty() ? "there is no useradd" : made.err;
    std::vector<char> buffer(16384);
    struct passwd entry {};
    struct passwd* found = nullptr;
    if (made_ && ::getpwnam_r(name_.c_str(), &entry, buffer.data(), buffer.size(), &found) == 0 && found)
      home_ = found->pw_dir;
  }
  ~MachineUser() {
    if (made_) RunProgram({ProgramOnPath("userdel"), "--remove", name_});
  }
  MachineUser(const MachineUser&) = delete;
  MachineUser& operator=(const MachineUser&) = delete;

  bool Made() const { return made_ && fs::is_directory(home_); }
  const std::string& Name() const { return name_; }
  const std::string& Home() const { return home_; }
  const std::string& Problem() const { return problem_; }

 private:
  std::string name_, home_, problem_;
  bool made_ = false;
};

class E2eHostRoot : public SetupProgram {};

TEST_F(E2eHostRoot, ARootAnotherUserCouldChangeIsRefused) {
  struct Case {
    const char* name;
    // Spoils the prepared root; false when this user may not (changing an owner needs root).
    std::function<bool(const std::string& root)> spoil;
    std::string path;    // the path the message names, inside the root ("" for the root)
    const char* reason;  // a part of the message
  };
  const Case cases[] = {
      {"a root every user may write", [](const std::string& r) { return ::chmod(r.c_str(), 0777) == 0; }, "",
       "can be changed by every user"},
      {"a root its group may write", [](const std::string& r) { return ::chmod(r.c_str(), 0770) == 0; }, "",
       "can be changed by its group"},
      {"arvos.conf every user may write",
       [](const std::string& r) { return ::chmod((r + "/arvos.conf").c_str(), 0666) == 0; }, "/arvos.conf",
       "can be changed by every user"},
      {"profile.db its group may write",
       [](const std::string& r) { return ::chmod((r + "/profile.db").c_str(), 0620) == 0; }, "/profile.db",
       "can be changed by its group"},
      {"a root of another user", [](const std::string& r) { return GiveAway(r); }, "", "belongs to uid 4242"},
      {"arvos.conf of another user", [](const std::string& r) { return GiveAway(r + "/arvos.conf"); },
       "/arvos.conf", "belongs to uid 4242"},
      {"profile.db of another user", [](const std::string& r) { return GiveAway(r + "/profile.db"); }, "/profile.db",
       "belongs to uid 4242"},
      {"profile.db a link to a file of another user",
       [](const std::string& r) {
         fs::rename(r + "/profile.db", r + "/elsewhere.db");
         fs::create_symlink(r + "/elsewhere.db", r + "/profile.db");
         return GiveAway(r + "/elsewhere.db");
       },
       "/profile.db", "belongs to uid 4242"},
      // What SQLite keeps beside the database: a journal another user could write or plant
      // would be read as the profile's latest state.
      {"the journal every user may write",
       [](const std::string& r) { return Made(r + "/profile.db-wal", 0666); }, "/profile.db-wal",
       "can be changed by every user"},
      {"the shared memory of another user",
       [](const std::string& r) { return Made(r + "/profile.db-shm", 0600) && GiveAway(r + "/profile.db-shm"); },
       "/profile.db-shm", "belongs to uid 4242"},
      {"the installation lock of another user",
       [](const std::string& r) { return Made(r + "/install.lock", 0600) && GiveAway(r + "/install.lock"); },
       "/install.lock", "belongs to uid 4242"},
      {"drive C its group may write", [](const std::string& r) { return ::chmod((r + "/drive_c").c_str(), 0770) == 0; },
       "/drive_c", "can be changed by its group"},
      {"the system's module folder of another user",
       [](const std::string& r) { return GiveAway(r + "/drive_c/ARVOS/DLL"); }, "/drive_c/ARVOS/DLL",
       "belongs to uid 4242"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FreshHost();
    Arvos({"init"});
    if (!c.spoil(host_)) {
      std::printf("skipped '%s': this user cannot change an owner\n", c.name);
      continue;
    }
    const std::string database = ReadFile(host_ + "/profile.db");
    const std::string message = "arvos: " + std::string(c.path.empty() ? "the host root " : "") + host_ + c.path;

    for (const std::vector<std::string>& words :
         {std::vector<std::string>{"profile", "list"}, {"init"}, {"shell", "objects", "--json"}}) {
      Outcome command = Run(ARVOS_COMMAND, words);
      EXPECT_EQ(command.status, 1) << words[0];
      EXPECT_EQ(command.out, "");
      EXPECT_NE(command.err.find(message), std::string::npos) << command.err;
      EXPECT_NE(command.err.find(c.reason), std::string::npos) << command.err;
    }
    Outcome setup = Run(Program(), {"/USELIBPATH"});
    EXPECT_EQ(setup.status, 1);
    EXPECT_NE(setup.err.find(message), std::string::npos) << setup.err;
    // Nothing was shown, copied, locked or written.
    EXPECT_EQ(setup.err.find("dialog"), std::string::npos) << setup.err;
    EXPECT_FALSE(Exists("ARVOS/DLL/OVANI.DLL"));
    if (c.path != "/install.lock") {
      EXPECT_FALSE(fs::exists(host_ + "/install.lock"));
    }
    EXPECT_EQ(ReadFile(host_ + "/profile.db"), database);
  }
}

// The superuser run through sudo keeps the user's HOME (and, with sudo -E, XDG_DATA_HOME): a
// default root made there would leave folders of the superuser's in the user's home, in which
// the user could then make nothing. No program makes anything there, and the refusal says what
// to do; the superuser's own home still gives the default root.
TEST_F(E2eHostRoot, NoDefaultRootIsMadeInAnotherUsersHome) {
  if (::geteuid() != 0) GTEST_SKIP() << "making a user needs the superuser";
  MachineUser user("arvoshome" + std::to_string(::getpid()));
  ASSERT_TRUE(user.Made()) << user.Problem();
  const std::string home = user.Home();
  const std::vector<std::string> before = Listing(home);
  struct Case {
    const char* name;
    Settings settings;
  };
  const Case cases[] = {
      {"HOME the user's", {{"HOME", home}, {"XDG_DATA_HOME", ""}}},
      {"XDG_DATA_HOME in the user's home", {{"HOME", root_}, {"XDG_DATA_HOME", home + "/.local/share"}}},
  };
  for (Case c : cases) {
    SCOPED_TRACE(c.name);
    c.settings["ARVOS_ROOT"] = "";
    for (const std::vector<std::string>& words : {std::vector<std::string>{"init"}, {"profile", "list"}}) {
      Outcome command = Run(ARVOS_COMMAND, words, c.settings);
      EXPECT_EQ(command.status, 1) << words[0];
      EXPECT_EQ(command.out, "");
      for (const std::string& part : {home, user.Name(), std::string("ARVOS_ROOT="), std::string("sudo -H")})
        EXPECT_NE(command.err.find(part), std::string::npos) << part << " in " << command.err;
    }
    Outcome setup = Run(Program(), {"/USELIBPATH"}, c.settings);
    EXPECT_EQ(setup.status, 1);
    EXPECT_NE(setup.err.find("sudo -H"), std::string::npos) << setup.err;
    EXPECT_EQ(setup.err.find("dialog"), std::string::npos) << setup.err;
    EXPECT_EQ(Listing(home), before);
  }

  Outcome own = Run(ARVOS_COMMAND, {"init"}, {{"ARVOS_ROOT", ""}, {"XDG_DATA_HOME", ""}, {"HOME", root_}});
  EXPECT_EQ(own.status, 0) << own.err;
  EXPECT_TRUE(fs::is_regular_file(root_ + "/.local/share/arvos/profile.db"));
}

// A new root and everything in it is this user's alone, whatever the umask lets through.
TEST_F(E2eHostRoot, ANewRootIsPrivate) {
  const std::string root = root_ + "/made/here";
  mode_t umask = ::umask(0);
  Outcome init = Run(ARVOS_COMMAND, {"init"}, {{"ARVOS_ROOT", root}});
  Outcome setup = Run(Program(), {"/USELIBPATH"}, {{"ARVOS_ROOT", root}});
  // The database's journal files, while a program has it open.
  SetSetting("ARVOS_ROOT", root);
  ASSERT_TRUE(arvos::TheHost().UserProfile().Write("App", "Key", "v"));
  ::umask(umask);
  ASSERT_EQ(init.status, 0) << init.err;
  ASSERT_EQ(setup.status, 0) << setup.err;
  for (const char* folder : {"/made", "/made/here", "/made/here/drive_c", "/made/here/drive_c/ARVOS",
                             "/made/here/drive_c/ARVOS/DLL", "/made/here/drive_c/ARVOS/HELP"})
    EXPECT_EQ(ModeOf(root_ + folder), 0700u) << folder;
  for (const char* file : {"/arvos.conf", "/profile.db", "/profile.db-wal", "/profile.db-shm", "/install.lock",
                           "/drive_c/ARVOS/DLL/ZLWIN.DLL"})
    EXPECT_EQ(ModeOf(root + file), 0600u) << file;
}

// Without HOME the home is the password database's, never the current folder; without any
// home there is no root, and the refusal says what to set.
TEST_F(E2eHostRoot, TheHomeComesFromThePasswordDatabase) {
  struct Case {
    const char* name;
    const char* home;  // null: unset
    const char* xdg;
  };
  const Case cases[] = {
      {"HOME unset", nullptr, nullptr},
      {"HOME relative", "here", nullptr},
      {"HOME unset, XDG_DATA_HOME relative", nullptr, "data"},
  };
  const std::string savedHome = std::getenv("HOME") ? std::getenv("HOME") : "";
  const std::string savedXdg = std::getenv("XDG_DATA_HOME") ? std::getenv("XDG_DATA_HOME") : "";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    c.home ? ::setenv("HOME", c.home, 1) : ::unsetenv("HOME");
    c.xdg ? ::setenv("XDG_DATA_HOME", c.xdg, 1) : ::unsetenv("XDG_DATA_HOME");
    ::unsetenv("ARVOS_ROOT");
    arvos::ReloadSettings();
    const std::string root = arvos::HostSettings().root;
    EXPECT_TRUE(root.starts_with('/') && root.ends_with("/.local/share/arvos")) << root;
  }
  savedHome.empty() ? ::unsetenv("HOME") : ::setenv("HOME", savedHome.c_str(), 1);
  savedXdg.empty() ? ::unsetenv("XDG_DATA_HOME") : ::setenv("XDG_DATA_HOME", savedXdg.c_str(), 1);
  SetSetting("ARVOS_ROOT", root_);

  const std::string refusal = arvos::RootRefusal("");
  EXPECT_NE(refusal.find("set ARVOS_ROOT"), std::string::npos) << refusal;
}

}  // namespace
