// The desktop shell: object classes registered from modules, and persistent desktop objects,
// kept in the host's database beside the user profile so that an object and the profile keys
// that record it change in one transaction.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "arvos/class_interface.h"
#include "arvos/modules.h"
#include "arvos/object_handle.h"
#include "arvos/setup_string.h"

namespace arvos {

class Database;
class Profile;

inline constexpr std::string_view kDesktopId = "<DS_DESKTOP>";
inline constexpr std::string_view kFolderClass = "DSFolder";
inline constexpr std::string_view kLocationApp = "ZL_Deskscape:Location";
inline constexpr std::string_view kTemplatesApp = "ZL_Deskscape:Templates";
// The pairs the host keeps in an object's setup for the desktop: where its icon lies in its
// folder, and where an opened folder's window lies and how large it is.
inline constexpr std::string_view kIconPlaceKey = "ICONPLACE";
inline constexpr std::string_view kWindowPlaceKey = "WINDOWPLACE";

// What ShellCreateObject does when the object exists already.
enum class CreateMode { kFailIfExists, kUpdateIfExists };

struct ShellClass {
  std::string name;
  std::string module;  // as registered: a full Arvos path or a bare name; empty when built in
};

struct ShellObject {
  ObjectHandle handle = 0;
  std::string className;
  std::string title;
  std::string objectId;     // empty when it has none
  ObjectHandle location = 0;  // the folder holding it; 0 for the desktop itself
  SetupPairs setup;
  bool open = false;
};

// One object as a listing reads it, its texts valid only while it is visited: the setup as
// FormatSetup writes it, and the object id of the folder holding it (empty when that folder has
// none, or for a tree's rows).
struct ObjectRow {
  ObjectHandle handle = 0;
  std::string_view className, title, objectId;
  ObjectHandle location = 0;
  std::string_view setup, locationId;
  bool open = false;
};

// A template makes new objects of its class; it is not one a person works with.
bool IsTemplate(const ShellObject& object);

// Told of every object that opens (OPEN=DEFAULT), so that the display can show it.
void SetOpenObserver(void (*observer)(const ShellObject& object));

// Told after every committed change of this process's shell (an object created, set up,
// destroyed or closed, a class registered or deregistered), outside the shell's transaction;
// `opened` is the object the change opened, else 0. Each observer added is told, in the order
// added, for the rest of the process; one added twice is told once. False when the list (a few)
// is full.
using ChangeObserver = void (*)(ObjectHandle opened);
bool AddChangeObserver(ChangeObserver observer);
// How many such changes this process has made: a number that only grows.
std::uint64_t ShellChangeCount();

// The services handed to class hooks: profile access on the shell's own database.
const ArvosHostServices& HookServices();

class Shell {
 public:
  Shell(Database& db, Profile& profile, ModuleTable& modules);

  // Registers a class from a module (a path, or a bare name along LIBPATH) that must load
  // and export the class; registering again replaces the module.
  bool RegisterClass(std::string_view name, std::string_view module);
  // Objects of the class stay. False when it was not registered, or for a built-in class.
  bool DeregisterClass(std::string_view name);
  std::vector<ShellClass> Classes();
  // Whether the class is registered now, or built in.
  bool IsRegistered(std::string_view className);
  // Calls visit(name, module) for each class in registration order until it answers false; the
  // classes visited. The texts are only valid during the call. Right after a measure, with
  // nothing committed since, the classes come from what the measure read.
  std::size_t VisitClasses(const std::function<bool(std::string_view name, std::string_view module)>& visit);
  // How many classes are registered, and the bytes of their names and modules (no NULs). The
  // classes read are kept for a visit that follows.
  struct ClassesExtent {
    std::size_t count = 0;
    std::size_t textBytes = 0;
  };
  ClassesExtent MeasureClasses();

  // 0 when the class is not registered, the location is not a folder, the setup string is
  // malformed or (kFailIfExists) the object exists. An existing object is found by its id,
  // and without one by class, title and location.
  ObjectHandle CreateObject(std::string_view className, const char* title, std::string_view setup,
                            std::string_view location, CreateMode mode);
  // Merges the pairs into the object's setup; OPEN=DEFAULT opens it, and the class's opened hook
  // runs on this thread once that has committed. False for an unknown handle.
  bool SetObjectData(ObjectHandle handle, std::string_view setup);
  ObjectHandle QueryObject(std::string_view objectId);
  // Destroys an object, a folder with all it holds. False for an unknown handle or the desktop.
  bool DestroyObject(ObjectHandle handle);
  // Moves an object into a folder, in one transaction; moved into another folder it forgets the
  // place it had in its old one (ICONPLACE), which means nothing in the new one. False for an
  // unknown handle, the desktop, a location that is no folder, or a folder moved into itself or
  // what it holds.
  bool MoveObject(ObjectHandle handle, ObjectHandle folder);

  // The desktop's rules, the same for every display and for the `arvos` command.
  //
  // A person opens an object (Enter, a double click, `arvos shell open`): a template makes a new
  // object of its class on the desktop (kMade, `object` the new one); an object whose class is
  // not registered does not open (kNotRegistered); any other, a folder too, opens as
  // OPEN=DEFAULT opens it (kOpened). kRefused for an unknown handle, the desktop, or a change
  // that could not be made.
  enum class OpenOutcome { kOpened, kMade, kNotRegistered, kRefused };
  struct Opening {
    OpenOutcome outcome = OpenOutcome::kRefused;
    ObjectHandle object = 0;
  };
  Opening OpenObject(ObjectHandle handle);
  // A person drops an object into `folder` with its icon at `place` (the display's ICONPLACE
  // text; none: where the display lays it out). Into the folder that holds it, it only takes its
  // new place; into another, it moves there (MoveObject), except a template, which stays and
  // makes a new object of its class there instead. One transaction. The object placed there, or
  // 0 when refused as MoveObject or CreateFromTemplate refuse.
  ObjectHandle DropObject(ObjectHandle handle, ObjectHandle folder, std::optional<std::string_view> place);
  // A new object made from a template, in `folder`: the template's class, title and setup, less
  // what makes it a template and its object id (an id names one object). The class's created
  // hook runs. 0 when `from` is no template, its class is not registered, or `folder` is no
  // folder.
  ObjectHandle CreateFromTemplate(ObjectHandle from, ObjectHandle folder);
  // Whether `inner` is `outer` or lies inside it at any depth.
  bool Holds(ObjectHandle outer, ObjectHandle inner);
  // Sets one of the pairs the host keeps with an object for its own use (where the desktop shows
  // it), without telling its class: no hook runs. False for an unknown handle or the desktop.
  bool SetHostPair(ObjectHandle handle, std::string_view key, std::string_view value);
  // Marks an open object closed, as a person closing its window does. False for an unknown
  // handle or one that is not open.
  bool CloseObject(ObjectHandle handle);

  std::optional<ShellObject> Object(ObjectHandle handle);
  std::vector<ShellObject> Objects();  // in handle order, the desktop first
  // The objects of one class, in handle order, read through the class's index.
  std::vector<ShellObject> ObjectsOf(std::string_view className);

  // Listings that hold one row at a time, each from one state of the database: visit answers
  // false to stop. A read that fails (reported, naming the file) ends the walk.
  struct Listed {
    std::size_t rows = 0;  // the rows visited
    bool failed = false;
  };
  // Every object in handle order, the desktop first.
  Listed VisitObjects(const std::function<bool(const ObjectRow& row)>& visit);
  // The objects the desktop leads to, depth first: each object that lies in no folder (the
  // desktop), then what it holds in handle order, each at its depth (0 for the top). After a
  // whole walk `outside` gets the number of objects it did not reach (only a damaged database
  // has them: a missing folder, or folders that hold each other) and up to `named` of their
  // handles, lowest first.
  struct Outside {
    std::size_t count = 0;
    std::vector<ObjectHandle> first;
  };
  Listed VisitTree(const std::function<bool(const ObjectRow& row, std::size_t depth)>& visit, std::size_t named,
                   Outside* outside);

  static constexpr ObjectHandle kDesktop = 0x10000;

 private:
  struct LoadedClass {
    std::string module;
    ModuleHandle handle = 0;
    const ArvosClassDescriptor* descriptor = nullptr;
  };

  bool Prepare();
  // Counts a committed change and tells the change observer of it; answers `changed`.
  static bool Told(bool changed, ObjectHandle opened = 0);
  ObjectHandle Create(std::string_view className, const char* title, std::string_view setup,
                      std::string_view location, CreateMode mode);
  // The class's descriptor; null for a class not registered, or (`unloadable` then names the
  // module) one whose module cannot be loaded.
  const ArvosClassDescriptor* Descriptor(std::string_view className, std::string* unloadable = nullptr);
  bool WriteClass(std::string_view name, std::string_view module);
  const ArvosClassDescriptor* LoadDescriptor(std::string_view module, std::string_view className, ModuleHandle* handle);
  void Forget(std::string_view className);
  void Notify(const ShellObject& object, const SetupPairs& pairs, ArvosObjectHook ArvosClassDescriptor::*hook);
  // Runs the class's opened hook, from version 2, once the opening has committed.
  void NotifyOpened(ObjectHandle handle, const SetupPairs& pairs);

  std::optional<ObjectHandle> FindExisting(std::string_view className, const std::string& title,
                                           const std::optional<std::string>& objectId, ObjectHandle location);
  ObjectHandle Insert(std::string_view className, const std::string& title, const SetupPairs& pairs,
                      ObjectHandle location);
  bool Update(ObjectHandle handle, const std::string* title, const SetupPairs& pairs);
  bool Record(const ShellObject& object);
  bool Recorded(const ShellObject& object);
  void Unrecord(const ShellObject& object, const ShellObject* now = nullptr);
  // Destroys the object and everything inside it, hooks and records included.
  bool Remove(ObjectHandle handle);
  std::vector<ObjectHandle> Children(ObjectHandle folder);
  bool IsFolder(ObjectHandle handle);
  // The object and everything inside it at any depth, each object before the folder holding it
  // and `top` last; an object met again (a loop of folders) is taken once, with a Note.
  std::vector<ObjectHandle> Contents(ObjectHandle top);

  // The classes the last measure read, kept for the visit that usually follows it (a size
  // question, then the list), so that a long list is read from the database once. It stands
  // for the classes only while nothing has been committed since, by this connection or any other.
  struct ClassSnapshot {
    std::string texts;                                           // each name, then its module
    std::vector<std::pair<std::uint32_t, std::uint32_t>> lengths;  // each class's name and module
    std::pair<std::int64_t, std::int64_t> stamp;
    bool held = false;
  };
  // Whether the kept classes still stand for the database: nothing committed since, no transaction open.
  bool ClassesKept();
  void ForgetClasses();

  Database& db_;
  Profile& profile_;
  ModuleTable& modules_;
  ClassSnapshot classSnapshot_;
  std::mutex classesMutex_;
  std::map<std::string, LoadedClass, std::less<>> loaded_;
};

}  // namespace arvos
