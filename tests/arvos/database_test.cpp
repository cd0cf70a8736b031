// The profile database against other programs and at the process's end: a write lock held by
// another process (reads go on, writes fail within the bound), a host root that cannot be
// written, a database that is another program's or an older one of ours, and the close that
// folds the journal back into profile.db.
#include "arvos/database.h"

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <future>
#include <string>
#include <thread>
#include <vector>

#include "arvos/host.h"
#include "arvos/install_lock.h"
#include "arvos/root.h"
#include "arvos/schema.h"
#include "tests/support/arvos_command.h"
#include "tests/support/lock_holder.h"
#include "tests/support/scratch_disk.h"
#include "tests/support/sqlite_file.h"
#include "tests/support/temp_host.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using Names = std::vector<std::string>;
using testing_support::LockHolder;
using testing_support::ScratchDisk;
using testing_support::Watchdog;

using testing_support::QueryFile;

// Runs `sql` on a file with a connection of the test's own; true when it succeeded.
bool ExecFile(const std::string& path, const std::string& sql) {
  sqlite3* db = nullptr;
  bool ok = sqlite3_open(path.c_str(), &db) == SQLITE_OK &&
            sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr) == SQLITE_OK;
  sqlite3_close(db);
  return ok;
}

std::size_t Count(const std::string& text, const std::string& part) {
  std::size_t n = 0;
  for (auto at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

class ProfileDatabase : public testing_support::TempHost {
 protected:
  static arvos::Profile& Store() { return arvos::TheHost().UserProfile(); }
  static arvos::Shell& Desktop() { return arvos::TheHost().Desktop(); }
  std::string DbPath() const { return root_ + "/profile.db"; }
};

// ---- Another program holds the write lock ---------------------------------------------------

struct Change {
  const char* what;
  std::function<bool()> run;
};

const std::vector<Change>& Changes() {
  static const std::vector<Change> changes = {
      {"a value written", [] { return arvos::TheHost().UserProfile().Write("App", "Key", "during"); }},
      {"a key deleted", [] { return arvos::TheHost().UserProfile().DeleteKey("App", "Key"); }},
      {"an application deleted", [] { return arvos::TheHost().UserProfile().DeleteApplication("Other"); }},
      {"a folder created",
       [] {
         return arvos::TheHost().Desktop().CreateObject("DSFolder", "Folder", "OBJECTID=<HELD>", "<DS_DESKTOP>",
                                                        arvos::CreateMode::kFailIfExists) != 0;
       }},
  };
  return changes;
}

TEST_F(ProfileDatabase, LockHeldByAnotherProcessLetsReadsThroughAndFailsWritesWithinTheBound) {
  Watchdog watchdog(100);
  ASSERT_TRUE(Store().Write("App", "Key", "before"));
  ASSERT_TRUE(Store().Write("Other", "Key", "before"));
  arvos::ResetHost();
  LockHolder holder(DbPath());
  ASSERT_TRUE(holder.Held());

  testing::internal::CaptureStderr();
  // Opening the host and reading do not wait for the lock: waiting would last the whole bound.
  const auto opened = Clock::now();
  EXPECT_TRUE(arvos::TheHost().Db().Usable());
  EXPECT_EQ(Store().ReadValue("App", "Key"), "before");
  EXPECT_EQ(Store().KeyNames("App"), Names{"Key"});
  EXPECT_TRUE(Desktop().Object(arvos::Shell::kDesktop).has_value());
  EXPECT_LT(Clock::now() - opened, arvos::kLockWait) << "opening or reading waited for the lock";

  // The first write waits for the lock as long as the bound says, and no longer (it once waited
  // 30 s); the lock is then taken to be stuck, and the following ones wait only briefly.
  bool first = true;
  for (const Change& change : Changes()) {
    SCOPED_TRACE(change.what);
    const auto started = Clock::now();
    EXPECT_FALSE(change.run());
    const auto waited = Clock::now() - started;
    EXPECT_EQ(arvos::Database::LastFailure(), arvos::code::kLockViolation);
    EXPECT_GE(waited, first ? arvos::kLockWait : arvos::kLockWaitWhileStuck);
    EXPECT_LT(waited, first ? arvos::kLockWait + std::chrono::seconds(10) : arvos::kLockWait);
    first = false;
  }
  EXPECT_EQ(Store().ReadValue("App", "Key"), "before");
  const std::string errors = testing::internal::GetCapturedStderr();
  EXPECT_EQ(Count(errors, "is locked by another program"), 1u) << errors;

  holder.Release();
  for (const Change& change : Changes()) EXPECT_TRUE(change.run()) << change.what << " after the lock was let go";
  EXPECT_EQ(QueryFile(DbPath(), "PRAGMA integrity_check"), "ok");
}

// A lock that comes back after a write went through is waited for in full and reported again.
TEST_F(ProfileDatabase, LockIsReportedAgainAfterAWriteWentThrough) {
  Watchdog watchdog(100);
  ASSERT_TRUE(Store().Write("App", "Key", "before"));
  testing::internal::CaptureStderr();
  for (int round = 0; round < 2; ++round) {
    LockHolder holder(DbPath());
    ASSERT_TRUE(holder.Held());
    const auto started = Clock::now();
    EXPECT_FALSE(Store().Write("App", "Key", "held"));
    EXPECT_GE(Clock::now() - started, arvos::kLockWait) << "round " << round;
    holder.Release();
    EXPECT_TRUE(Store().Write("App", "Key", "free"));
  }
  const std::string errors = testing::internal::GetCapturedStderr();
  EXPECT_EQ(Count(errors, "is locked by another program"), 2u) << errors;
}

// ---- Other programs on the same root --------------------------------------------------------

// The checks of the root that run while this process's connection is open (taking the
// installation lock looks at the root again) leave the connection's locks alone: another program
// that ends meanwhile must not take itself for the database's last user and fold away, then
// delete, the journal that this one still writes to.
TEST_F(ProfileDatabase, TheRootsChecksLeaveTheConnectionsLocksAlone) {
  ASSERT_TRUE(Store().Write("App", "Key", "kept"));
  ASSERT_TRUE(fs::exists(DbPath() + "-wal"));
  EXPECT_EQ(arvos::RootRefusal(root_), "");
  EXPECT_EQ(arvos::AcquireInstallLock(root_), 0u);
  testing_support::Outcome other = testing_support::RunArvos({"profile", "list"});
  EXPECT_EQ(other.status, 0) << other.err;
  EXPECT_TRUE(fs::exists(DbPath() + "-wal")) << "another program took itself for the last one";
  ASSERT_TRUE(Store().Write("App", "Later", "kept too"));
  arvos::CloseHostDatabase();
  EXPECT_EQ(QueryFile(DbPath(), "PRAGMA integrity_check"), "ok");
  EXPECT_EQ(QueryFile(DbPath(), "SELECT count(*) FROM profile WHERE CAST(key AS TEXT) IN ('Key', 'Later')"), "2");
}

// ---- The end of the program -----------------------------------------------------------------

TEST_F(ProfileDatabase, ClosingFoldsTheJournalBackIntoTheFile) {
  ASSERT_TRUE(Store().Write("App", "Key", "kept"));
  ASSERT_TRUE(fs::exists(DbPath() + "-wal"));
  arvos::CloseHostDatabase();
  EXPECT_FALSE(fs::exists(DbPath() + "-wal"));
  // The file alone, as a copy without its journal would be.
  const std::string copy = root_ + "/copy.db";
  fs::copy_file(DbPath(), copy);
  EXPECT_EQ(QueryFile(copy, "SELECT CAST(value AS TEXT) FROM profile WHERE CAST(key AS TEXT) = 'Key'"), "kept");
  // Closed is closed: later calls fail instead of touching a closed connection.
  EXPECT_FALSE(arvos::TheHost().Db().Usable());
  EXPECT_FALSE(Store().Write("App", "Key", "late"));
  EXPECT_EQ(Store().ReadValue("App", "Key"), std::nullopt);
}

TEST_F(ProfileDatabase, ClosingWaitsForNoThreadInsideATransaction) {
  Watchdog watchdog(60);
  ASSERT_TRUE(Store().Write("App", "Key", "before"));
  std::promise<void> inside, leave;
  std::thread writer([&] {
    arvos::Transaction t(arvos::TheHost().Db());
    EXPECT_TRUE(Store().Write("App", "Key", "inside"));
    inside.set_value();
    leave.get_future().wait();
    EXPECT_TRUE(t.Commit());
  });
  inside.get_future().wait();
  EXPECT_FALSE(arvos::TheHost().Db().CloseIfIdle());
  leave.set_value();
  writer.join();
  EXPECT_TRUE(arvos::TheHost().Db().Usable());
  EXPECT_EQ(Store().ReadValue("App", "Key"), "inside");
  EXPECT_TRUE(arvos::TheHost().Db().CloseIfIdle());
}

// ---- A host root that cannot be written -----------------------------------------------------

struct ReadOnlyCase {
  const char* name;
  bool journalLeft;  // a process ended without closing, as a killed one would: its changes are in the journal
};

const ReadOnlyCase kReadOnly[] = {
    {"closed cleanly", false},
    {"with a journal left by a process that did not close", true},
};

TEST_F(ProfileDatabase, ReadOnlyRootIsSaidOnceAndStillReads) {
  Watchdog watchdog(60);
  for (const ReadOnlyCase& c : kReadOnly) {
    SCOPED_TRACE(c.name);
    const std::string folder = root_ + "/readonly-" + std::to_string(&c - kReadOnly);
    ScratchDisk disk(folder, 8 << 20);
    if (!disk.Mounted()) GTEST_SKIP() << "this machine does not let the test mount a tmpfs";
    SetSetting("ARVOS_ROOT", folder);
    ASSERT_TRUE(Store().Write("App", "Key", "value"));
    ASSERT_TRUE(Store().Write("Other", "Key", "value"));
    arvos::ResetHost();
    if (c.journalLeft) {
      pid_t pid = ::fork();
      ASSERT_NE(pid, -1);
      if (pid == 0) ::_exit(arvos::TheHost().UserProfile().Write("App", "Late", "in the journal") ? 0 : 1);
      int status = 0;
      ASSERT_EQ(::waitpid(pid, &status, 0), pid);
      ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
      ASSERT_TRUE(fs::exists(folder + "/profile.db-wal"));
    }
    ASSERT_EQ(disk.MakeReadOnly(), "");

    testing::internal::CaptureStderr();
    EXPECT_TRUE(arvos::TheHost().Db().Usable());
    EXPECT_EQ(Store().ReadValue("App", "Key"), "value");
    if (c.journalLeft) {
      EXPECT_EQ(Store().ReadValue("App", "Late"), "in the journal");
    }
    EXPECT_TRUE(Desktop().Object(arvos::Shell::kDesktop).has_value());
    for (const Change& change : Changes()) {
      EXPECT_FALSE(change.run()) << change.what;
      EXPECT_EQ(arvos::Database::LastFailure(), arvos::code::kAccessDenied) << change.what;
    }
    EXPECT_EQ(Store().ReadValue("App", "Key"), "value");
    const std::string errors = testing::internal::GetCapturedStderr();
    EXPECT_EQ(Count(errors, "the host root " + folder + " is not writable"), 1u) << errors;
    EXPECT_EQ(Count(errors, "profile database"), 1u) << errors;
    arvos::ResetHost();
  }
}

// ---- Whose database it is -------------------------------------------------------------------

// Tables as the host made them before its files carried a stamp.
constexpr const char* kUnstampedTables = R"sql(
CREATE TABLE profile (id INTEGER PRIMARY KEY, app BLOB NOT NULL, key BLOB NOT NULL, value BLOB NOT NULL,
                      UNIQUE (app, key));
CREATE TABLE shell_classes (id INTEGER PRIMARY KEY, name BLOB NOT NULL UNIQUE, module BLOB NOT NULL);
CREATE TABLE shell_objects (handle INTEGER PRIMARY KEY AUTOINCREMENT, class BLOB NOT NULL, title BLOB NOT NULL,
                            object_id BLOB UNIQUE, location INTEGER, setup BLOB NOT NULL,
                            open INTEGER NOT NULL DEFAULT 0);
INSERT INTO profile (app, key, value) VALUES (CAST('App' AS BLOB), CAST('Key' AS BLOB), CAST('old' AS BLOB));
)sql";

struct OwnerCase {
  const char* name;
  std::string sql;  // what the file holds; run on it before the host opens it
  bool linked;      // profile.db is a symbolic link to the file
  bool ours;
};

const OwnerCase kOwners[] = {
    {"another program's tables, through a link",
     "CREATE TABLE notes (id INTEGER PRIMARY KEY, text TEXT); INSERT INTO notes (text) VALUES ('mine');", true,
     false},
    {"another program's stamp on an empty file", "PRAGMA application_id = 1234;", true, false},
    {"a table called profile of another shape", "CREATE TABLE profile (name TEXT, age INTEGER);", false, false},
    {"our older tables beside another program's", std::string(kUnstampedTables) + "CREATE TABLE notes (text);",
     false, false},
    {"our older tables without a stamp", kUnstampedTables, false, true},
    {"our older tables without a stamp, through a link", kUnstampedTables, true, true},
    {"our older tables with SQLite's statistics", std::string(kUnstampedTables) + "ANALYZE;", false, true},
    {"an empty file", "", false, true},
    // Version 1 had neither the objects' index by class nor a reason to be refused for it.
    {"our stamped tables of version 1", std::string(kUnstampedTables) +
                                            "CREATE INDEX profile_in_order ON profile (app, id, key);"
                                            "CREATE INDEX shell_objects_by_location ON shell_objects (location);"
                                            "PRAGMA application_id = 1098020463; PRAGMA user_version = 1;",
     false, true},
};

TEST_F(ProfileDatabase, OnlyADatabaseOfOursIsOpenedAndOursIsStamped) {
  for (const OwnerCase& c : kOwners) {
    SCOPED_TRACE(c.name);
    arvos::ResetHost();
    for (const char* suffix : {"", "-wal", "-shm"}) fs::remove(DbPath() + suffix);
    const std::string file = c.linked ? root_ + "/elsewhere.db" : DbPath();
    fs::remove(file);
    WriteFile(file, "");
    ASSERT_TRUE(c.sql.empty() || ExecFile(file, c.sql));
    if (c.linked) fs::create_symlink(file, DbPath());
    const std::string before = ReadFile(file);

    testing::internal::CaptureStderr();
    const bool usable = arvos::TheHost().Db().Usable();
    const bool wrote = Store().Write("App", "New", "v");
    const std::string errors = testing::internal::GetCapturedStderr();
    arvos::ResetHost();

    if (c.ours) {
      EXPECT_TRUE(usable);
      EXPECT_TRUE(wrote);
      EXPECT_EQ(errors, "");
      EXPECT_EQ(QueryFile(file, "PRAGMA application_id"), std::to_string(arvos::kApplicationId));
      EXPECT_EQ(QueryFile(file, "PRAGMA user_version"), std::to_string(arvos::kSchemaVersion));
      EXPECT_EQ(QueryFile(file, "SELECT count(*) FROM sqlite_schema WHERE name = 'profile_in_order'"), "1");
      EXPECT_EQ(QueryFile(file, "SELECT count(*) FROM sqlite_schema WHERE name = 'shell_objects_by_class'"), "1");
      if (!c.sql.empty()) {
        EXPECT_EQ(Store().ReadValue("App", "Key"), "old");
      }
    } else {
      EXPECT_FALSE(usable);
      EXPECT_FALSE(wrote);
      EXPECT_EQ(Count(errors, "belongs to another program"), 1u) << errors;
      EXPECT_EQ(Count(errors, DbPath()), 1u) << errors;
      EXPECT_TRUE(ReadFile(file) == before) << "the other program's file was changed";
      EXPECT_FALSE(fs::exists(file + "-wal"));
    }
    arvos::ResetHost();
    fs::remove(DbPath());
    fs::remove(file);
  }
}

}  // namespace

namespace {

// ---- How much is checked on opening -----------------------------------------------------------

// A file beyond the size checked whole on opening, with pages in the middle of its objects
// overwritten: it opens, what lies outside the damage is read, and the read that meets the
// damage says so, naming the file, once.
TEST_F(ProfileDatabase, ALargeFileIsOpenedAndItsDamageSaidWhereItIsRead) {
  ASSERT_TRUE(Store().Write("App", "Key", "value"));
  ASSERT_TRUE(arvos::TheHost().Db().Exec(
      "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 20000) "
      "INSERT INTO shell_objects (class, title, object_id, location, setup, open) SELECT CAST('OvNote7' AS BLOB), "
      "CAST('Note' AS BLOB), NULL, 65536, zeroblob(1000), 0 FROM n"));
  arvos::ResetHost();
  std::string bytes = ReadFile(DbPath());
  ASSERT_GT(bytes.size(), 17u << 20) << "the file should be beyond the whole check";
  bytes.replace(bytes.size() / 2, 64 * 1024, 64 * 1024, 'g');
  WriteFile(DbPath(), bytes);

  testing::internal::CaptureStderr();
  EXPECT_TRUE(arvos::TheHost().Db().Usable());
  EXPECT_EQ(Store().ReadValue("App", "Key"), "value");
  const std::string before = testing::internal::GetCapturedStderr();
  EXPECT_EQ(before, "");
  testing::internal::CaptureStderr();
  auto listed = Desktop().VisitObjects([](const arvos::ObjectRow&) { return true; });
  const std::string errors = testing::internal::GetCapturedStderr();
  EXPECT_TRUE(listed.failed);
  EXPECT_LT(listed.rows, 20001u);
  EXPECT_EQ(Count(errors, "the profile database " + DbPath() + " is damaged"), 1u) << errors;
}

}  // namespace
