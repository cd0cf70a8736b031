// The user profile: applications holding keys with byte-string values, in profile.db.
// Names are compared byte for byte; key-name lists come in insertion order.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace arvos {

class Database;

class Profile {
 public:
  explicit Profile(Database& db);

  // Size of a key's value in bytes; with no key, of the application's key-name list
  // (every name with its NUL, and the closing NUL). Empty when the entry is absent.
  std::optional<std::uint32_t> QuerySize(std::string_view app, const std::string* key);
  std::optional<std::string> ReadValue(std::string_view app, std::string_view key);
  std::vector<std::string> KeyNames(std::string_view app);
  // Calls visit(name) for each key name of the application in insertion order until it answers
  // false; the names visited. The names are only valid during the call.
  std::size_t VisitKeyNames(std::string_view app, const std::function<bool(std::string_view name)>& visit);
  std::vector<std::string> Applications();
  // Calls visit(app, key, value) for every key of every application, the applications in the
  // order of their first key and each one's keys in insertion order, all from one state of the
  // database, until it answers false. The texts are only valid during the call. False when a
  // read failed (reported).
  bool VisitAll(const std::function<bool(std::string_view app, std::string_view key, std::string_view value)>& visit);

  // Writes (inserting or replacing) a value; an existing key keeps its place in the list.
  bool Write(std::string_view app, std::string_view key, std::string_view value);
  // False when there was nothing to delete.
  bool DeleteKey(std::string_view app, std::string_view key);
  bool DeleteApplication(std::string_view app);

  Database& Db() { return db_; }

 private:
  // The key-name list the last size question read, kept for the list that usually follows it,
  // so that a long list is read from the database once. It stands for the list only while
  // nothing has been committed since, by this connection or any other.
  struct ListSnapshot {
    std::string app;
    std::string names;                  // the names one after another
    std::vector<std::uint32_t> lengths;  // each name's length, in order
    std::pair<std::int64_t, std::int64_t> stamp;
    bool held = false;
  };
  void ForgetList();

  Database& db_;
  ListSnapshot snapshot_;
};

}  // namespace arvos
