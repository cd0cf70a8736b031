#include "arvos/profile.h"

#include <sqlite3.h>

#include "arvos/database.h"

namespace arvos {

Profile::Profile(Database& db) : db_(db) {}

std::optional<std::uint32_t> Profile::QuerySize(std::string_view app, const std::string* key) {
  std::lock_guard lock(db_.Lock());
  if (key) {
    Statement q(db_, "SELECT length(value) FROM profile WHERE app = ?1 AND key = ?2");
    q.Bind(1, app).Bind(2, *key);
    if (!q.Step()) return std::nullopt;
    return static_cast<std::uint32_t>(q.ColumnInt(0));
  }
  ForgetList();
  Statement q(db_, "SELECT key FROM profile WHERE app = ?1 ORDER BY id");
  q.Bind(1, app);
  while (q.Step()) {
    std::string_view name = q.ColumnBytes(0);
    snapshot_.names.append(name);
    snapshot_.lengths.push_back(static_cast<std::uint32_t>(name.size()));
  }
  if (q.Failed() || snapshot_.lengths.empty()) {
    ForgetList();
    return std::nullopt;
  }
  snapshot_.app = app;
  snapshot_.stamp = db_.CommitStamp();
  // Inside a transaction the list may yet be rolled back, which no stamp would show.
  snapshot_.held = sqlite3_get_autocommit(db_.Handle()) != 0;
  // Each name with its NUL, and the closing NUL.
  return static_cast<std::uint32_t>(snapshot_.names.size() + snapshot_.lengths.size() + 1);
}

std::optional<std::string> Profile::ReadValue(std::string_view app, std::string_view key) {
  std::lock_guard lock(db_.Lock());
  Statement q(db_, "SELECT value FROM profile WHERE app = ?1 AND key = ?2");
  q.Bind(1, app).Bind(2, key);
  if (!q.Step()) return std::nullopt;
  return std::string(q.ColumnBytes(0));
}

std::vector<std::string> Profile::KeyNames(std::string_view app) {
  std::vector<std::string> names;
  VisitKeyNames(app, [&names](std::string_view name) {
    names.emplace_back(name);
    return true;
  });
  return names;
}

std::size_t Profile::VisitKeyNames(std::string_view app, const std::function<bool(std::string_view name)>& visit) {
  std::lock_guard lock(db_.Lock());
  std::size_t visited = 0;
  // A database closed at the program's end has no connection to ask.
  if (snapshot_.held && db_.Usable() && snapshot_.app == app && sqlite3_get_autocommit(db_.Handle()) != 0 &&
      snapshot_.stamp == db_.CommitStamp()) {
    // Taken out while it is walked: a visitor may use the profile, even ask for a list again.
    ListSnapshot list = std::exchange(snapshot_, {});
    std::size_t at = 0;
    for (std::uint32_t length : list.lengths) {
      ++visited;
      if (!visit(std::string_view(list.names).substr(at, length))) break;
      at += length;
    }
    if (!snapshot_.held) {
      snapshot_ = std::move(list);
      ForgetList();
    }
    return visited;
  }
  ForgetList();
  Statement q(db_, "SELECT key FROM profile WHERE app = ?1 ORDER BY id");
  q.Bind(1, app);
  while (q.Step()) {
    ++visited;
    if (!visit(q.ColumnBytes(0))) break;
  }
  return visited;
}

// Keeps the snapshot's memory: a long list asked for again is then copied into pages already
// mapped, which costs this machine far less than fresh ones.
void Profile::ForgetList() {
  snapshot_.held = false;
  snapshot_.app.clear();
  snapshot_.names.clear();
  snapshot_.lengths.clear();
}

std::vector<std::string> Profile::Applications() {
  std::lock_guard lock(db_.Lock());
  std::vector<std::string> apps;
  Statement q(db_, "SELECT app FROM profile GROUP BY app ORDER BY min(id)");
  while (q.Step()) apps.emplace_back(q.ColumnBytes(0));
  return apps;
}

bool Profile::VisitAll(
    const std::function<bool(std::string_view app, std::string_view key, std::string_view value)>& visit) {
  ReadSnapshot snapshot(db_);
  // The applications are few beside their keys: each one's keys are then read through the index
  // in insertion order, one row at a time.
  Statement apps(db_, "SELECT app FROM profile GROUP BY app ORDER BY min(id)");
  bool going = true;
  while (going && apps.Step()) {
    Statement keys(db_, "SELECT key, value FROM profile WHERE app = ?1 ORDER BY id");
    std::string_view app = apps.ColumnBytes(0);
    keys.Bind(1, app);
    while (going && keys.Step()) going = visit(app, keys.ColumnBytes(0), keys.ColumnBytes(1));
    if (!keys.Ok() || keys.Failed()) return false;
  }
  return apps.Ok() && !apps.Failed();
}

bool Profile::Write(std::string_view app, std::string_view key, std::string_view value) {
  Transaction t(db_);
  Statement w(db_,
              "INSERT INTO profile (app, key, value) VALUES (?1, ?2, ?3) "
              "ON CONFLICT (app, key) DO UPDATE SET value = excluded.value");
  w.Bind(1, app).Bind(2, key).Bind(3, value);
  return t.Ok() && w.Run() && t.Commit();
}

bool Profile::DeleteKey(std::string_view app, std::string_view key) {
  Transaction t(db_);
  Statement d(db_, "DELETE FROM profile WHERE app = ?1 AND key = ?2");
  d.Bind(1, app).Bind(2, key);
  return t.Ok() && d.Run() && sqlite3_changes(db_.Handle()) > 0 && t.Commit();
}

bool Profile::DeleteApplication(std::string_view app) {
  Transaction t(db_);
  Statement d(db_, "DELETE FROM profile WHERE app = ?1");
  d.Bind(1, app);
  return t.Ok() && d.Run() && sqlite3_changes(db_.Handle()) > 0 && t.Commit();
}

}  // namespace arvos
