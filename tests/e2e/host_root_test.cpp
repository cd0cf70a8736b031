// Whose host root is used: a root that another user could change is refused by the installer
// and the `arvos` command before anything of it is read or written, and a new root is made for
// this user alone.
#include <sys/stat.h>
#include <unistd.h>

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
