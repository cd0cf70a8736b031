/*
 * Turns what a person does with a desktop object into calls on the host's shell, and puts up the
 * boxes that go with them. Opening, dropping and placing call the shell at once and report how it
 * went. Deleting only starts a question on a window thread, and the shell is called from there
 * once Yes is chosen. No state is kept between calls.
 */
#include "arvos/display/desktop_actions.h"

#include <string>

#include "arvos/display/desktop.h"
#include "arvos/host.h"
#include "arvos/shell.h"
#include "arvos/window/message_box.h"
#include "arvos/window/window_threads.h"

namespace arvos::display {
namespace {

constexpr const char* kDeleteCaption = "Delete";
constexpr const char* kOpenCaption = "Open";

std::string Quoted(const std::string& title) { return "\"" + title + "\""; }

// The text and `then` move into the thread's own function, since the caller may return before the
// box is answered; `then` runs on that thread.
void ShowBox(std::string text, std::uint32_t id, std::uint32_t style, std::function<void(window::Answer)> then) {
  window::RunWindowThread([text = std::move(text), id, style, then = std::move(then)] {
    window::Answer answer = window::MessageBox(window::kDesktopWindow, 0, text, id == kConfirmDeleteBox ? kDeleteCaption
                                                                                                       : kOpenCaption,
                                               id, style);
    if (then) then(answer);
  }, window::WindowSide::kShell);
}

std::string PlaceText(const Place& place, int numbers) {
  // Written without blanks, since PlaceOf refuses them: x 3 and y 5 give "3,5".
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
  const Shell::Opening opening = shell.OpenObject(handle);
  if (opening.outcome == Shell::OpenOutcome::kNotRegistered) {
    // An object that is not found has no title to show, so no box comes up.
    if (auto object = shell.Object(handle))
      ShowBox(Quoted(object->title) + " cannot be opened: its class " + object->className + " is not registered.",
              kNotRegisteredBox, window::box::kOk | window::box::kIconError, nullptr);
  }
  return opening.outcome == Shell::OpenOutcome::kOpened || opening.outcome == Shell::OpenOutcome::kMade;
}

bool AskToDeleteDesktopObject(ObjectHandle handle) {
  Shell& shell = TheHost().Desktop();
  auto object = handle == Shell::kDesktop ? std::nullopt : shell.Object(handle);
  if (!object) return false;
  ShowBox(DeleteQuestion(object->title, object->className == kFolderClass), kConfirmDeleteBox,
          window::box::kYesNo | window::box::kIconQuestion | window::box::kDefault2, [handle](window::Answer answer) {
            if (answer == window::kAnswerYes) TheHost().Desktop().DestroyObject(handle);
          });
  // True means that the question was put, not that the object is gone.
  return true;
}

bool DropDesktopObject(ObjectHandle handle, ObjectHandle folder, Place place) {
  // `given` only points into `text`, so `text` must live until DropObject returns.
  const std::string text = place.set ? PlaceText(place, 2) : std::string();
  const auto given = place.set ? std::optional<std::string_view>(text) : std::nullopt;
  return TheHost().Desktop().DropObject(handle, folder, given) != 0;
}

bool PlaceFolderWindow(ObjectHandle folder, Place window) {
  // An unset place is refused before the shell is called.
  return window.set && TheHost().Desktop().SetHostPair(folder, kWindowPlaceKey, PlaceText(window, 4));
}

}  // namespace arvos::display
