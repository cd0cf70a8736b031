// The shell's objects: creation, setup, lookup, destruction, and their records in the profile.
#include <array>
#include <atomic>
#include <set>
#include <string>

#include "arvos/database.h"
#include "arvos/module_calls.h"
#include "arvos/profile.h"
#include "arvos/report.h"
#include "arvos/shell.h"

namespace arvos {
namespace {

constexpr std::string_view kObjectIdKey = "OBJECTID";
constexpr std::string_view kOpenKey = "OPEN";

ShellObject ReadObject(Statement& q) {
  ShellObject o;
  o.handle = static_cast<ObjectHandle>(q.ColumnInt(0));
  o.className = q.ColumnBytes(1);
  o.title = q.ColumnBytes(2);
  o.objectId = q.ColumnBytes(3);
  o.location = static_cast<ObjectHandle>(q.ColumnInt(4));
  o.setup = ParseSetup(q.ColumnBytes(5)).value_or(SetupPairs{});
  o.open = q.ColumnInt(6) != 0;
  return o;
}

constexpr const char* kSelectObject = "SELECT handle, class, title, object_id, location, setup, open FROM shell_objects";

std::string TemplateKey(const ShellObject& o) { return o.className + ":" + std::to_string(o.handle); }

// OPEN is an action, not a property the object keeps.
SetupPairs WithoutOpen(const SetupPairs& pairs) {
  SetupPairs kept;
  for (const auto& pair : pairs)
    if (pair.first != kOpenKey) kept.push_back(pair);
  return kept;
}

// A stored handle value: decimal text with its zero, never empty.
std::string HandleValue(ObjectHandle handle) {
  std::string text = std::to_string(handle);
  text.push_back('\0');
  return text;
}

void (*gOpenObserver)(const ShellObject&) = nullptr;

// Set from any thread while another may be telling: atomic, and the count beside it costs one
// increment a change when nobody watches.
// Filled once at the host's start and read on every change from any thread: slots, not a
// container that could move while it is read.
std::array<std::atomic<ChangeObserver>, 4> gChangeObservers{};
std::atomic<std::uint64_t> gChangeCount{0};

bool Opens(std::string_view setup) {
  auto pairs = ParseSetup(setup);
  return pairs && SetupValue(*pairs, kOpenKey).has_value();
}

}  // namespace

bool IsTemplate(const ShellObject& o) { return SetupValue(o.setup, "TEMPLATE") == "YES"; }

void SetOpenObserver(void (*observer)(const ShellObject& object)) { gOpenObserver = observer; }

bool AddChangeObserver(ChangeObserver observer) {
  for (auto& slot : gChangeObservers) {
    ChangeObserver empty = nullptr;
    if (slot.compare_exchange_strong(empty, observer) || empty == observer) return true;
  }
  return false;
}

std::uint64_t ShellChangeCount() { return gChangeCount.load(); }

bool Shell::Told(bool changed, ObjectHandle opened) {
  if (!changed) return false;
  ++gChangeCount;
  for (const auto& slot : gChangeObservers)
    if (ChangeObserver observer = slot.load()) observer(opened);
  return true;
}

std::optional<ShellObject> Shell::Object(ObjectHandle handle) {
  std::lock_guard lock(db_.Lock());
  Statement q(db_, (std::string(kSelectObject) + " WHERE handle = ?1").c_str());
  q.Bind(1, std::int64_t{handle});
  if (!q.Step()) return std::nullopt;
  return ReadObject(q);
}

std::vector<ShellObject> Shell::Objects() {
  std::lock_guard lock(db_.Lock());
  std::vector<ShellObject> objects;
  Statement q(db_, (std::string(kSelectObject) + " ORDER BY handle").c_str());
  while (q.Step()) objects.push_back(ReadObject(q));
  return objects;
}

std::vector<ShellObject> Shell::ObjectsOf(std::string_view className) {
  std::lock_guard lock(db_.Lock());
  std::vector<ShellObject> objects;
  Statement q(db_, (std::string(kSelectObject) + " WHERE class = ?1 ORDER BY handle").c_str());
  q.Bind(1, className);
  while (q.Step()) objects.push_back(ReadObject(q));
  return objects;
}

ObjectHandle Shell::QueryObject(std::string_view objectId) {
  std::lock_guard lock(db_.Lock());
  Statement q(db_, "SELECT handle FROM shell_objects WHERE object_id = ?1");
  q.Bind(1, objectId);
  return q.Step() ? static_cast<ObjectHandle>(q.ColumnInt(0)) : 0;
}

std::vector<ObjectHandle> Shell::Children(ObjectHandle folder) {
  std::lock_guard lock(db_.Lock());
  std::vector<ObjectHandle> children;
  Statement q(db_, "SELECT handle FROM shell_objects WHERE location = ?1 ORDER BY handle");
  q.Bind(1, std::int64_t{folder});
  while (q.Step()) children.push_back(static_cast<ObjectHandle>(q.ColumnInt(0)));
  return children;
}

namespace {

// A hook's name, as messages about it say it.
const char* HookName(ArvosObjectHook ArvosClassDescriptor::*hook) {
  if (hook == &ArvosClassDescriptor::created) return "created";
  if (hook == &ArvosClassDescriptor::setup) return "setup";
  if (hook == &ArvosClassDescriptor::destroyed) return "destroyed";
  return "opened";
}

}  // namespace

void Shell::Notify(const ShellObject& object, const SetupPairs& pairs, ArvosObjectHook ArvosClassDescriptor::*hook) {
  std::string unloadable;
  const ArvosClassDescriptor* descriptor = Descriptor(object.className, &unloadable);
  // The object still changes (a broken module must not keep its objects from being destroyed);
  // that its class had no say in it is noted.
  if (!descriptor && !unloadable.empty())
    Note("hooks of " + object.className + " skipped for object " + std::to_string(object.handle) + ": its module " +
         unloadable + " cannot be loaded");
  if (!descriptor || !(descriptor->*hook)) return;
  std::string setup = FormatSetup(pairs);
  ArvosObject view{object.handle, object.className.c_str(), object.title.c_str(), setup.c_str()};
  CallModule(object.className, HookName(hook), [&] { (descriptor->*hook)(&HookServices(), &view); });
}

// Outside every transaction: the hook may take its time (show a window), and a hook that fails
// cannot undo an opening that has happened.
void Shell::NotifyOpened(ObjectHandle handle, const SetupPairs& pairs) {
  if (!db_.OutsideTransaction()) {
    Note("opened hook of object " + std::to_string(handle) + " skipped: it was opened inside a transaction");
    return;
  }
  auto object = Object(handle);
  if (!object) return;
  const ArvosClassDescriptor* descriptor = Descriptor(object->className);
  if (!descriptor || descriptor->version < 2 || !descriptor->opened) return;
  std::string setup = FormatSetup(pairs);
  ArvosObject view{object->handle, object->className.c_str(), object->title.c_str(), setup.c_str()};
  CallModule(object->className, HookName(&ArvosClassDescriptor::opened),
             [&] { descriptor->opened(&HookServices(), &view); });
}

bool Shell::Record(const ShellObject& object) {
  if (!object.objectId.empty() && !profile_.Write(kLocationApp, object.objectId, HandleValue(object.handle)))
    return false;
  if (IsTemplate(object) && !profile_.Write(kTemplatesApp, TemplateKey(object), HandleValue(object.handle)))
    return false;
  return true;
}

// Whether the profile holds what Record writes for the object.
bool Shell::Recorded(const ShellObject& object) {
  if (!object.objectId.empty() && profile_.ReadValue(kLocationApp, object.objectId) != HandleValue(object.handle))
    return false;
  return !IsTemplate(object) || profile_.ReadValue(kTemplatesApp, TemplateKey(object)) == HandleValue(object.handle);
}

// Deletes the profile records of `object` that `now` (the object after an update) no longer
// has; without `now`, all of them. A record that still holds is left alone: deleting and
// writing it again would move it to the end of the profile's key list.
void Shell::Unrecord(const ShellObject& object, const ShellObject* now) {
  if (!object.objectId.empty() && (!now || now->objectId != object.objectId))
    profile_.DeleteKey(kLocationApp, object.objectId);
  if (!now || !IsTemplate(*now)) profile_.DeleteKey(kTemplatesApp, TemplateKey(object));
}

std::optional<ObjectHandle> Shell::FindExisting(std::string_view className, const std::string& title,
                                                const std::optional<std::string>& objectId, ObjectHandle location) {
  if (objectId) {
    ObjectHandle handle = QueryObject(*objectId);
    return handle ? std::optional(handle) : std::nullopt;
  }
  Statement q(db_,
              "SELECT handle FROM shell_objects WHERE class = ?1 AND title = ?2 AND location = ?3 "
              "ORDER BY handle LIMIT 1");
  q.Bind(1, className).Bind(2, title).Bind(3, std::int64_t{location});
  if (!q.Step()) return std::nullopt;
  return static_cast<ObjectHandle>(q.ColumnInt(0));
}

ObjectHandle Shell::Insert(std::string_view className, const std::string& title, const SetupPairs& pairs,
                           ObjectHandle location) {
  ShellObject o{0, std::string(className), title, SetupValue(pairs, kObjectIdKey).value_or(""), location,
                WithoutOpen(pairs), SetupValue(pairs, kOpenKey).has_value()};
  Statement w(db_,
              "INSERT INTO shell_objects (class, title, object_id, location, setup, open) "
              "VALUES (?1, ?2, NULLIF(?3, CAST('' AS BLOB)), ?4, ?5, ?6)");
  w.Bind(1, className).Bind(2, title).Bind(3, o.objectId).Bind(4, std::int64_t{location});
  w.Bind(5, FormatSetup(o.setup)).Bind(6, std::int64_t{o.open});
  if (!w.Run()) return 0;
  o.handle = static_cast<ObjectHandle>(sqlite3_last_insert_rowid(db_.Handle()));
  if (!Record(o)) return 0;
  Notify(o, pairs, &ArvosClassDescriptor::created);
  if (o.open && gOpenObserver) gOpenObserver(o);
  return o.handle;
}

bool Shell::Update(ObjectHandle handle, const std::string* title, const SetupPairs& pairs) {
  // The desktop is the shell's own: its id and title are not for programs to change.
  if (handle == kDesktop) return false;
  auto found = Object(handle);
  if (!found) return false;
  ShellObject o = *found;
  MergeSetup(o.setup, WithoutOpen(pairs));
  if (title) o.title = *title;
  o.objectId = SetupValue(o.setup, kObjectIdKey).value_or("");
  o.open = o.open || SetupValue(pairs, kOpenKey).has_value();
  Unrecord(*found, &o);
  // A column that is set has its indexes written again even when its value stays: on a crowded
  // desktop that is two more pages a setup to sync, so the title and the id are set only when
  // they change.
  const bool named = o.title != found->title || o.objectId != found->objectId;
  Statement w(db_, named ? "UPDATE shell_objects SET title = ?2, object_id = NULLIF(?3, CAST('' AS BLOB)), setup = ?4, "
                           "open = ?5 WHERE handle = ?1"
                         : "UPDATE shell_objects SET setup = ?4, open = ?5 WHERE handle = ?1");
  w.Bind(1, std::int64_t{handle}).Bind(2, o.title).Bind(3, o.objectId).Bind(4, FormatSetup(o.setup));
  w.Bind(5, std::int64_t{o.open});
  if (!w.Run() || !Record(o)) return false;
  Notify(o, pairs, &ArvosClassDescriptor::setup);
  if (SetupValue(pairs, kOpenKey) && gOpenObserver) gOpenObserver(o);
  return true;
}

ObjectHandle Shell::CreateObject(std::string_view className, const char* title, std::string_view setup,
                                 std::string_view location, CreateMode mode) {
  ObjectHandle handle = Create(className, title, setup, location, mode);
  bool opened = handle && Opens(setup);
  Told(handle != 0, opened ? handle : 0);
  if (opened) NotifyOpened(handle, *ParseSetup(setup));
  return handle;
}

ObjectHandle Shell::Create(std::string_view className, const char* title, std::string_view setup,
                           std::string_view location, CreateMode mode) {
  auto pairs = ParseSetup(setup);
  if (!pairs) return 0;
  // The class is looked up inside the transaction: another process deregistering it between a
  // lookup and the insert would leave an object whose created hook never ran.
  Transaction t(db_);
  const ArvosClassDescriptor* descriptor = t.Ok() ? Descriptor(className) : nullptr;
  if (!descriptor) return 0;
  std::string titleText = title ? title : descriptor->defaultTitle ? descriptor->defaultTitle : std::string(className);
  ObjectHandle folder = QueryObject(location);
  auto where = folder ? Object(folder) : std::nullopt;
  if (!where || where->className != kFolderClass) return 0;
  auto existing = FindExisting(className, titleText, SetupValue(*pairs, kObjectIdKey), folder);
  if (existing && mode == CreateMode::kFailIfExists) return 0;
  ObjectHandle handle = existing ? (Update(*existing, &titleText, *pairs) ? *existing : 0)
                                 : Insert(className, titleText, *pairs, folder);
  return handle && t.Commit() ? handle : 0;
}

bool Shell::SetObjectData(ObjectHandle handle, std::string_view setup) {
  auto pairs = ParseSetup(setup);
  if (!handle || !pairs) return false;
  bool done = false;
  {
    Transaction t(db_);
    done = t.Ok() && Update(handle, nullptr, *pairs) && t.Commit();
  }
  bool opened = done && SetupValue(*pairs, kOpenKey);
  Told(done, opened ? handle : 0);
  if (opened) NotifyOpened(handle, *pairs);
  return done;
}

std::vector<ObjectHandle> Shell::Contents(ObjectHandle top) {
  // An explicit stack: a chain of folders as deep as a damaged database makes it must not
  // exhaust the thread's.
  struct Level {
    ObjectHandle folder;
    std::vector<ObjectHandle> children;
    std::size_t next = 0;
  };
  std::vector<ObjectHandle> order;
  std::set<ObjectHandle> seen{top};
  std::vector<Level> stack;
  stack.push_back({top, Children(top)});
  while (!stack.empty()) {
    Level& level = stack.back();
    if (level.next == level.children.size()) {
      order.push_back(level.folder);
      stack.pop_back();
      continue;
    }
    ObjectHandle child = level.children[level.next++];
    if (!seen.insert(child).second) {
      // Only a damaged database holds a folder inside itself; the loop is cut where it closes.
      std::string text = "object " + std::to_string(child) + " lies inside itself (its folders form a loop in " +
                         db_.Path() + "); it is taken once";
      // The trace escapes its own lines; stderr gets the root's path as every diagnostic shows it.
      ReportError(PrintableBytes(text));
      Note(text);
      continue;
    }
    stack.push_back({child, Children(child)});
  }
  return order;
}

bool Shell::Remove(ObjectHandle handle) {
  for (ObjectHandle each : Contents(handle)) {
    auto found = Object(each);
    if (!found) return false;
    Notify(*found, found->setup, &ArvosClassDescriptor::destroyed);
    Unrecord(*found);
    Statement d(db_, "DELETE FROM shell_objects WHERE handle = ?1");
    d.Bind(1, std::int64_t{each});
    if (!d.Run()) return false;
  }
  return true;
}

bool Shell::DestroyObject(ObjectHandle handle) {
  if (!handle || handle == kDesktop) return false;
  bool done = false;
  {
    Transaction t(db_);
    done = t.Ok() && Object(handle) && Remove(handle) && t.Commit();
  }
  return Told(done);
}

bool Shell::CloseObject(ObjectHandle handle) {
  bool done = false;
  {
    Transaction t(db_);
    Statement w(db_, "UPDATE shell_objects SET open = 0 WHERE handle = ?1 AND open <> 0");
    w.Bind(1, std::int64_t{handle});
    done = t.Ok() && w.Run() && sqlite3_changes(db_.Handle()) > 0 && t.Commit();
  }
  return Told(done);
}

}  // namespace arvos
