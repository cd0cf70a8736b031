// The host's SQLite database (profile.db): one connection per process, shared by the threads
// under one recursive lock, so a shell hook that writes the profile inside a shell transaction
// joins that transaction. Several processes meet through WAL and the busy timeout.
#pragma once

#include <sqlite3.h>

#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

namespace arvos {

class Database;

// A prepared statement; bind by 1-based index, step, read columns. Finalised on destruction.
class Statement {
 public:
  Statement(Database& db, const char* sql);
  ~Statement();
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;

  bool Ok() const { return stmt_ != nullptr; }
  Statement& Bind(int index, std::string_view bytes);  // as a BLOB: names compare byte for byte
  Statement& Bind(int index, std::int64_t value);
  bool Step();   // true while a row is ready; false at the end or on error (see Failed)
  bool Run();    // steps to the end; true when no error
  bool Failed() const { return failed_; }
  std::string_view ColumnBytes(int column);
  std::int64_t ColumnInt(int column);

 private:
  Database& db_;
  sqlite3_stmt* stmt_ = nullptr;
  bool failed_ = false;
};

class Database {
 public:
  // Opens (creating when missing) the database file and its schema. A file that is not a
  // database or is damaged is reported once, naming the file, and left as it is.
  explicit Database(std::string path);
  ~Database();
  Database(const Database&) = delete;
  Database& operator=(const Database&) = delete;

  bool Usable() const { return db_ != nullptr; }
  const std::string& Path() const { return path_; }
  std::recursive_mutex& Lock() { return mutex_; }
  sqlite3* Handle() { return db_; }

  // Reports an SQLite failure once per kind, with the file's name.
  void ReportFailure(int rc, std::string_view during);
  bool Exec(const char* sql);

 private:
  bool Open();
  bool Verify();
  std::string path_;
  sqlite3* db_ = nullptr;
  std::recursive_mutex mutex_;
  bool reportedDamage_ = false;
};

// A write transaction held for the object's life, nested as a savepoint inside an outer one.
// Commit() makes it durable; without it, destruction rolls it back.
class Transaction {
 public:
  explicit Transaction(Database& db);
  ~Transaction();
  Transaction(const Transaction&) = delete;
  Transaction& operator=(const Transaction&) = delete;

  bool Ok() const { return ok_; }
  bool Commit();

 private:
  Database& db_;
  std::unique_lock<std::recursive_mutex> lock_;
  bool ok_ = false;
  bool done_ = false;
  bool outer_ = false;
};

}  // namespace arvos
