// The user profile on the host's database: names and values as exact bytes, insertion order,
// deletes, outer transactions, two processes at once, WAL, and a damaged database file.
#include "arvos/profile.h"

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "arvos/database.h"
#include "arvos/host.h"
#include "tests/support/sqlite_file.h"
#include "tests/support/temp_host.h"

namespace {

using testing_support::Watchdog;

using namespace std::string_literals;
using namespace std::string_view_literals;
using Names = std::vector<std::string>;


using testing_support::QueryFile;

// The applications in `all` that are not in `fresh`: a new host records some of its own.
Names Added(const Names& all, const Names& fresh) {
  Names added;
  for (const std::string& app : all)
    if (std::find(fresh.begin(), fresh.end(), app) == fresh.end()) added.push_back(app);
  return added;
}

class ProfileStore : public testing_support::TempHost {
 protected:
  static arvos::Profile& Store() { return arvos::TheHost().UserProfile(); }
  std::string DbPath() const { return root_ + "/profile.db"; }
};

TEST_F(ProfileStore, NamesAreExactByteStrings) {
  struct Entry {
    const char* what;
    std::string app;
    std::string key;
  };
  // Each entry differs from another only in a way a loose comparison would ignore: any such
  // comparison makes two entries one, and a value read back is the other's.
  const Entry entries[] = {
      {"plain", "App", "Key"},
      {"application in capitals", "APP", "Key"},
      {"key in capitals", "App", "KEY"},
      {"application with bytes above 127", "\xC3\xA9t\xC3\xA9", "Key"},
      {"the same with another accented capital", "\xC3\x89t\xC3\xA9", "Key"},
      {"key with bytes above 127", "App", "\xFF\x80\xFE"},
      {"key with a NUL in the middle", "App", "Key\0tail"s},
      {"another tail after the NUL", "App", "Key\0other"s},
      {"key with a NUL at the end", "App", "Key\0"s},
      {"key with a trailing blank", "App", "Key "},
      {"empty key", "App", ""},
      {"empty application", "", "Key"},
  };
  for (std::size_t i = 0; i < std::size(entries); ++i)
    ASSERT_TRUE(Store().Write(entries[i].app, entries[i].key, "value " + std::to_string(i))) << entries[i].what;

  Names keysOfApp;
  std::uint32_t listSize = 1;
  for (std::size_t i = 0; i < std::size(entries); ++i) {
    const Entry& e = entries[i];
    SCOPED_TRACE(e.what);
    std::string expected = "value " + std::to_string(i);
    EXPECT_EQ(Store().ReadValue(e.app, e.key), expected);
    EXPECT_EQ(Store().QuerySize(e.app, &e.key), expected.size());
    if (e.app == "App") {
      keysOfApp.push_back(e.key);
      listSize += static_cast<std::uint32_t>(e.key.size() + 1);
    }
  }
  EXPECT_EQ(Store().KeyNames("App"), keysOfApp);
  EXPECT_EQ(Store().QuerySize("App", nullptr), listSize);
  EXPECT_EQ(Store().ReadValue("app", "Key"), std::nullopt);
  EXPECT_EQ(Store().ReadValue("App", "Key\0"s + "tai"), std::nullopt);
}

TEST_F(ProfileStore, ValuesAreArbitraryBytes) {
  std::string everyByte;
  for (int b = 0; b < 256; ++b) everyByte.push_back(static_cast<char>(b));
  std::string large(1 << 20, '\0');
  for (std::size_t i = 0; i < large.size(); ++i) large[i] = static_cast<char>(i * 7919 % 251);

  struct Case {
    const char* what;
    std::string_view value;
  };
  const Case cases[] = {
      {"empty", ""sv},
      {"empty view with no data behind it", std::string_view{}},
      {"a single NUL", "\0"sv},
      {"text with its terminating zero", "text\0"sv},
      {"every byte value", everyByte},
      {"a megabyte", large},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string key = c.what;
    ASSERT_TRUE(Store().Write("Values", key, c.value));
    EXPECT_EQ(Store().ReadValue("Values", key), std::string(c.value));
    EXPECT_EQ(Store().QuerySize("Values", &key), c.value.size());
  }
}

TEST_F(ProfileStore, KeysKeepTheirPlaceInInsertionOrder) {
  for (const char* key : {"c", "a", "b"}) ASSERT_TRUE(Store().Write("App", key, "1"));
  ASSERT_TRUE(Store().Write("Other", "x", "1"));

  // Rewriting replaces the value, also by a shorter one, and keeps the key where it was.
  ASSERT_TRUE(Store().Write("App", "a", "a longer value than before"));
  ASSERT_TRUE(Store().Write("App", "a", "2"));
  EXPECT_EQ(Store().ReadValue("App", "a"), "2");
  EXPECT_EQ(Store().KeyNames("App"), (Names{"c", "a", "b"}));

  // A key written again after a delete is a new key: it goes last.
  ASSERT_TRUE(Store().DeleteKey("App", "a"));
  ASSERT_TRUE(Store().Write("App", "a", "3"));
  EXPECT_EQ(Store().KeyNames("App"), (Names{"c", "b", "a"}));
  EXPECT_EQ(Store().QuerySize("App", nullptr), 7u);  // "c\0b\0a\0\0"
}

TEST_F(ProfileStore, ApplicationsComeInOrderOfFirstInsertion) {
  const Names fresh = Store().Applications();
  for (const char* app : {"Zeta", "alpha", "Zeta", "Mid", "alpha"}) ASSERT_TRUE(Store().Write(app, app, "1"));
  ASSERT_TRUE(Store().Write("Zeta", "later", "1"));
  EXPECT_EQ(Added(Store().Applications(), fresh), (Names{"Zeta", "alpha", "Mid"}));
}

TEST_F(ProfileStore, DeletesTellWhetherThereWasSomethingToDelete) {
  const Names fresh = Store().Applications();
  for (const char* app : {"App", "app", "App2"})
    for (const char* key : {"k1", "k2"}) ASSERT_TRUE(Store().Write(app, key, "v"));

  EXPECT_TRUE(Store().DeleteKey("App", "k1"));
  EXPECT_FALSE(Store().DeleteKey("App", "k1"));
  EXPECT_FALSE(Store().DeleteKey("App", "K2"));
  EXPECT_FALSE(Store().DeleteKey("Absent", "k2"));
  EXPECT_EQ(Store().KeyNames("App"), Names{"k2"});

  EXPECT_TRUE(Store().DeleteApplication("App"));
  EXPECT_FALSE(Store().DeleteApplication("App"));
  EXPECT_FALSE(Store().DeleteApplication("Absent"));
  // Neither the name in another case nor a longer name went with it.
  EXPECT_EQ(Added(Store().Applications(), fresh), (Names{"app", "App2"}));
  EXPECT_EQ(Store().QuerySize("App", nullptr), std::nullopt);
  const std::string k2 = "k2";
  EXPECT_EQ(Store().QuerySize("App", &k2), std::nullopt);
  EXPECT_EQ(Store().ReadValue("App", "k2"), std::nullopt);

  // An application whose last key goes is gone as well.
  EXPECT_TRUE(Store().DeleteKey("App2", "k1"));
  EXPECT_TRUE(Store().DeleteKey("App2", "k2"));
  EXPECT_EQ(Added(Store().Applications(), fresh), Names{"app"});
  EXPECT_EQ(Store().QuerySize("App2", nullptr), std::nullopt);
}

// A shell hook writes the profile inside the shell's transaction: its writes stand or fall
// with it, and a delete with nothing to delete undoes only itself.
TEST_F(ProfileStore, WritesJoinAnOuterTransaction) {
  const Names fresh = Store().Applications();
  struct Case {
    const char* app;
    bool commit;
  };
  const Case cases[] = {{"committed", true}, {"rolled back", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.app);
    {
      arvos::Transaction outer(arvos::TheHost().Db());
      ASSERT_TRUE(outer.Ok());
      EXPECT_TRUE(Store().Write(c.app, "first", "1"));
      EXPECT_FALSE(Store().DeleteKey(c.app, "absent"));
      EXPECT_TRUE(Store().Write(c.app, "second", "2"));
      EXPECT_EQ(Store().KeyNames(c.app), (Names{"first", "second"}));
      if (c.commit) {
        EXPECT_TRUE(outer.Commit());
      }
    }
    EXPECT_EQ(Store().KeyNames(c.app), c.commit ? (Names{"first", "second"}) : Names{});
  }
  arvos::ResetHost();
  EXPECT_EQ(Added(Store().Applications(), fresh), Names{"committed"});
}

// A key-name list is usually read right after its size; whatever changed in between, by this
// connection, another one, or a transaction rolled back, the list is the database's.
TEST_F(ProfileStore, ListAfterItsSizeShowsWhatChangedInBetween) {
  struct Case {
    const char* what;
    std::function<void()> change;
    Names expected;
    bool sizeInRolledBackWrite = false;  // the size is asked after a write that is then rolled back
  };
  auto otherConnection = [this](const char* sql) { return [this, sql] { QueryFile(DbPath(), sql); }; };
  const Case cases[] = {
      {"nothing", [] {}, {"a", "b"}},
      {"a write here", [] { Store().Write("List", "c", "3"); }, {"a", "b", "c"}},
      {"a delete here", [] { Store().DeleteKey("List", "a"); }, {"b"}},
      {"a write by another connection",
       otherConnection("INSERT INTO profile (app, key, value) VALUES (CAST('List' AS BLOB), CAST('z' AS BLOB), x'00') "
                       "RETURNING 1"),
       {"a", "b", "z"}},
      {"a size asked inside a transaction that is rolled back", [] {}, {"a", "b"}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_TRUE(Store().DeleteApplication("List") || Store().KeyNames("List").empty());
    ASSERT_TRUE(Store().Write("List", "a", "1"));
    ASSERT_TRUE(Store().Write("List", "b", "2"));
    if (c.sizeInRolledBackWrite) {
      arvos::Transaction outer(arvos::TheHost().Db());
      ASSERT_TRUE(Store().Write("List", "gone", "x"));
      EXPECT_EQ(Store().QuerySize("List", nullptr), 10u);  // "a", "b", "gone", each with its NUL, and the closing NUL
    } else {
      EXPECT_TRUE(Store().QuerySize("List", nullptr).has_value());
    }
    c.change();
    EXPECT_EQ(Store().KeyNames("List"), c.expected);
  }
}

TEST_F(ProfileStore, DatabaseUsesWriteAheadLog) {
  ASSERT_TRUE(Store().Write("App", "Key", "v"));
  EXPECT_EQ(QueryFile(DbPath(), "PRAGMA journal_mode"), "wal");
}

std::string WriterKey(const std::string& writer, int i) { return writer + "-" + std::to_string(i); }

// Runs in a forked child: a host of its own, `count` keys under the writer's names. Exit status.
int WriteKeysInChild(const std::string& writer, int count) {
  testing_support::ArmWatchdog(100);
  arvos::ResetHost();
  arvos::Profile& store = arvos::TheHost().UserProfile();
  for (int i = 0; i < count; ++i)
    if (!store.Write("Writers", WriterKey(writer, i), "value of " + WriterKey(writer, i))) return 1;
  return 0;
}

TEST_F(ProfileStore, TwoProcessesWritingAtOnceLoseNothing) {
  Watchdog watchdog(110);
  constexpr int kKeys = 300;
  const std::string writers[] = {"first", "second"};
  // Both children start before this process opens the database: no connection crosses a fork,
  // and the two also race to create the file.
  std::vector<pid_t> children;
  for (const std::string& writer : writers) {
    pid_t pid = ::fork();
    ASSERT_NE(pid, -1);
    if (pid == 0) ::_exit(WriteKeysInChild(writer, kKeys));
    children.push_back(pid);
  }
  for (pid_t pid : children) {
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "child status " << status;
  }

  EXPECT_EQ(Store().KeyNames("Writers").size(), 2u * kKeys);
  for (const std::string& writer : writers)
    for (int i = 0; i < kKeys; ++i)
      EXPECT_EQ(Store().ReadValue("Writers", WriterKey(writer, i)), "value of " + WriterKey(writer, i));
  EXPECT_EQ(QueryFile(DbPath(), "PRAGMA integrity_check"), "ok");
}

class DamagedProfile : public ProfileStore {
 protected:
  // The bytes of a real database of the host, with enough keys for many pages, closed again.
  std::string RealDatabase() {
    for (int i = 0; i < 200; ++i) EXPECT_TRUE(Store().Write("Bulk", "key " + std::to_string(i), std::string(500, 'v')));
    arvos::ResetHost();
    return ReadFile(DbPath());
  }

  // Puts `bytes` in place of the database, with no host open and no log beside it.
  void PlaceDatabase(const std::string& bytes) {
    arvos::ResetHost();
    for (const char* suffix : {"", "-wal", "-shm"}) std::filesystem::remove(DbPath() + suffix);
    WriteFile(DbPath(), bytes);
  }
};

std::size_t Count(const std::string& text, const std::string& part) {
  std::size_t n = 0;
  for (auto at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

TEST_F(DamagedProfile, IsReportedLeftAloneAndFailsOperations) {
  const std::string real = RealDatabase();
  const std::size_t pageSize = (static_cast<unsigned char>(real[16]) << 8) | static_cast<unsigned char>(real[17]);
  ASSERT_GE(real.size(), 8 * pageSize) << "the database should span several pages";

  std::string random(8192, '\0');
  unsigned seed = 12345;
  for (char& byte : random) byte = static_cast<char>((seed = seed * 1103515245 + 12345) >> 16);
  std::string overwritten = real;
  overwritten.replace(pageSize, pageSize, std::string(pageSize, 'g'));

  struct Case {
    const char* what;
    std::string bytes;
  };
  const Case cases[] = {
      {"text that is no database", "this is not a database, only some text\n"},
      {"random bytes", random},
      {"a database cut to half its pages", real.substr(0, real.size() / pageSize / 2 * pageSize)},
      {"a database cut inside a page", real.substr(0, real.size() / 2 + 1000)},
      {"a database cut to its first page", real.substr(0, pageSize)},
      {"a database with its second page overwritten", overwritten},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    PlaceDatabase(c.bytes);
    testing::internal::CaptureStderr();
    arvos::Profile& store = Store();
    const std::string key = "key 1";
    EXPECT_EQ(store.QuerySize("Bulk", nullptr), std::nullopt);
    EXPECT_EQ(store.QuerySize("Bulk", &key), std::nullopt);
    EXPECT_EQ(store.ReadValue("Bulk", key), std::nullopt);
    EXPECT_EQ(store.KeyNames("Bulk"), Names{});
    EXPECT_EQ(store.Applications(), Names{});
    EXPECT_FALSE(store.Write("App", "Key", "v"));
    EXPECT_FALSE(store.DeleteKey("Bulk", key));
    EXPECT_FALSE(store.DeleteApplication("Bulk"));
    std::string errors = testing::internal::GetCapturedStderr();
    // One clear line naming the file, not one per operation.
    EXPECT_EQ(Count(errors, DbPath()), 1u) << errors;
    EXPECT_NE(errors.find("damaged"), std::string::npos) << errors;

    arvos::ResetHost();
    EXPECT_TRUE(ReadFile(DbPath()) == c.bytes) << "the damaged file was changed";
  }
}

}  // namespace
