// The desktop's rules besides making and destroying objects: moving one into another folder,
// opening one, making a new object from a template, dropping one somewhere, and leaving it there.
#include <algorithm>
#include <iterator>
#include <set>
#include <string>

#include "arvos/database.h"
#include "arvos/shell.h"

namespace arvos {
namespace {

// What an object made from a template does not take over: the mark of a template, the id that
// names the template alone, and where the template lies (the new object lies where it is made).
constexpr std::string_view kNotCopied[] = {"TEMPLATE", "OBJECTID", "OPEN", kIconPlaceKey, kWindowPlaceKey};

SetupPairs MadeFrom(const SetupPairs& templateSetup) {
  SetupPairs made;
  for (const auto& pair : templateSetup)
    if (std::find(std::begin(kNotCopied), std::end(kNotCopied), pair.first) == std::end(kNotCopied))
      made.push_back(pair);
  return made;
}

}  // namespace

bool Shell::IsFolder(ObjectHandle handle) {
  auto found = Object(handle);
  return found && found->className == kFolderClass;
}

bool Shell::Holds(ObjectHandle outer, ObjectHandle inner) {
  // Up from `inner` through its folders; a loop of folders (a damaged database) ends the walk.
  std::set<ObjectHandle> seen;
  for (ObjectHandle at = inner; at && seen.insert(at).second;) {
    if (at == outer) return true;
    auto found = Object(at);
    at = found ? found->location : 0;
  }
  return false;
}

bool Shell::MoveObject(ObjectHandle handle, ObjectHandle folder) {
  if (!handle || handle == kDesktop) return false;
  bool done = false;
  {
    Transaction t(db_);
    auto object = t.Ok() ? Object(handle) : std::nullopt;
    if (object && IsFolder(folder) && !Holds(handle, folder)) {
      SetupPairs setup = object->setup;
      // A place is kept from the top left of the folder that holds the icon.
      if (object->location != folder) std::erase_if(setup, [](const auto& pair) { return pair.first == kIconPlaceKey; });
      Statement w(db_, "UPDATE shell_objects SET location = ?2, setup = ?3 WHERE handle = ?1");
      w.Bind(1, std::int64_t{handle}).Bind(2, std::int64_t{folder}).Bind(3, FormatSetup(setup));
      done = w.Run() && t.Commit();
    }
  }
  return Told(done);
}

Shell::Opening Shell::OpenObject(ObjectHandle handle) {
  auto object = handle == kDesktop ? std::nullopt : Object(handle);
  if (!object) return {};
  if (!IsRegistered(object->className)) return {OpenOutcome::kNotRegistered, handle};
  if (IsTemplate(*object)) {
    const ObjectHandle made = CreateFromTemplate(handle, kDesktop);
    return made ? Opening{OpenOutcome::kMade, made} : Opening{};
  }
  return SetObjectData(handle, "OPEN=DEFAULT") ? Opening{OpenOutcome::kOpened, handle} : Opening{};
}

ObjectHandle Shell::DropObject(ObjectHandle handle, ObjectHandle folder,
                               std::optional<std::string_view> place) {
  ObjectHandle placed = 0;
  if (!place) {
    // Nothing to change where it lies: no write, which would wait for another program's.
    auto object = handle != kDesktop ? Object(handle) : std::nullopt;
    if (object && object->location == folder) return handle;
  }
  {
    Transaction t(db_);
    auto object = t.Ok() && handle != kDesktop ? Object(handle) : std::nullopt;
    if (object) {
      placed = object->location == folder ? handle
               : IsTemplate(*object)      ? CreateFromTemplate(handle, folder)
               : MoveObject(handle, folder) ? handle
                                            : 0;
    }
    if (placed && place && !SetHostPair(placed, kIconPlaceKey, *place)) placed = 0;
    if (placed && !t.Commit()) placed = 0;
  }
  return placed;
}

ObjectHandle Shell::CreateFromTemplate(ObjectHandle from, ObjectHandle folder) {
  ObjectHandle made = 0;
  {
    // The class is looked up inside the transaction, as a creation does.
    Transaction t(db_);
    auto source = t.Ok() ? Object(from) : std::nullopt;
    if (source && IsTemplate(*source) && IsFolder(folder) && Descriptor(source->className))
      made = Insert(source->className, source->title, MadeFrom(source->setup), folder);
    if (made && !t.Commit()) made = 0;
  }
  Told(made != 0);
  return made;
}

bool Shell::SetHostPair(ObjectHandle handle, std::string_view key, std::string_view value) {
  if (!handle || handle == kDesktop) return false;
  bool done = false;
  {
    Transaction t(db_);
    auto found = t.Ok() ? Object(handle) : std::nullopt;
    if (found) {
      SetupPairs setup = found->setup;
      MergeSetup(setup, {{std::string(key), std::string(value)}});
      Statement w(db_, "UPDATE shell_objects SET setup = ?2 WHERE handle = ?1");
      w.Bind(1, std::int64_t{handle}).Bind(2, FormatSetup(setup));
      done = w.Run() && t.Commit();
    }
  }
  return Told(done);
}

}  // namespace arvos
