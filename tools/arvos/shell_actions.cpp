// shell create | move | delete | open: what a person does with the desktop's objects by hand,
// through the same shell calls, transactions and class hooks; open waits for the window its
// class shows to close.
#include <algorithm>
#include <cctype>
#include <cstdio>
#include <limits>
#include <optional>
#include <string>

#include "arvos/host.h"
#include "arvos/window/window_threads.h"
#include "tools/arvos/commands.h"
#include "tools/arvos/shell_json.h"
#include "tools/arvos/text.h"

namespace tool {
namespace {

arvos::Shell& Desktop() { return arvos::TheHost().Desktop(); }

// The handle a word names in decimal; 0 for a word that is no handle (too large included, so
// that no number wraps round to another object's handle).
arvos::ObjectHandle HandleOf(const std::string& word) {
  if (word.empty() || word.size() > 10 ||
      !std::all_of(word.begin(), word.end(), [](unsigned char c) { return std::isdigit(c); }))
    return 0;
  unsigned long long value = std::stoull(word);
  return value <= std::numeric_limits<arvos::ObjectHandle>::max() ? static_cast<arvos::ObjectHandle>(value) : 0;
}

// An object named by its handle or its object id; said on stderr when there is none.
std::optional<arvos::ShellObject> Named(const std::string& name) {
  arvos::ObjectHandle handle = HandleOf(name);
  if (!handle) handle = Desktop().QueryObject(name);
  auto found = handle ? Desktop().Object(handle) : std::nullopt;
  if (!found) std::fprintf(stderr, "arvos: no object '%s'\n", ShowBytes(name).c_str());
  return found;
}

std::optional<arvos::ShellObject> NamedFolder(const std::string& name) {
  auto found = Named(name);
  if (found && found->className != arvos::kFolderClass) {
    std::fprintf(stderr, "arvos: '%s' is no folder (object %u is of class %s)\n", ShowBytes(name).c_str(),
                 found->handle, ShowBytes(found->className).c_str());
    return std::nullopt;
  }
  return found;
}

// The object after a change, as `shell objects` shows it, or its handle alone.
int Show(const Arguments& a, arvos::ObjectHandle handle) {
  auto o = Desktop().Object(handle);
  if (!o) return ReadStatus() ? ReadStatus() : 1;
  if (a.json)
    PrintJson(ObjectJson(*o, LocationOf(Desktop(), *o)));
  else
    std::printf("%u\n", handle);
  return 0;
}

// Said when the shell refused what the checks before it let through: the database changed
// under us, or could not be written.
int Refused(const char* what) {
  std::fprintf(stderr, "arvos: the shell did not %s (see the messages above, or the host's database changed)\n", what);
  return 1;
}

}  // namespace

int ShellCreate(const Arguments& a) {
  auto from = Named(a.Word("TEMPLATE"));
  auto folder = a.Has("FOLDER") ? NamedFolder(a.Word("FOLDER")) : Desktop().Object(arvos::Shell::kDesktop);
  if (!from || !folder) return 1;
  if (!arvos::IsTemplate(*from)) {
    std::fprintf(stderr, "arvos: object %u (%s) is no template\n", from->handle, ShowBytes(from->title).c_str());
    return 1;
  }
  if (!Desktop().IsRegistered(from->className)) {
    std::fprintf(stderr, "arvos: the class %s of template %u is not registered\n", ShowBytes(from->className).c_str(),
                 from->handle);
    return 1;
  }
  arvos::ObjectHandle made = Desktop().CreateFromTemplate(from->handle, folder->handle);
  return made ? Show(a, made) : Refused("make the object");
}

int ShellMove(const Arguments& a) {
  auto object = Named(a.Word("OBJECT"));
  auto folder = NamedFolder(a.Word("FOLDER"));
  if (!object || !folder) return 1;
  if (object->handle == arvos::Shell::kDesktop) {
    std::fprintf(stderr, "arvos: the desktop cannot move\n");
    return 1;
  }
  if (object->className == arvos::kFolderClass && Desktop().Holds(object->handle, folder->handle)) {
    std::fprintf(stderr, "arvos: folder %u cannot move into itself or a folder it holds\n", object->handle);
    return 1;
  }
  return Desktop().MoveObject(object->handle, folder->handle) ? Show(a, object->handle) : Refused("move the object");
}

int ShellDelete(const Arguments& a) {
  auto object = Named(a.Word("OBJECT"));
  if (!object) return 1;
  if (object->handle == arvos::Shell::kDesktop) {
    std::fprintf(stderr, "arvos: the desktop cannot be deleted\n");
    return 1;
  }
  if (!Desktop().DestroyObject(object->handle)) return Refused("delete the object");
  if (a.json) PrintJson(Json{{"deleted", object->handle}});
  return 0;
}

int ShellOpen(const Arguments& a) {
  auto object = Named(a.Word("OBJECT"));
  if (!object) return 1;
  const arvos::Shell::Opening opening = Desktop().OpenObject(object->handle);
  switch (opening.outcome) {
    case arvos::Shell::OpenOutcome::kNotRegistered:
      std::fprintf(stderr, "arvos: object %u (%s) cannot open: its class %s is not registered\n", object->handle,
                   ShowBytes(object->title).c_str(), ShowBytes(object->className).c_str());
      return 1;
    case arvos::Shell::OpenOutcome::kRefused:
      return Refused("open the object");
    case arvos::Shell::OpenOutcome::kMade:
      // A template opened by hand makes an object of its own on the desktop, as a double click does.
      return Show(a, opening.object);
    case arvos::Shell::OpenOutcome::kOpened:
      break;
  }
  // The window its class showed is the opening's outcome: a person closes it, or the headless
  // display does, before the object is shown as opened.
  arvos::window::WaitWindowThreads();
  return Show(a, object->handle);
}

}  // namespace tool
