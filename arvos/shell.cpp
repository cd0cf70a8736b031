// The shell's schema and its classes.
#include "arvos/shell.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "arvos/database.h"
#include "arvos/module_calls.h"
#include "arvos/module_window.h"
#include "arvos/profile.h"
#include "arvos/report.h"

namespace arvos {
namespace {

// Hooks are plain C functions without context: they reach the profile of the one shell.
Profile* gHookProfile = nullptr;
Shell* gHookShell = nullptr;

int HookWriteString(const char* app, const char* key, const char* text) {
  if (!gHookProfile || !app) return 0;
  if (!key) return gHookProfile->DeleteApplication(app);
  if (!text) return gHookProfile->DeleteKey(app, key);
  return gHookProfile->Write(app, key, std::string_view(text, std::strlen(text) + 1));
}

std::uint32_t HookQueryString(const char* app, const char* key, char* buffer, std::uint32_t size) {
  if (!gHookProfile || !app || !key || !buffer || size == 0) return 0;
  auto value = gHookProfile->ReadValue(app, key);
  if (!value) return 0;
  std::string_view text(*value);
  if (!text.empty() && text.back() == '\0') text.remove_suffix(1);
  std::size_t n = std::min<std::size_t>(text.size(), size - 1);
  std::memcpy(buffer, text.data(), n);
  buffer[n] = '\0';
  return static_cast<std::uint32_t>(n + 1);
}

// The class's objects are read before the first visit: a visitor may use the shell meanwhile.
std::uint32_t HookVisitObjects(const char* className, ArvosObjectVisitor visit, void* context) {
  if (!gHookShell || !className || !visit) return 0;
  std::uint32_t visited = 0;
  for (const ShellObject& o : gHookShell->ObjectsOf(className)) {
    if (IsTemplate(o)) continue;
    ++visited;
    if (!visit(context, o.handle, o.title.c_str(), FormatSetup(o.setup).c_str())) break;
  }
  return visited;
}

const ArvosClassDescriptor kFolderDescriptor = {ARVOS_CLASS_INTERFACE_VERSION, "DSFolder", "Folder",
                                                nullptr, nullptr, nullptr, nullptr};

}  // namespace

const ArvosHostServices& HookServices() {
  static const ArvosHostServices services{ARVOS_CLASS_INTERFACE_VERSION, HookWriteString, HookQueryString,
                                          ServeShowWindow, HookVisitObjects, ServeToday};
  return services;
}

Shell::Shell(Database& db, Profile& profile, ModuleTable& modules)
    : db_(db), profile_(profile), modules_(modules) {
  gHookProfile = &profile;
  gHookShell = this;
  static_assert(kDesktop == 65536, "the schema creates the desktop with this handle");
  Prepare();
}

// The schema comes with the database; the desktop's location is written only when missing, so
// that opening the host takes no write lock.
bool Shell::Prepare() {
  auto desktop = Object(kDesktop);
  if (!desktop || Recorded(*desktop)) return true;
  Transaction t(db_);
  return t.Ok() && Record(*desktop) && t.Commit();
}

const ArvosClassDescriptor* Shell::LoadDescriptor(std::string_view module, std::string_view className,
                                                  ModuleHandle* handle) {
  *handle = 0;
  if (modules_.Load(module, handle, nullptr) != code::kOk) return nullptr;
  auto query = reinterpret_cast<ArvosQueryClassFunction>(modules_.Symbol(*handle, ARVOS_QUERY_CLASS_SYMBOL));
  std::string name(className);
  const ArvosClassDescriptor* descriptor = nullptr;
  if (query) CallModule(name, ARVOS_QUERY_CLASS_SYMBOL, [&] { descriptor = query(name.c_str()); });
  // A module built for an earlier version has a shorter descriptor: its version says which hooks exist.
  bool valid = descriptor && descriptor->version >= 1 && descriptor->version <= ARVOS_CLASS_INTERFACE_VERSION &&
               descriptor->name &&
               name == descriptor->name;
  if (!valid) {
    modules_.Free(*handle);
    *handle = 0;
    return nullptr;
  }
  return descriptor;
}

const ArvosClassDescriptor* Shell::Descriptor(std::string_view className, std::string* unloadable) {
  if (className == kFolderClass) return &kFolderDescriptor;
  std::optional<std::string> module;
  {
    std::lock_guard lock(db_.Lock());
    Statement q(db_, "SELECT module FROM shell_classes WHERE name = ?1");
    q.Bind(1, className);
    if (q.Step()) module = std::string(q.ColumnBytes(0));
  }
  if (!module) {
    Forget(className);
    return nullptr;
  }
  std::lock_guard lock(classesMutex_);
  auto it = loaded_.find(className);
  if (it != loaded_.end() && it->second.module == *module) return it->second.descriptor;
  LoadedClass loaded{*module, 0, nullptr};
  loaded.descriptor = LoadDescriptor(*module, className, &loaded.handle);
  if (!loaded.descriptor) {
    if (unloadable) *unloadable = *module;
    return nullptr;
  }
  if (it != loaded_.end()) {
    modules_.Free(it->second.handle);
    it->second = loaded;
  } else {
    loaded_.emplace(std::string(className), loaded);
  }
  return loaded.descriptor;
}

void Shell::Forget(std::string_view className) {
  std::lock_guard lock(classesMutex_);
  auto it = loaded_.find(className);
  if (it == loaded_.end()) return;
  modules_.Free(it->second.handle);
  loaded_.erase(it);
}

bool Shell::RegisterClass(std::string_view name, std::string_view module) {
  if (name.empty() || module.empty() || name == kFolderClass) return false;
  ModuleHandle handle = 0;
  const ArvosClassDescriptor* descriptor = LoadDescriptor(module, name, &handle);
  if (!descriptor) return false;
  if (!WriteClass(name, module)) {
    modules_.Free(handle);
    return false;
  }
  Forget(name);
  {
    std::lock_guard lock(classesMutex_);
    loaded_.emplace(std::string(name), LoadedClass{std::string(module), handle, descriptor});
  }
  return Told(true);
}

bool Shell::WriteClass(std::string_view name, std::string_view module) {
  Transaction t(db_);
  Statement w(db_,
              "INSERT INTO shell_classes (name, module) VALUES (?1, ?2) "
              "ON CONFLICT (name) DO UPDATE SET module = excluded.module");
  w.Bind(1, name).Bind(2, module);
  return t.Ok() && w.Run() && t.Commit();
}

bool Shell::DeregisterClass(std::string_view name) {
  if (name == kFolderClass) return false;
  bool removed = false;
  {
    Transaction t(db_);
    Statement d(db_, "DELETE FROM shell_classes WHERE name = ?1");
    d.Bind(1, name);
    removed = t.Ok() && d.Run() && sqlite3_changes(db_.Handle()) > 0 && t.Commit();
  }
  Forget(name);
  return Told(removed);
}

Shell::ClassesExtent Shell::MeasureClasses() {
  std::lock_guard lock(db_.Lock());
  // Measured again before the listing is laid out (the size it is laid out in is checked): the
  // classes kept by the first measure still stand for the database, and are not read again.
  if (ClassesKept()) return {classSnapshot_.lengths.size(), classSnapshot_.texts.size()};
  ForgetClasses();
  Statement q(db_, "SELECT name, module FROM shell_classes ORDER BY id");
  ClassesExtent extent;
  while (q.Step()) {
    std::string_view name = q.ColumnBytes(0), module = q.ColumnBytes(1);
    classSnapshot_.texts.append(name).append(module);
    classSnapshot_.lengths.emplace_back(static_cast<std::uint32_t>(name.size()), static_cast<std::uint32_t>(module.size()));
    ++extent.count;
    extent.textBytes += name.size() + module.size();
  }
  // A database that cannot be used (damaged, or closed at the program's end) keeps nothing.
  if (q.Failed() || !db_.Usable()) {
    ForgetClasses();
    return {};
  }
  classSnapshot_.stamp = db_.CommitStamp();
  // Inside a transaction the classes may yet be rolled back, which no stamp would show.
  classSnapshot_.held = db_.OutsideTransaction();
  return extent;
}

// A database closed at the program's end has no connection to ask.
bool Shell::ClassesKept() {
  return classSnapshot_.held && db_.Usable() && db_.OutsideTransaction() && classSnapshot_.stamp == db_.CommitStamp();
}

// Keeps the snapshot's memory for the next measure, as the profile's list snapshot does.
void Shell::ForgetClasses() {
  classSnapshot_.held = false;
  classSnapshot_.texts.clear();
  classSnapshot_.lengths.clear();
}

std::vector<ShellClass> Shell::Classes() {
  std::vector<ShellClass> classes;
  VisitClasses([&classes](std::string_view name, std::string_view module) {
    classes.push_back({std::string(name), std::string(module)});
    return true;
  });
  return classes;
}

bool Shell::IsRegistered(std::string_view className) {
  bool found = false;
  VisitClasses([&](std::string_view name, std::string_view) {
    found = name == className;
    return !found;  // the walk stops at the class
  });
  return found;
}

std::size_t Shell::VisitClasses(const std::function<bool(std::string_view name, std::string_view module)>& visit) {
  std::lock_guard lock(db_.Lock());
  std::size_t visited = 0;
  if (ClassesKept()) {
    // Taken out while it is walked: a visitor may use the shell, even measure the classes again.
    ClassSnapshot classes = std::exchange(classSnapshot_, {});
    std::string_view texts = classes.texts;
    std::size_t at = 0;
    for (auto [nameLength, moduleLength] : classes.lengths) {
      ++visited;
      if (!visit(texts.substr(at, nameLength), texts.substr(at + nameLength, moduleLength))) break;
      at += nameLength + moduleLength;
    }
    if (!classSnapshot_.held) {
      classSnapshot_ = std::move(classes);
      ForgetClasses();
    }
    return visited;
  }
  ForgetClasses();
  Statement q(db_, "SELECT name, module FROM shell_classes ORDER BY id");
  while (q.Step()) {
    ++visited;
    if (!visit(q.ColumnBytes(0), q.ColumnBytes(1))) break;
  }
  return visited;
}

}  // namespace arvos
