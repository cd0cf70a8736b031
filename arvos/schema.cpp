#include "arvos/schema.h"

#include <string>
#include <string_view>

namespace arvos {
namespace {

// Handles of desktop objects start high, so that a handle read in the wrong base is caught at once.
constexpr const char* kTables = R"sql(
CREATE TABLE IF NOT EXISTS profile (
  id    INTEGER PRIMARY KEY,
  app   BLOB NOT NULL,
  key   BLOB NOT NULL,
  value BLOB NOT NULL,
  UNIQUE (app, key)
);
-- An application's key names in insertion order, read from this index alone: a key-name list
-- needs neither a sort nor a look-up of each row.
CREATE INDEX IF NOT EXISTS profile_in_order ON profile (app, id, key);
CREATE TABLE IF NOT EXISTS shell_classes (
  id     INTEGER PRIMARY KEY,
  name   BLOB NOT NULL UNIQUE,
  module BLOB NOT NULL
);
CREATE TABLE IF NOT EXISTS shell_objects (
  handle    INTEGER PRIMARY KEY AUTOINCREMENT,
  class     BLOB NOT NULL,
  title     BLOB NOT NULL,
  object_id BLOB UNIQUE,
  location  INTEGER,
  setup     BLOB NOT NULL,
  open      INTEGER NOT NULL DEFAULT 0
);
CREATE INDEX IF NOT EXISTS shell_objects_by_location ON shell_objects (location);
-- The objects of a class, and one of them by its folder and title, found without reading a
-- crowded folder or the whole table: a class's objects for its hooks, an existing object for a
-- setup without an object id. Added in schema version 2.
CREATE INDEX IF NOT EXISTS shell_objects_by_class ON shell_objects (class, location, title);
INSERT OR IGNORE INTO shell_classes (name, module) VALUES (CAST('DSFolder' AS BLOB), CAST('' AS BLOB));
INSERT OR IGNORE INTO shell_objects (handle, class, title, object_id, location, setup)
  VALUES (65536, CAST('DSFolder' AS BLOB), CAST('Desktop' AS BLOB), CAST('<DS_DESKTOP>' AS BLOB), NULL,
          CAST('OBJECTID=<DS_DESKTOP>' AS BLOB));
)sql";

// Our tables with their columns in order; sqlite_sequence comes with the AUTOINCREMENT above.
struct OurTable {
  std::string_view name;
  std::string_view columns;
};
// A column added to kTables but not here makes a fresh file count 3 of ours and 1 foreign: it is
// never complete, and with the current stamp it is taken as kOlder at every opening.
constexpr OurTable kOurTables[] = {
    {"profile", "id,app,key,value"},
    {"shell_classes", "id,name,module"},
    {"shell_objects", "handle,class,title,object_id,location,setup,open"},
    {"sqlite_sequence", "name,seq"},
};

// One integer answer of `sql`; false when reading failed, with the SQLite result in *rc.
bool QueryInt(sqlite3* db, const char* sql, std::int64_t* value, int* rc) {
  sqlite3_stmt* stmt = nullptr;
  *rc = sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr);
  if (*rc == SQLITE_OK) {
    *rc = sqlite3_step(stmt);
    // A query without a row leaves SQLITE_DONE in *rc, so it counts as a failure and *value stays
    // as it was.
    if (*rc == SQLITE_ROW) {
      *value = sqlite3_column_int64(stmt, 0);
      *rc = SQLITE_OK;
    }
  }
  sqlite3_finalize(stmt);
  return *rc == SQLITE_OK;
}

// Whether `name` is one of our tables with our columns.
bool IsOurTable(sqlite3* db, std::string_view name) {
  for (const OurTable& ours : kOurTables) {
    if (ours.name != name) continue;
    sqlite3_stmt* stmt = nullptr;
    std::string columns;
    if (sqlite3_prepare_v2(db, "SELECT name FROM pragma_table_info(?1) ORDER BY cid", -1, &stmt, nullptr) ==
        SQLITE_OK) {
      sqlite3_bind_text(stmt, 1, name.data(), static_cast<int>(name.size()), SQLITE_TRANSIENT);
      while (sqlite3_step(stmt) == SQLITE_ROW) {
        if (!columns.empty()) columns += ',';
        columns += reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0));
      }
    }
    sqlite3_finalize(stmt);
    return columns == ours.columns;
  }
  return false;
}

// What ReadTables counts; SQLite's own tables are in neither number, except a sqlite_sequence that
// matches our list.
struct Tables {
  int ours = 0;
  int foreign = 0;
  bool profile = false;
};

bool ReadTables(sqlite3* db, Tables* tables, int* rc) {
  sqlite3_stmt* stmt = nullptr;
  *rc = sqlite3_prepare_v2(db, "SELECT name FROM sqlite_schema WHERE type = 'table'", -1, &stmt, nullptr);
  // The names are gathered first, so that the listing is finalized before IsOurTable runs a query
  // for each. Each ends in a NUL: "profile" and "sqlite_sequence" fill 24 bytes, and the walk
  // below goes from 0 to 8 to 24.
  std::string names;
  while (*rc == SQLITE_OK && (*rc = sqlite3_step(stmt)) == SQLITE_ROW) {
    names.append(reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0)));
    names.push_back('\0');
    *rc = SQLITE_OK;
  }
  sqlite3_finalize(stmt);
  // Only SQLITE_DONE shows that the listing was read to its end; a failed prepare skips the loop
  // and is caught here too.
  if (*rc != SQLITE_DONE) return false;
  *rc = SQLITE_OK;
  for (std::size_t at = 0; at < names.size();) {
    std::string_view name(names.c_str() + at);
    at += name.size() + 1;
    if (IsOurTable(db, name)) {
      ++tables->ours;
      tables->profile = tables->profile || name == "profile";
    } else if (!name.starts_with("sqlite_")) {  // SQLite's own (statistics) belong to any file
      ++tables->foreign;
    }
  }
  return true;
}

}  // namespace

FileIdentity IdentifyFile(sqlite3* db) {
  FileIdentity identity;
  std::int64_t id = 0, version = 0;
  Tables tables;
  // The order matters: the first failure stops the chain, so its result is not overwritten, and
  // the kind keeps its default, kUnreadable.
  if (!QueryInt(db, "PRAGMA application_id", &id, &identity.rc) ||
      !QueryInt(db, "PRAGMA user_version", &version, &identity.rc) || !ReadTables(db, &tables, &identity.rc))
    return identity;
  // With our id and version 2, 3 of the 4 tables give kOlder, and foreign tables do not count
  // against the file. Without an id, one foreign table makes it kForeign, as does a lack of
  // profile.
  const bool complete = tables.profile && tables.ours == static_cast<int>(std::size(kOurTables));
  if (id == kApplicationId && version > kSchemaVersion)
    identity.kind = FileKind::kCurrent;  // a later host's: opened as it is, never stamped back
  else if (id == kApplicationId)
    identity.kind = version == kSchemaVersion && complete ? FileKind::kCurrent : FileKind::kOlder;
  else if (id != 0)
    identity.kind = FileKind::kForeign;
  else if (tables.ours + tables.foreign == 0)
    identity.kind = FileKind::kEmpty;
  else if (tables.foreign == 0 && tables.profile)
    identity.kind = FileKind::kOlder;
  else
    identity.kind = FileKind::kForeign;
  return identity;
}

const char* SchemaScript() {
  // Built once and kept for the life of the process, so the returned pointer stays valid. The
  // stamps follow the tables they vouch for.
  static const std::string script = std::string(kTables) +
                                    "PRAGMA application_id = " + std::to_string(kApplicationId) + ";\n" +
                                    "PRAGMA user_version = " + std::to_string(kSchemaVersion) + ";\n";
  return script.c_str();
}

}  // namespace arvos
