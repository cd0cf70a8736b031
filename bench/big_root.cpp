/*
 * Fills a host root with bulk rows for benchmarks by binding them to a prepared statement on the
 * host's own database connection. Each entry point sets ARVOS_ROOT, resets the host so that the
 * next TheHost() opens that root, writes inside one transaction, and resets the host again. A
 * caller therefore loses whatever host it had open before, and its environment stays changed.
 */
#include "bench/big_root.h"

#include <stdlib.h>

#include <cstdio>
#include <string>

#include "arvos/database.h"
#include "arvos/host.h"
#include "arvos/root.h"

namespace bench {
namespace {

// The rows of `count` objects in `folder`, one prepared insert reused.
bool InsertObjects(arvos::Database& db, std::uint32_t folder, std::uint64_t count) {
  sqlite3_stmt* stmt = nullptr;
  if (sqlite3_prepare_v2(db.Handle(),
                         "INSERT INTO shell_objects (class, title, object_id, location, setup, open) "
                         "VALUES (?1, ?2, NULL, ?3, ?4, 0)",
                         -1, &stmt, nullptr) != SQLITE_OK)
    return false;
  bool ok = true;
  for (std::uint64_t i = 1; ok && i <= count; ++i) {
    std::string title = "Note " + std::to_string(i), setup = "NOTE=" + std::to_string(i);
    // Bound as a blob, since SQLite never finds a blob equal to a text of the same bytes.
    // SQLITE_STATIC makes no copy, so title and setup must live until the step below.
    sqlite3_bind_blob(stmt, 1, kBigObjectClass, static_cast<int>(std::char_traits<char>::length(kBigObjectClass)),
                      SQLITE_STATIC);
    sqlite3_bind_blob(stmt, 2, title.data(), static_cast<int>(title.size()), SQLITE_STATIC);
    sqlite3_bind_int64(stmt, 3, folder);
    sqlite3_bind_blob(stmt, 4, setup.data(), static_cast<int>(setup.size()), SQLITE_STATIC);
    ok = sqlite3_step(stmt) == SQLITE_DONE;
    // A stepped statement refuses new bindings until it is reset.
    sqlite3_reset(stmt);
  }
  sqlite3_finalize(stmt);
  return ok;
}

}  // namespace

std::uint32_t MakeBigRoot(const std::string& dir, std::uint64_t count) {
  ::setenv("ARVOS_ROOT", dir.c_str(), 1);
  arvos::ResetHost();
  if (!arvos::PrepareRoot(dir, nullptr)) return 0;
  arvos::Host& host = arvos::TheHost();
  std::string setup = std::string("OBJECTID=") + kBigFolderId;
  std::uint32_t folder = host.Desktop().CreateObject(arvos::kFolderClass, kBigFolderTitle, setup,
                                                     arvos::kDesktopId, arvos::CreateMode::kUpdateIfExists);
  bool ok = folder != 0;
  if (ok) {
    arvos::Transaction t(host.Db());
    // Commit is reached only when every row went in. The folder was created before this
    // transaction opened and is no part of it.
    ok = t.Ok() && InsertObjects(host.Db(), folder, count) && t.Commit();
  }
  if (!ok) std::fprintf(stderr, "make-big-root: could not fill %s with %llu objects\n", dir.c_str(),
                        static_cast<unsigned long long>(count));
  arvos::ResetHost();
  return ok ? folder : 0;
}

bool AddProfileKeys(const std::string& dir, const char* app, std::uint64_t count) {
  ::setenv("ARVOS_ROOT", dir.c_str(), 1);
  arvos::ResetHost();
  arvos::Database& db = arvos::TheHost().Db();
  bool ok = false;
  {
    // The inner scope ends the transaction before ResetHost drops the host whose database it uses.
    arvos::Transaction t(db);
    sqlite3_stmt* stmt = nullptr;
    // If the transaction did not start, stmt stays null: the loop is skipped and finalizing null
    // does nothing.
    ok = t.Ok() && sqlite3_prepare_v2(db.Handle(), "INSERT INTO profile (app, key, value) VALUES (?1, ?2, ?3)", -1,
                                      &stmt, nullptr) == SQLITE_OK;
    for (std::uint64_t i = 1; ok && i <= count; ++i) {
      std::string key = "K" + std::to_string(i), value = "value " + std::to_string(i);
      // The stored value includes its terminating zero, the key does not: for i = 7, "value 7" is
      // bound as 8 bytes and "K7" as 2.
      value.push_back('\0');
      sqlite3_bind_blob(stmt, 1, app, static_cast<int>(std::char_traits<char>::length(app)), SQLITE_STATIC);
      sqlite3_bind_blob(stmt, 2, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
      sqlite3_bind_blob(stmt, 3, value.data(), static_cast<int>(value.size()), SQLITE_STATIC);
      ok = sqlite3_step(stmt) == SQLITE_DONE;
      sqlite3_reset(stmt);
    }
    sqlite3_finalize(stmt);
    ok = ok && t.Commit();
  }
  arvos::ResetHost();
  return ok;
}

}  // namespace bench
