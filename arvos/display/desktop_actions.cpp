/*
 * Carries out what a person does with an object by looking its handle up in the host's shell, then
 * asking the shell for the change. The desktop's own handle is treated like an unknown one when
 * opening, deleting or dropping. Boxes run on a window thread and hand their answer to a callback
 * there. Places are stored as text in the object's setup, which ReadDesktop parses back.
 */
#include "arvos/display/desktop_actions.h"

#include <string>

#include "arvos/display/desktop.h"
#include "arvos/host.h"
#include "arvos/setup_string.h"
#include "arvos/shell.h"
#include "arvos/window/message_box.h"
#include "arvos/window/window_threads.h"

namespace arvos::display {
namespace {

constexpr const char* kDeleteCaption = "Delete";
constexpr const char* kOpenCaption = "Open";

std::string Quoted(const std::string& title) { return "\"" + title + "\""; }

// The lambda owns the text and the callback, because the caller does not wait for the box. `then`
// may be null, and runs on the box's thread.
void ShowBox(std::string text, std::uint32_t id, std::uint32_t style, std::function<void(window::Answer)> then) {
  window::RunWindowThread([text = std::move(text), id, style, then = std::move(then)] {
    window::Answer answer = window::MessageBox(window::kDesktopWindow, 0, text, id == kConfirmDeleteBox ? kDeleteCaption
                                                                                                       : kOpenCaption,
                                               id, style);
    if (then) then(answer);
  });
}

// For x 10, y 20, w 300, h 200 this gives "10,20" with `numbers` 2 and "10,20,300,200" with 4.
// PlaceOf in desktop.cpp takes a value with any other count of numbers as unset, so both sides
// must agree.
std::string PlaceText(const Place& place, int numbers) {
  std::string text = std::to_string(place.x) + "," + std::to_string(place.y);
  if (numbers == 4) text += "," + std::to_string(place.w) + "," + std::to_string(place.h);
  return text;
}

// The question asked before an object is deleted.
std::string DeleteQuestion(const std::string& title, bool isFolder) {
  return isFolder ? "Are you sure you want to delete the folder " + Quoted(title) + " and everything in it?"
                  : "Are you sure you want to delete " + Quoted(title) + "?";
}

}  // namespace

bool OpenDesktopObject(ObjectHandle handle) {
  Shell& shell = TheHost().Desktop();
  auto object = handle == Shell::kDesktop ? std::nullopt : shell.Object(handle);
  if (!object) return false;
  // Tested before the template case, so a template of an unregistered class brings up the box too.
  if (!shell.IsRegistered(object->className)) {
    ShowBox(Quoted(object->title) + " cannot be opened: its class " + object->className + " is not registered.",
            kNotRegisteredBox, window::box::kOk | window::box::kIconError, nullptr);
    return false;
  }
  if (IsTemplate(*object)) return shell.CreateFromTemplate(handle, Shell::kDesktop) != 0;
  return shell.SetObjectData(handle, "OPEN=DEFAULT");
}

bool AskToDeleteDesktopObject(ObjectHandle handle) {
  Shell& shell = TheHost().Desktop();
  auto object = handle == Shell::kDesktop ? std::nullopt : shell.Object(handle);
  if (!object) return false;
  ShowBox(DeleteQuestion(object->title, object->className == kFolderClass), kConfirmDeleteBox,
          window::box::kYesNo | window::box::kIconQuestion | window::box::kDefault2, [handle](window::Answer answer) {
            // The shell is fetched again here, since the answer may come long after this call
            // returned.
            if (answer == window::kAnswerYes) TheHost().Desktop().DestroyObject(handle);
          });
  // True means the question was put, not that the object was deleted.
  return true;
}

bool DropDesktopObject(ObjectHandle handle, ObjectHandle folder, Place place) {
  Shell& shell = TheHost().Desktop();
  auto object = handle == Shell::kDesktop ? std::nullopt : shell.Object(handle);
  if (!object) return false;
  ObjectHandle placed = handle;
  if (object->location != folder) {
    // Becomes the new object's handle for a template, the same handle after a move, or 0 when
    // refused.
    placed = IsTemplate(*object) ? shell.CreateFromTemplate(handle, folder)
                                 : shell.MoveObject(handle, folder) ? handle : 0;
    if (!placed) return false;
    // A place is kept from the top left of the folder that holds the icon: one moved elsewhere
    // has none there yet. (One made from a template is made without its template's.)
    if (!place.set && placed == handle && SetupValue(object->setup, kIconPlaceKey))
      return shell.SetHostPair(placed, kIconPlaceKey, "");
  }
  // Writes to `placed`, so a template dropped elsewhere keeps its own place.
  return !place.set || shell.SetHostPair(placed, kIconPlaceKey, PlaceText(place, 2));
}

bool PlaceFolderWindow(ObjectHandle folder, Place window) {
  return window.set && TheHost().Desktop().SetHostPair(folder, kWindowPlaceKey, PlaceText(window, 4));
}

}  // namespace arvos::display
