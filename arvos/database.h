// The host's SQLite database (profile.db): one connection per process, shared by the threads
// under one recursive lock, so a shell hook that writes the profile inside a shell transaction
// joins that transaction. Several processes meet through WAL: readers never wait, and a writer
// waits a bounded time for another process's write lock.
#pragma once

#include <sqlite3.h>

#include <chrono>
#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "arvos/codes.h"
#include "arvos/schema.h"

namespace arvos {

// How long a write waits for another process's write lock before it fails with 33; once one
// has failed so, a holder that keeps the lock that long is stuck, and the following writes wait
// only the short time until one gets through.
inline constexpr std::chrono::milliseconds kLockWait{3000};
inline constexpr std::chrono::milliseconds kLockWaitWhileStuck{250};

class Database;

// A prepared statement; bind by 1-based index, step, read columns. The statement is borrowed
// from the database's kept ones (prepared once for the connection) and given back, reset, on
// destruction.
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
  std::vector<sqlite3_stmt*>* home_ = nullptr;  // where the statement goes back to
  sqlite3_stmt* stmt_ = nullptr;
  bool failed_ = false;
};

class Database {
 public:
  // Opens (creating when missing) the database file and its schema. A file that is not a
  // database, is damaged or is another program's is reported once, naming the file, and left as
  // it is. Only a new or older file is written to on opening; a file that cannot be written is
  // opened for reading, said once. An empty path opens nothing: the database is unusable.
  explicit Database(std::string path);
  ~Database();
  Database(const Database&) = delete;
  Database& operator=(const Database&) = delete;

  bool Usable() const { return db_ != nullptr; }
  bool ReadOnly() const { return readOnly_; }
  const std::string& Path() const { return path_; }
  std::recursive_mutex& Lock() { return mutex_; }
  sqlite3* Handle() { return db_; }

  // Changes whenever anything is committed: data_version for other connections, the count of
  // changed rows for this one. Asked with the lock held.
  std::pair<std::int64_t, std::int64_t> CommitStamp();
  // True outside a transaction, where what was read cannot be rolled back.
  bool OutsideTransaction();

  // Closes the connection, folding the journal back into the file, unless another thread is
  // inside a call or a transaction; the database is unusable afterwards. True when closed.
  bool CloseIfIdle();

  // Reports an SQLite failure with the file's name: damage and a read-only file once, a lock
  // held elsewhere once until a write gets through.
  void ReportFailure(int rc, std::string_view during);
  bool Exec(const char* sql);
  // Marks a write committed: a later lock held elsewhere is waited for and reported again.
  void NoteCommitted() { lockStuck_ = false; }

  // The host code of the calling thread's last database failure: 33 for a write lock that
  // another process held too long, 5 for a file that cannot be written.
  static ReturnCode LastFailure();

  // A prepared statement for the one statement `sql`: a kept one that nobody uses, else a new
  // one; null when it cannot be prepared (reported) or when `sql` holds several statements (then
  // *several is set, nothing reported). *home is where it goes back, valid as long as the
  // database. Parsing a statement costs far more than running one of the host's, so each is
  // parsed once for the connection.
  sqlite3_stmt* Borrow(const char* sql, std::vector<sqlite3_stmt*>** home, bool* several = nullptr);
  // Takes a borrowed statement back, reset and its bindings cleared, to be kept for the next use.
  void GiveBack(std::vector<sqlite3_stmt*>* home, sqlite3_stmt* stmt);

 private:
  bool Open();
  bool OpenConnection(bool immutable);
  bool Prepare(FileKind kind);
  bool Migrate();
  bool Verify();
  void ReportNotOurs();
  static int WaitForLock(void* self, int attempts);
  void FinalizeKept();

  std::string path_;
  sqlite3* db_ = nullptr;
  std::recursive_mutex mutex_;
  bool readOnly_ = false;
  bool reportedDamage_ = false;
  bool reportedReadOnly_ = false;
  bool lockStuck_ = false;  // a write failed on the lock, and none has got through since
  std::chrono::steady_clock::time_point waitingSince_;
  std::mutex keptMutex_;  // the kept statements are borrowed from any thread
  // By their text, those not lent out. Entries stay until the database goes: borrowers hold them.
  std::map<std::string, std::vector<sqlite3_stmt*>, std::less<>> kept_;
};

// A read transaction held for the object's life: what is read meanwhile is one state of the
// database, while other processes go on writing. Inside a transaction already, it adds nothing.
class ReadSnapshot {
 public:
  explicit ReadSnapshot(Database& db);
  ~ReadSnapshot();
  ReadSnapshot(const ReadSnapshot&) = delete;
  ReadSnapshot& operator=(const ReadSnapshot&) = delete;

 private:
  Database& db_;
  std::unique_lock<std::recursive_mutex> lock_;
  bool began_ = false;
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
