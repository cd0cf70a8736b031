// What profile.db holds: the tables of the profile and the shell, and how a file is recognised
// as ours. A file of ours is stamped with the host's application id and its schema version;
// profiles made before the stamp are recognised by their tables and stamped when next written.
#pragma once

#include <sqlite3.h>

#include <cstdint>

namespace arvos {

inline constexpr std::int32_t kApplicationId = 0x4172766F;  // "Arvo"
// Version 2 added the objects' index by class; a file of version 1 gets it when next opened for writing.
inline constexpr std::int32_t kSchemaVersion = 2;

enum class FileKind {
  kCurrent,   // ours, with every table: opening changes nothing
  kOlder,     // ours, made by an earlier host: the missing tables and the stamp are added
  kEmpty,     // a new or empty file: the schema is created
  kForeign,   // another program's database: left alone
  kUnreadable,  // reading it failed (the SQLite result is kept)
};

struct FileIdentity {
  FileKind kind = FileKind::kUnreadable;
  int rc = SQLITE_OK;  // the failure when unreadable
};

// Reads the stamp and the tables of the open file; takes no write lock.
FileIdentity IdentifyFile(sqlite3* db);

// Creates what is missing and stamps the file; to be run inside a write transaction.
const char* SchemaScript();

}  // namespace arvos
