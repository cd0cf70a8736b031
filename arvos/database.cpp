#include "arvos/database.h"

#include "arvos/report.h"

namespace arvos {
namespace {

// Long enough for another installer's whole transaction; short enough to report a stuck peer.
constexpr int kBusyTimeoutMs = 30000;
constexpr int kWalRetryMs = 10;

constexpr const char* kSchema = R"sql(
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
)sql";

// Switches the file to WAL; the SQLite result. Two processes creating the file at once both
// hold a read lock when they switch, and SQLite answers one BUSY at once, without the busy
// handler (waiting there could deadlock); the other is done in moments, so retry until the timeout.
int SwitchToWal(sqlite3* db) {
  int rc = SQLITE_BUSY;
  for (int waitedMs = 0; waitedMs <= kBusyTimeoutMs; waitedMs += kWalRetryMs) {
    rc = sqlite3_exec(db, "PRAGMA journal_mode=WAL", nullptr, nullptr, nullptr);
    if ((rc & 0xff) != SQLITE_BUSY) return rc;
    sqlite3_sleep(kWalRetryMs);
  }
  return rc;
}

}  // namespace

Statement::Statement(Database& db, const char* sql) : db_(db) {
  if (!db.Usable()) return;
  int rc = sqlite3_prepare_v2(db.Handle(), sql, -1, &stmt_, nullptr);
  if (rc != SQLITE_OK) {
    db.ReportFailure(rc, "preparing a query");
    stmt_ = nullptr;
  }
}

Statement::~Statement() { sqlite3_finalize(stmt_); }

Statement& Statement::Bind(int index, std::string_view bytes) {
  // A view with no data behind it is still the empty byte string: given as a null pointer,
  // SQLite would bind NULL, which the NOT NULL columns refuse and no comparison matches.
  const char* data = bytes.data() ? bytes.data() : "";
  if (stmt_) sqlite3_bind_blob64(stmt_, index, data, bytes.size(), SQLITE_TRANSIENT);
  return *this;
}

Statement& Statement::Bind(int index, std::int64_t value) {
  if (stmt_) sqlite3_bind_int64(stmt_, index, value);
  return *this;
}

bool Statement::Step() {
  if (!stmt_ || failed_) return false;
  int rc = sqlite3_step(stmt_);
  if (rc == SQLITE_ROW) return true;
  if (rc != SQLITE_DONE) {
    failed_ = true;
    db_.ReportFailure(rc, "reading or writing");
  }
  return false;
}

bool Statement::Run() {
  while (Step()) {
  }
  return stmt_ && !failed_;
}

std::string_view Statement::ColumnBytes(int column) {
  const void* data = sqlite3_column_blob(stmt_, column);
  int size = sqlite3_column_bytes(stmt_, column);
  if (!data) return {};
  return {static_cast<const char*>(data), static_cast<std::size_t>(size)};
}

std::int64_t Statement::ColumnInt(int column) { return sqlite3_column_int64(stmt_, column); }

Database::Database(std::string path) : path_(std::move(path)) {
  if (!Open()) {
    sqlite3_close(db_);
    db_ = nullptr;
  }
}

Database::~Database() { sqlite3_close(db_); }

bool Database::Open() {
  int rc = sqlite3_open_v2(path_.c_str(), &db_,
                           SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX, nullptr);
  if (rc != SQLITE_OK) {
    ReportFailure(rc, "opening");
    return false;
  }
  sqlite3_busy_timeout(db_, kBusyTimeoutMs);
  // Switching reads the file's header and the schema check its pages, so a file that is not a
  // database or is damaged is caught here rather than in the middle of an installation.
  rc = SwitchToWal(db_);
  if (rc != SQLITE_OK) {
    ReportFailure(rc, "opening");
    return false;
  }
  return Exec("PRAGMA synchronous=FULL") && Exec(kSchema) && Verify();
}

bool Database::Verify() {
  Statement check(*this, "PRAGMA quick_check");
  if (!check.Step()) return false;
  if (check.ColumnBytes(0) == "ok") return true;
  ReportFailure(SQLITE_CORRUPT, "checking");
  return false;
}

bool Database::Exec(const char* sql) {
  if (!db_) return false;
  int rc = sqlite3_exec(db_, sql, nullptr, nullptr, nullptr);
  if (rc != SQLITE_OK) {
    ReportFailure(rc, "using");
    return false;
  }
  return true;
}

void Database::ReportFailure(int rc, std::string_view during) {
  int primary = rc & 0xff;
  bool damage = primary == SQLITE_CORRUPT || primary == SQLITE_NOTADB;
  if (damage) {
    if (reportedDamage_) return;
    reportedDamage_ = true;
    ReportError("the profile database " + path_ + " is damaged (" + sqlite3_errstr(rc) +
                "); it is left as it is: repair or move it away, then run 'arvos init'");
    return;
  }
  ReportError("the profile database " + path_ + " failed while " + std::string(during) + ": " +
              sqlite3_errstr(rc));
}

Transaction::Transaction(Database& db) : db_(db), lock_(db.Lock()) {
  outer_ = db.Usable() && sqlite3_get_autocommit(db.Handle()) != 0;
  // IMMEDIATE takes the write lock up front, so two processes never deadlock upgrading a read.
  ok_ = db.Usable() && db.Exec(outer_ ? "BEGIN IMMEDIATE" : "SAVEPOINT nested");
}

bool Transaction::Commit() {
  if (!ok_ || done_) return false;
  done_ = true;
  return db_.Exec(outer_ ? "COMMIT" : "RELEASE nested");
}

Transaction::~Transaction() {
  if (!ok_ || done_) return;
  if (outer_) {
    db_.Exec("ROLLBACK");
  } else {
    db_.Exec("ROLLBACK TO nested");
    db_.Exec("RELEASE nested");
  }
}

}  // namespace arvos
