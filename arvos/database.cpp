#include "arvos/database.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <thread>

#include "arvos/fork_guard.h"
#include "arvos/report.h"
#include "arvos/schema.h"

namespace arvos {
namespace {

constexpr int kWalRetryMs = 10;

thread_local ReturnCode tLastFailure = code::kOk;

// Switches the file to WAL; the SQLite result. Two processes creating the file at once both
// hold a read lock when they switch, and SQLite answers one BUSY at once, without the busy
// handler (waiting there could deadlock); the other is done in moments, so retry for the wait.
int SwitchToWal(sqlite3* db) {
  int rc = SQLITE_BUSY;
  for (int waitedMs = 0; waitedMs <= kLockWait.count(); waitedMs += kWalRetryMs) {
    rc = sqlite3_exec(db, "PRAGMA journal_mode=WAL", nullptr, nullptr, nullptr);
    if ((rc & 0xff) != SQLITE_BUSY) return rc;
    sqlite3_sleep(kWalRetryMs);
  }
  return rc;
}

bool Denied(const std::filesystem::path& path) {
  return ::access(path.c_str(), W_OK) != 0 && (errno == EACCES || errno == EROFS || errno == EPERM);
}

// Whether the database can be written: the file (when there is one) and its folder, where SQLite
// keeps the journal. A symbolic link is followed, as SQLite does.
bool Writable(const std::string& path) {
  namespace fs = std::filesystem;
  std::error_code ec;
  fs::path file = fs::weakly_canonical(path, ec);
  if (ec) file = path;
  fs::path folder = file.has_parent_path() ? file.parent_path() : fs::path(".");
  return !(fs::exists(file, ec) && Denied(file)) && !Denied(folder);
}

// SQLite's own calls that open and close the database's files (the file, its journal and
// shared memory, the folder it syncs): each descriptor is kept from the processes that a
// module's code forks, which would otherwise hold the journal and the database open for as long
// as they live.
int GuardedOpen(const char* file, int flags, int mode) {
  const int fd = ::open(file, flags, static_cast<mode_t>(mode));
  GuardDescriptor(fd);
  return fd;
}

int GuardedClose(int fd) {
  UnguardDescriptor(fd);
  return ::close(fd);
}

// Before the first connection: the calls are the whole process's.
void GuardDatabaseFiles() {
  static std::once_flag once;
  std::call_once(once, [] {
    sqlite3_vfs* vfs = sqlite3_vfs_find(nullptr);
    if (!vfs || vfs->iVersion < 3 || !vfs->xSetSystemCall) return;
    vfs->xSetSystemCall(vfs, "open", reinterpret_cast<sqlite3_syscall_ptr>(&GuardedOpen));
    vfs->xSetSystemCall(vfs, "close", reinterpret_cast<sqlite3_syscall_ptr>(&GuardedClose));
  });
}

// The path as the file name of an SQLite URI.
std::string UriPath(const std::string& path) {
  std::string uri;
  for (char c : path) {
    if (c == '%') uri += "%25";
    else if (c == '?') uri += "%3f";
    else if (c == '#') uri += "%23";
    else uri += c;
  }
  return uri;
}

}  // namespace

Statement::Statement(Database& db, const char* sql) : db_(db) {
  if (db.Usable()) stmt_ = db.Borrow(sql, &home_);
}

Statement::~Statement() {
  if (stmt_) db_.GiveBack(home_, stmt_);
}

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
    FinalizeKept();
    sqlite3_close(db_);
    db_ = nullptr;
  }
}

Database::~Database() {
  FinalizeKept();
  sqlite3_close(db_);
}

sqlite3_stmt* Database::Borrow(const char* sql, std::vector<sqlite3_stmt*>** home, bool* several) {
  {
    std::lock_guard lock(keptMutex_);
    auto it = kept_.find(std::string_view(sql));
    if (it == kept_.end()) it = kept_.emplace(sql, std::vector<sqlite3_stmt*>{}).first;
    *home = &it->second;
    if (!it->second.empty()) {
      sqlite3_stmt* stmt = it->second.back();
      it->second.pop_back();
      return stmt;
    }
  }
  sqlite3_stmt* stmt = nullptr;
  const char* tail = nullptr;
  int rc = sqlite3_prepare_v3(db_, sql, -1, SQLITE_PREPARE_PERSISTENT, &stmt, &tail);
  if (rc != SQLITE_OK) {
    ReportFailure(rc, "preparing a query");
    return nullptr;
  }
  while (tail && (*tail == ' ' || *tail == '\n' || *tail == ';')) ++tail;
  if (tail && *tail) {
    sqlite3_finalize(stmt);
    if (several) *several = true;
    else ReportFailure(SQLITE_MISUSE, "preparing a query");
    return nullptr;
  }
  return stmt;
}

void Database::GiveBack(std::vector<sqlite3_stmt*>* home, sqlite3_stmt* stmt) {
  // The step's failure was seen and reported by the borrower; reset only repeats it.
  sqlite3_reset(stmt);
  sqlite3_clear_bindings(stmt);
  std::lock_guard lock(keptMutex_);
  home->push_back(stmt);
}

// A connection with statements left cannot be closed.
void Database::FinalizeKept() {
  std::lock_guard lock(keptMutex_);
  for (auto& [sql, statements] : kept_) {
    for (sqlite3_stmt* stmt : statements) sqlite3_finalize(stmt);
    statements.clear();
  }
}

ReturnCode Database::LastFailure() { return tLastFailure; }

bool Database::Open() {
  if (path_.empty()) return false;
  readOnly_ = !Writable(path_);
  if (readOnly_) ReportFailure(SQLITE_READONLY, "opening");
  if (!OpenConnection(false)) return false;
  FileIdentity identity = IdentifyFile(db_);
  if (identity.kind == FileKind::kUnreadable && readOnly_) {
    // A read-only file in WAL mode cannot be read the usual way without its shared-memory file,
    // which cannot be made here; what the file itself holds can still be read as unchanging.
    FinalizeKept();
    sqlite3_close(db_);
    db_ = nullptr;
    if (!OpenConnection(true)) return false;
    identity = IdentifyFile(db_);
  }
  switch (identity.kind) {
    case FileKind::kUnreadable:
      ReportFailure(identity.rc, "opening");
      return false;
    case FileKind::kForeign:
      ReportNotOurs();
      return false;
    case FileKind::kEmpty:
      if (readOnly_) return false;  // nothing to read, and said already
      break;
    default:
      break;
  }
  return Prepare(identity.kind) && Verify();
}

bool Database::OpenConnection(bool immutable) {
  GuardDatabaseFiles();
  int flags = SQLITE_OPEN_FULLMUTEX | (readOnly_ ? SQLITE_OPEN_READONLY : SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
  std::string name = path_;
  if (immutable) {
    flags |= SQLITE_OPEN_URI;
    name = "file:" + UriPath(path_) + "?immutable=1";
  }
  int rc = sqlite3_open_v2(name.c_str(), &db_, flags, nullptr);
  if (rc != SQLITE_OK) {
    ReportFailure(rc, "opening");
    return false;
  }
  sqlite3_busy_handler(db_, &Database::WaitForLock, this);
  return true;
}

// A file that can be written is put in WAL mode and given what its schema lacks; one that is
// current needs no write lock for that, so opening never waits on another process's writer.
bool Database::Prepare(FileKind kind) {
  if (readOnly_) return true;
  int rc = SwitchToWal(db_);
  if (rc != SQLITE_OK) {
    ReportFailure(rc, "opening");
    return false;
  }
  if (!Exec("PRAGMA synchronous=FULL")) return false;
  return kind == FileKind::kCurrent || Migrate();
}

// Another process may have prepared the file meanwhile: it is looked at again under the lock.
bool Database::Migrate() {
  if (!Exec("BEGIN IMMEDIATE")) return false;
  FileIdentity identity = IdentifyFile(db_);
  bool ok = false;
  if (identity.kind == FileKind::kCurrent) {
    ok = true;
  } else if (identity.kind == FileKind::kForeign) {
    ReportNotOurs();
  } else if (identity.kind == FileKind::kUnreadable) {
    ReportFailure(identity.rc, "opening");
  } else {
    ok = Exec(SchemaScript());
  }
  if (ok && Exec("COMMIT")) return true;
  sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
  return false;
}

// Up to this size the whole file is checked on every open.
constexpr std::int64_t kWholeCheckBytes = 16 << 20;

// The file's structure is checked before anything is read or changed, so that damage is said at
// once and not in the middle of an installation: a usual profile is tens of kilobytes, and even
// a crowded one of 16 MiB is checked in some 20 ms. Beyond that the check would cost every
// program's start in proportion to the desktop's objects (a tenth of a second at a million), so
// a larger file is opened on its identification alone (its header and schema), and damage in it
// is said by the read that meets it, as every read says it.
bool Database::Verify() {
  Statement size(*this, "SELECT page_count * page_size FROM pragma_page_count, pragma_page_size");
  if (!size.Step()) return false;
  if (size.ColumnInt(0) > kWholeCheckBytes) return true;
  Statement check(*this, "PRAGMA quick_check");
  if (!check.Step()) return false;
  if (check.ColumnBytes(0) == "ok") return true;
  ReportFailure(SQLITE_CORRUPT, "checking");
  return false;
}

bool Database::CloseIfIdle() {
  std::unique_lock lock(mutex_, std::try_to_lock);
  if (!lock.owns_lock()) return false;
  if (!db_) return true;
  if (sqlite3_get_autocommit(db_) == 0) return false;
  // Closing folds the journal back only for the last connection to the file; with another
  // process still on it, what no reader needs is folded back now, without waiting for anyone.
  sqlite3_wal_checkpoint_v2(db_, nullptr, SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr);
  FinalizeKept();
  if (sqlite3_close(db_) != SQLITE_OK) return false;
  db_ = nullptr;
  return true;
}

// SQLite's own busy wait sleeps up to 100 ms between tries, so among several busy writers one
// can lose every try; short sleeps give each a fair chance within the bound.
int Database::WaitForLock(void* self, int attempts) {
  auto* db = static_cast<Database*>(self);
  auto now = std::chrono::steady_clock::now();
  if (attempts == 0) db->waitingSince_ = now;
  if (now - db->waitingSince_ >= (db->lockStuck_ ? kLockWaitWhileStuck : kLockWait)) return 0;
  std::this_thread::sleep_for(std::chrono::milliseconds(attempts < 20 ? 1 : 5));
  return 1;
}

bool Database::Exec(const char* sql) {
  if (!db_) return false;
  int rc = SQLITE_OK;
  bool several = false;
  std::vector<sqlite3_stmt*>* home = nullptr;
  if (sqlite3_stmt* stmt = Borrow(sql, &home, &several)) {
    while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
    }
    if (rc == SQLITE_DONE) rc = SQLITE_OK;
    GiveBack(home, stmt);
  } else if (several) {
    rc = sqlite3_exec(db_, sql, nullptr, nullptr, nullptr);  // a script, run once
  } else {
    return false;
  }
  if (rc != SQLITE_OK) {
    ReportFailure(rc, "using");
    return false;
  }
  return true;
}

void Database::ReportNotOurs() {
  tLastFailure = code::kAccessDenied;
  ReportError("the profile database " + PrintableBytes(path_) +
              " belongs to another program (it holds tables that are not the host's); it is left as it is: "
              "move it or the link away, then run 'arvos init'");
}

void Database::ReportFailure(int rc, std::string_view during) {
  int primary = rc & 0xff;
  if (primary == SQLITE_BUSY || primary == SQLITE_LOCKED) {
    tLastFailure = code::kLockViolation;
    if (lockStuck_) return;
    lockStuck_ = true;
    ReportError("the profile database " + PrintableBytes(path_) + " is locked by another program: a change waited " +
                std::to_string(kLockWait.count() / 1000) + " seconds and was not made");
    return;
  }
  tLastFailure = code::kAccessDenied;
  if (primary == SQLITE_READONLY || (readOnly_ && primary == SQLITE_CANTOPEN)) {
    if (reportedReadOnly_) return;
    reportedReadOnly_ = true;
    std::string folder = std::filesystem::path(path_).parent_path().string();
    ReportError("the host root " + PrintableBytes(folder) + " is not writable: the profile database " +
                PrintableBytes(path_) + " is only read, and nothing can be installed, removed or changed");
    return;
  }
  bool damage = primary == SQLITE_CORRUPT || primary == SQLITE_NOTADB;
  if (damage) {
    if (reportedDamage_) return;
    reportedDamage_ = true;
    ReportError("the profile database " + PrintableBytes(path_) + " is damaged (" + sqlite3_errstr(rc) +
                "); it is left as it is: repair or move it away, then run 'arvos init'");
    return;
  }
  if (primary == SQLITE_FULL) tLastFailure = code::kDiskFull;
  ReportError("the profile database " + PrintableBytes(path_) + " failed while " + std::string(during) + ": " +
              sqlite3_errstr(rc));
}

Transaction::Transaction(Database& db) : db_(db), lock_(db.Lock()) {
  outer_ = db.Usable() && sqlite3_get_autocommit(db.Handle()) != 0;
  if (db.Usable() && db.ReadOnly()) {
    db.ReportFailure(SQLITE_READONLY, "writing");
    return;
  }
  // IMMEDIATE takes the write lock up front, so two processes never deadlock upgrading a read.
  ok_ = db.Usable() && db.Exec(outer_ ? "BEGIN IMMEDIATE" : "SAVEPOINT nested");
}

bool Transaction::Commit() {
  if (!ok_ || done_) return false;
  done_ = true;
  if (!db_.Exec(outer_ ? "COMMIT" : "RELEASE nested")) return false;
  if (outer_) db_.NoteCommitted();
  return true;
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

ReadSnapshot::ReadSnapshot(Database& db) : db_(db), lock_(db.Lock()) {
  began_ = db.OutsideTransaction() && db.Exec("BEGIN");
}

ReadSnapshot::~ReadSnapshot() {
  if (began_) db_.Exec("COMMIT");
}

std::pair<std::int64_t, std::int64_t> Database::CommitStamp() {
  Statement q(*this, "PRAGMA data_version");
  std::int64_t version = q.Step() ? q.ColumnInt(0) : -1;
  return {version, db_ ? sqlite3_total_changes64(db_) : -1};
}

bool Database::OutsideTransaction() { return db_ && sqlite3_get_autocommit(db_) != 0; }

}  // namespace arvos
