// The desktop as the displays show it, read from the host's shell. The shell records which
// objects are open; this process remembers the order in which they opened, so that the folder
// opened last lies on top.
#include "arvos/display/desktop.h"

#include <algorithm>
#include <atomic>
#include <charconv>
#include <map>
#include <mutex>
#include <string>
#include <string_view>
#include <utility>

#include "arvos/display/desktop_icons.h"
#include "arvos/host.h"

namespace arvos::display {
namespace {

// Never held while calling the shell, which may tell of a change from inside a call of its own.
std::mutex gMutex;
std::map<ObjectHandle, std::uint64_t> gOpenedAt;  // by the order of opening in this process
std::uint64_t gOpenings = 0;

// Held while the watcher is called, so that once WatchDesktop(nullptr) has returned the old
// watcher is called no more and its owner may go.
std::mutex gWatcherMutex;
std::function<void()> gWatcher;

// Changes of the view that are not the shell's: pictures that arrived from modules loaded
// elsewhere, a folder raised. Part of the desktop's version.
std::atomic<std::uint64_t> gViewChanges{0};

void TellWatcher() {
  std::lock_guard lock(gWatcherMutex);
  if (gWatcher) gWatcher();
}

void OnShellChange(ObjectHandle opened) {
  if (opened) {
    std::lock_guard lock(gMutex);
    gOpenedAt[opened] = ++gOpenings;
  }
  TellWatcher();
}


using ClassModules = std::map<std::string, std::string, std::less<>>;

// "x,y" or "x,y,w,h" as kept in the setup; unset when the value is absent or not that.
Place PlaceOf(const ShellObject& object, std::string_view key, int numbers) {
  Place place;
  auto value = SetupValue(object.setup, key);
  if (!value) return place;
  int n[4] = {};
  int read = 0;
  std::size_t at = 0;
  while (read < numbers && at <= value->size()) {
    std::size_t end = value->find(',', at);
    if (end == std::string::npos) end = value->size();
    auto [ptr, ec] = std::from_chars(value->data() + at, value->data() + end, n[read]);
    if (ec != std::errc() || ptr != value->data() + end) return place;
    ++read;
    at = end + 1;
  }
  if (read != numbers || at <= value->size()) return place;
  return {true, n[0], n[1], n[2], n[3]};
}

// `pictures` false: no picture.
DesktopIcon IconOf(const ShellObject& object, const ClassModules& modules, bool pictures, PictureWait wait) {
  DesktopIcon icon;
  icon.handle = object.handle;
  icon.className = object.className;
  icon.title = object.title;
  icon.isFolder = object.className == kFolderClass;
  icon.isTemplate = IsTemplate(object);
  auto module = modules.find(object.className);
  icon.registered = icon.isFolder || module != modules.end();
  icon.place = PlaceOf(object, kIconPlaceKey, 2);
  // An object whose class is gone shows the generic picture, whatever its setup names.
  if (pictures && icon.registered)
    icon.picture = ObjectIcon(object, module == modules.end() ? std::string_view() : std::string_view(module->second), wait);
  return icon;
}

ClassModules ReadClassModules(Shell& shell) {
  ClassModules modules;
  shell.VisitClasses([&modules](std::string_view name, std::string_view module) {
    modules.emplace(std::string(name), std::string(module));
    return true;
  });
  return modules;
}

// The open folders, those opened in this process last, in the order they opened; the others
// (opened before it started, or by another process) before them in handle order.
void SortFolders(std::vector<OpenFolder>& folders) {
  std::lock_guard lock(gMutex);
  auto openedAt = [](ObjectHandle handle) {
    auto it = gOpenedAt.find(handle);
    return it == gOpenedAt.end() ? 0 : it->second;
  };
  std::stable_sort(folders.begin(), folders.end(),
                   [&](const OpenFolder& a, const OpenFolder& b) { return openedAt(a.handle) < openedAt(b.handle); });
}

}  // namespace

DesktopView ReadDesktop() { return ReadDesktop(DesktopDetail::kWithPictures); }

DesktopView ReadDesktop(DesktopDetail detail) {
  Shell& shell = TheHost().Desktop();
  std::vector<ShellObject> objects;
  ClassModules classModules;
  {
    // One look at the database for both, so that the objects and their classes agree; the
    // pictures are had afterwards, since a module's trial may take a while.
    std::lock_guard lock(TheHost().Db().Lock());
    objects = shell.Objects();
    classModules = ReadClassModules(shell);
  }
  const bool pictures = detail != DesktopDetail::kTitlesOnly;
  const PictureWait wait = detail == DesktopDetail::kWithPictures ? PictureWait::kWait : PictureWait::kLater;
  DesktopView view;
  std::map<ObjectHandle, std::size_t> folderAt;  // open folder -> its place in view.folders
  for (const ShellObject& object : objects) {
    if (object.location == Shell::kDesktop) view.icons.push_back(IconOf(object, classModules, pictures, wait));
    if (object.open && object.className == kFolderClass && object.handle != Shell::kDesktop) {
      folderAt[object.handle] = view.folders.size();
      view.folders.push_back({object.handle, object.title, {}, PlaceOf(object, kWindowPlaceKey, 4)});
    }
  }
  // Handles grow with creation, so a folder's items come in handle order as they are met.
  for (const ShellObject& object : objects)
    if (auto it = folderAt.find(object.location); it != folderAt.end())
      view.folders[it->second].items.push_back(IconOf(object, classModules, pictures, wait));
  SortFolders(view.folders);
  return view;
}

std::uint64_t DesktopVersion() { return ShellChangeCount() + gViewChanges.load(); }

void PicturesArrived() {
  ++gViewChanges;
  TellWatcher();
}

void ObserveShell() { AddChangeObserver(&OnShellChange); }

void WatchDesktop(std::function<void()> changed) {
  std::lock_guard lock(gWatcherMutex);
  gWatcher = std::move(changed);
}

void RaiseFolder(ObjectHandle handle) {
  {
    std::lock_guard lock(gMutex);
    auto it = gOpenedAt.find(handle);
    if (it != gOpenedAt.end() && it->second == gOpenings) return;  // on top already
    gOpenedAt[handle] = ++gOpenings;
  }
  ++gViewChanges;
  TellWatcher();
}

void CloseFolder(ObjectHandle handle) {
  {
    std::lock_guard lock(gMutex);
    gOpenedAt.erase(handle);
  }
  TheHost().Desktop().CloseObject(handle);
}

}  // namespace arvos::display
