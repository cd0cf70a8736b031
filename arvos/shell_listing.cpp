// The shell's listings: every object, or the desktop's tree, one row at a time, so that a
// listing of a million objects holds as little as one of ten.
#include <memory>
#include <string>
#include <vector>

#include "arvos/database.h"
#include "arvos/shell.h"

namespace arvos {
namespace {

constexpr const char* kEveryObject =
    "SELECT o.handle, o.class, o.title, o.object_id, o.location, o.setup, o.open, f.object_id "
    "FROM shell_objects o LEFT JOIN shell_objects f ON f.handle = o.location ORDER BY o.handle";
// The tops of the tree: what lies in no folder. Each is looked up through the folders' index.
constexpr const char* kTops =
    "SELECT handle, class, title, object_id, location, setup, open FROM shell_objects "
    "WHERE location IS NULL OR location = 0 ORDER BY handle";
// What a folder holds after the handle `?2`, through the folders' index in handle order.
constexpr const char* kHeldAfter =
    "SELECT handle, class, title, object_id, location, setup, open FROM shell_objects "
    "WHERE location = ?1 AND handle > ?2 ORDER BY handle";
constexpr const char* kCount = "SELECT count(*) FROM shell_objects";
// What the desktop does not lead to, read only when the count says there is some.
constexpr const char* kOutside =
    "WITH RECURSIVE reached(handle) AS ("
    "  SELECT handle FROM shell_objects WHERE location IS NULL OR location = 0"
    "  UNION SELECT o.handle FROM shell_objects o JOIN reached r ON o.location = r.handle) "
    "SELECT handle FROM shell_objects WHERE handle NOT IN reached ORDER BY handle";

// The row the statement stands on; `scratch` holds a setup that had to be written anew.
ObjectRow ReadRow(Statement& q, std::string& scratch, bool withFolderId) {
  ObjectRow row;
  row.handle = static_cast<ObjectHandle>(q.ColumnInt(0));
  row.className = q.ColumnBytes(1);
  row.title = q.ColumnBytes(2);
  row.objectId = q.ColumnBytes(3);
  row.location = static_cast<ObjectHandle>(q.ColumnInt(4));
  row.setup = NormalSetup(q.ColumnBytes(5), scratch);
  row.open = q.ColumnInt(6) != 0;
  if (withFolderId) row.locationId = q.ColumnBytes(7);
  return row;
}

// Deeper than this, a level lets its cursor go while what it holds is walked, and finds its
// place again by the last handle it gave: a chain of thousands of folders keeps a few dozen
// statements open, not thousands.
constexpr std::size_t kOpenLevels = 64;

struct Level {
  ObjectHandle folder = 0;
  ObjectHandle last = 0;
  std::unique_ptr<Statement> cursor;
};

}  // namespace

Shell::Listed Shell::VisitObjects(const std::function<bool(const ObjectRow& row)>& visit) {
  ReadSnapshot snapshot(db_);
  Listed listed;
  std::string scratch;
  Statement q(db_, kEveryObject);
  while (q.Step()) {
    ++listed.rows;
    if (!visit(ReadRow(q, scratch, true))) break;
  }
  listed.failed = !q.Ok() || q.Failed();
  return listed;
}

Shell::Listed Shell::VisitTree(const std::function<bool(const ObjectRow& row, std::size_t depth)>& visit,
                               std::size_t named, Outside* outside) {
  ReadSnapshot snapshot(db_);
  Listed listed;
  std::string scratch;
  bool going = true;
  Statement tops(db_, kTops);
  std::vector<Level> stack;
  while (going && !listed.failed && tops.Step()) {
    ++listed.rows;
    const ObjectRow top = ReadRow(tops, scratch, false);
    going = visit(top, 0);
    stack.push_back({top.handle, 0, nullptr});
    while (going && !stack.empty()) {
      Level& level = stack.back();
      if (!level.cursor) {
        level.cursor = std::make_unique<Statement>(db_, kHeldAfter);
        level.cursor->Bind(1, std::int64_t{level.folder}).Bind(2, std::int64_t{level.last});
      }
      if (!level.cursor->Step()) {
        listed.failed = !level.cursor->Ok() || level.cursor->Failed();
        if (listed.failed) break;
        stack.pop_back();
        continue;
      }
      ++listed.rows;
      const ObjectRow row = ReadRow(*level.cursor, scratch, false);
      level.last = row.handle;
      going = visit(row, stack.size());
      if (stack.size() >= kOpenLevels) level.cursor.reset();
      stack.push_back({row.handle, 0, nullptr});
    }
    stack.clear();
  }
  listed.failed = listed.failed || !tops.Ok() || tops.Failed();
  if (!going || listed.failed || !outside) return listed;
  Statement count(db_, kCount);
  const std::size_t all = count.Step() ? static_cast<std::size_t>(count.ColumnInt(0)) : 0;
  if (all <= listed.rows) return listed;
  Statement lost(db_, kOutside);
  while (lost.Step()) {
    if (outside->first.size() < named) outside->first.push_back(static_cast<ObjectHandle>(lost.ColumnInt(0)));
    ++outside->count;
  }
  listed.failed = lost.Failed() || count.Failed();
  return listed;
}

}  // namespace arvos
