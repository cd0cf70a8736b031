// A look at a database file from outside the host: a connection of the test's own, so that an
// answer is the file's and not what the host keeps in memory.
#pragma once

#include <sqlite3.h>

#include <string>

namespace testing_support {

// The first column of the first row of `sql` run on the file; "(cannot open)" or "(no answer)".
inline std::string QueryFile(const std::string& path, const char* sql) {
  sqlite3* db = nullptr;
  std::string answer = "(cannot open)";
  if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK) {
    sqlite3_stmt* stmt = nullptr;
    answer = "(no answer)";
    if (sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr) == SQLITE_OK && sqlite3_step(stmt) == SQLITE_ROW)
      answer = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0));
    sqlite3_finalize(stmt);
  }
  sqlite3_close(db);
  return answer;
}

}  // namespace testing_support
