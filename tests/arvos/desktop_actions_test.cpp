// What a person does with the desktop's objects from any display: drops that move an object or
// make one from a template, opening a template or an object whose class is gone, and deleting
// after a question answered on a window thread of the host's while the caller goes on.
#include "arvos/display/desktop_actions.h"

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "arvos/display/display.h"
#include "arvos/host.h"
#include "arvos/window/message_box.h"
#include "arvos/window/window_threads.h"
#include "tests/support/arvos_command.h"
#include "tests/support/shell_support.h"

namespace {

using arvos::CreateMode;
using arvos::ObjectHandle;
using arvos::SetupValue;
using arvos::Shell;
using arvos::display::Place;
namespace display = arvos::display;

// The tests start from one small tree: a folder on the desktop that holds a place and a second
// folder, which in turn holds a template. Each test acts on it through the display's calls, the
// shell or the command, then reads the objects back from the shell to see what really changed.
class DesktopActions : public testing_support::OvaniHost {
 protected:
  void SetUp() override {
    OvaniHost::SetUp();
    ASSERT_TRUE(Desktop().RegisterClass("OvPlace", "OVANI"));
    ASSERT_TRUE(Desktop().RegisterClass("OvEvent", "OVANI"));
    folder_ = Create("DSFolder", "Ovani", "OBJECTID=<F>");
    // A location is given by object id, so <F> has to exist before anything is put in it, and <T>
    // before the template is.
    templates_ = Create("DSFolder", "Event Templates", "OBJECTID=<T>", "<F>");
    lunch_ = Create("OvEvent", "Lunch", "TEMPLATE=YES;OBJECTID=<LUNCH>;ICONPLACE=4,4", "<T>");
    home_ = Create("OvPlace", "Home", "", "<F>");
    ASSERT_TRUE(folder_ && templates_ && lunch_ && home_);
  }
  void TearDown() override {
    // Window threads are waited for while the display is still there to answer their boxes; with
    // the display ended first, a question still open would keep the wait from finishing.
    arvos::window::WaitWindowThreads();
    display::EndDisplay();
    OvaniHost::TearDown();
  }

  static ObjectHandle Create(const char* className, const char* title, const std::string& setup,
                             const char* location = "<DS_DESKTOP>") {
    return Desktop().CreateObject(className, title, setup, location, CreateMode::kFailIfExists);
  }
  // The headless display, answering boxes as `answers` says (the defaults when empty).
  void ShowHeadless(const std::string& answers) {
    // The old display ends before the setting changes, so each call begins a new display with its
    // own answers, even several times within one test.
    display::EndDisplay();
    SetSetting("ARVOS_ANSWERS", answers);
    display::StartDisplay();
  }
  // Gives copies in the order of Objects(), so they don't follow later changes; the tests take the
  // last one as the newest.
  static std::vector<arvos::ShellObject> In(ObjectHandle folder) {
    std::vector<arvos::ShellObject> held;
    for (auto& object : Desktop().Objects())
      if (object.location == folder) held.push_back(object);
    return held;
  }

  // Zero stands for an object that could not be created, which is what the last check in SetUp
  // relies on.
  ObjectHandle folder_ = 0, templates_ = 0, lunch_ = 0, home_ = 0;
};

TEST_F(DesktopActions, DropsMoveAnObjectOrMakeOneFromATemplate) {
  // Within its own folder an object only takes its place; elsewhere it moves; a template stays
  // and makes an object where it is dropped.
  ASSERT_TRUE(display::DropDesktopObject(home_, folder_, Place{true, 40, 8}));
  auto home = Desktop().Object(home_);
  EXPECT_EQ(home->location, folder_);
  EXPECT_EQ(SetupValue(home->setup, "ICONPLACE"), "40,8");

  // The drop gives no place of its own, so the 40,8 kept by the drop before has to go rather than
  // be carried to the desktop.
  ASSERT_TRUE(display::DropDesktopObject(home_, Shell::kDesktop, Place{}));
  home = Desktop().Object(home_);
  EXPECT_EQ(home->location, Shell::kDesktop);
  EXPECT_EQ(SetupValue(home->setup, "ICONPLACE").value_or(""), "") << "a place belongs to the folder it was kept in";

  ASSERT_TRUE(display::DropDesktopObject(lunch_, Shell::kDesktop, Place{true, 100, 200}));
  EXPECT_EQ(Desktop().Object(lunch_)->location, templates_) << "the template stays in its folder";
  auto made = In(Shell::kDesktop);
  // The count depends on the drop before: the place lies on the desktop by now.
  ASSERT_EQ(made.size(), 3u);  // the folder, the place, and the new event
  const arvos::ShellObject& event = made.back();
  EXPECT_EQ(event.className, "OvEvent");
  EXPECT_EQ(event.title, "Lunch");
  // With TEMPLATE=YES copied, opening the event would make yet another one; with OBJECTID copied,
  // two objects would claim <LUNCH>.
  EXPECT_EQ(SetupValue(event.setup, "TEMPLATE"), std::nullopt);
  EXPECT_EQ(SetupValue(event.setup, "OBJECTID"), std::nullopt);
  EXPECT_EQ(SetupValue(event.setup, "ICONPLACE"), "100,200") << "where it was dropped, not the template's place";

  struct Refused {
    const char* what;
    ObjectHandle handle, folder;
  };
  // The second case would close a ring: <T> lies in <F>, so moving <F> into it would leave both
  // cut off from the desktop.
  for (const Refused& r : {Refused{"a folder into itself", folder_, folder_},
                           Refused{"a folder into one it holds", folder_, templates_},
                           Refused{"into an object that is no folder", home_, lunch_},
                           Refused{"no such object", 0x7777, folder_},
                           Refused{"the desktop itself", Shell::kDesktop, folder_}}) {
    SCOPED_TRACE(r.what);
    // The size shows that a refused drop made nothing, and the locations show that it moved
    // nothing.
    auto before = Desktop().Objects();
    EXPECT_FALSE(display::DropDesktopObject(r.handle, r.folder, Place{true, 1, 1}));
    EXPECT_EQ(Desktop().Objects().size(), before.size());
    for (const auto& object : before) EXPECT_EQ(Desktop().Object(object.handle)->location, object.location);
  }
}

// Every way of moving an object into another folder, by hand or by the command, goes through
// the shell's one rule: the place it had in its old folder is forgotten, and it lies in the new.
TEST_F(DesktopActions, EveryWayOfMovingForgetsThePlaceInTheOldFolder) {
  struct Way {
    const char* name;
    std::function<bool(ObjectHandle object, ObjectHandle folder)> move;
  };
  const Way ways[] = {
      {"a drop (the window, the terminal's menu)",
       [](ObjectHandle o, ObjectHandle f) { return display::DropDesktopObject(o, f, Place{}); }},
      {"the shell's move", [](ObjectHandle o, ObjectHandle f) { return Desktop().MoveObject(o, f); }},
      {"arvos shell move",
       [](ObjectHandle o, ObjectHandle f) {
         // The command runs as a program of its own, so this way also shows that a move made there
         // is seen by the host here.
         return testing_support::RunArvos({"shell", "move", std::to_string(o), std::to_string(f)}).status == 0;
       }},
  };
  for (const Way& way : ways) {
    SCOPED_TRACE(way.name);
    // Set again in each round, since the move before removed it; otherwise the later ways would
    // pass with nothing to forget.
    ASSERT_TRUE(Desktop().SetHostPair(home_, "ICONPLACE", "40,8"));
    // The target is whichever folder the object is not in: it goes to templates_, back to folder_,
    // then to templates_ again. A drop within its own folder would not test a move.
    const ObjectHandle to = Desktop().Object(home_)->location == folder_ ? templates_ : folder_;
    ASSERT_TRUE(way.move(home_, to));
    auto home = Desktop().Object(home_);
    EXPECT_EQ(home->location, to);
    // Stricter than the drop test above: the pair itself must be gone, not just empty.
    EXPECT_EQ(SetupValue(home->setup, "ICONPLACE"), std::nullopt);
  }
}

// Every way of opening a template, by hand or by the command, makes exactly one new object of
// its class, without the template's marks, and leaves the template where it was.
TEST_F(DesktopActions, EveryWayOfOpeningATemplateMakesOneObject) {
  struct Way {
    const char* name;
    std::function<bool()> open;
  };
  const std::string lunch = std::to_string(lunch_);
  const Way ways[] = {
      {"a double click or Enter", [this] { return display::OpenDesktopObject(lunch_); }},
      {"a drag out of its folder", [this] { return display::DropDesktopObject(lunch_, Shell::kDesktop, Place{}); }},
      {"the shell's open",
       [this] { return Desktop().OpenObject(lunch_).outcome == Shell::OpenOutcome::kMade; }},
      {"arvos shell open", [&] { return testing_support::RunArvos({"shell", "open", lunch}).status == 0; }},
      {"arvos shell create --from",
       [&] { return testing_support::RunArvos({"shell", "create", "--from", lunch}).status == 0; }},
  };
  for (const Way& way : ways) {
    SCOPED_TRACE(way.name);
    // Counted anew in each round, because the events made by earlier ways stay on the desktop.
    const std::size_t before = Desktop().Objects().size();
    ASSERT_TRUE(way.open());
    const auto objects = Desktop().Objects();
    ASSERT_EQ(objects.size(), before + 1);
    const arvos::ShellObject& made = objects.back();
    EXPECT_EQ(made.className, "OvEvent");
    EXPECT_EQ(made.title, "Lunch");
    EXPECT_EQ(made.location, Shell::kDesktop);
    EXPECT_FALSE(arvos::IsTemplate(made));
    EXPECT_EQ(SetupValue(made.setup, "OBJECTID"), std::nullopt);
    EXPECT_EQ(Desktop().Object(lunch_)->location, templates_);
  }
}

TEST_F(DesktopActions, AFolderWindowKeepsItsPlace) {
  // A place that is not set is refused, as there is nothing to keep.
  EXPECT_FALSE(display::PlaceFolderWindow(folder_, Place{}));
  // The negative left edge has to survive being kept as text and read back.
  ASSERT_TRUE(display::PlaceFolderWindow(folder_, Place{true, -5, 30, 320, 240}));
  // The view lists open folders only, so the folder is marked open before its window is looked up;
  // the closed one inside it does not count.
  ASSERT_TRUE(Desktop().SetObjectData(folder_, "OPEN=DEFAULT"));
  auto view = display::ReadDesktop();
  ASSERT_EQ(view.folders.size(), 1u);
  EXPECT_EQ(view.folders[0].window, (Place{true, -5, 30, 320, 240}));

  // A damaged value is no place: the display lays the window out itself.
  ASSERT_TRUE(Desktop().SetHostPair(folder_, "WINDOWPLACE", "1,2,x,4"));
  // One bad number discards the whole value; the 1 and 2 before it are not used.
  EXPECT_FALSE(display::ReadDesktop().folders[0].window.set);
}

TEST_F(DesktopActions, OpeningATemplateMakesAnObjectOnTheDesktop) {
  ASSERT_TRUE(display::OpenDesktopObject(lunch_));
  auto made = In(Shell::kDesktop);
  // The folder and the new event; the place is still inside the folder here.
  ASSERT_EQ(made.size(), 2u);
  EXPECT_EQ(made.back().title, "Lunch");
  EXPECT_EQ(made.back().className, "OvEvent");
  EXPECT_FALSE(arvos::IsTemplate(made.back()));
}

TEST_F(DesktopActions, AnObjectWhoseClassIsGoneDoesNotOpenButIsDeleted) {
  // Answers are used in the order the boxes come: "ok" closes the message about the class, "yes"
  // agrees to the deletion.
  ShowHeadless("ok;yes");
  ObjectHandle event = Create("OvEvent", "Dentist", "");
  // The event is made while its class is still registered, then the class is taken away from under
  // it.
  ASSERT_TRUE(Desktop().DeregisterClass("OvEvent"));
  auto view = display::ReadDesktop();
  ASSERT_FALSE(view.icons.empty());
  EXPECT_FALSE(view.icons.back().registered);
  EXPECT_TRUE(view.icons.back().picture.pixels.empty()) << "the generic picture is the display's";

  testing::internal::CaptureStderr();
  EXPECT_FALSE(display::OpenDesktopObject(event));
  // The message box runs on a window thread; waiting here lets it take "ok" before the deletion
  // asks for the next answer.
  arvos::window::WaitWindowThreads();
  ASSERT_TRUE(display::AskToDeleteDesktopObject(event));
  arvos::window::WaitWindowThreads();
  std::string transcript = testing::internal::GetCapturedStderr();
  EXPECT_NE(transcript.find(R"("\"Dentist\" cannot be opened: its class OvEvent is not registered.")"),
            std::string::npos)
      << transcript;
  EXPECT_FALSE(Desktop().Object(event)) << transcript;
}

TEST_F(DesktopActions, DeletingAsksFirst) {
  struct Case {
    const char* answers;
    bool deleted;
  };
  // With no answers given the box takes its default, the starred NO, so the object stays just as
  // with "no".
  for (const Case& c : {Case{"", false}, Case{"no", false}, Case{"yes", true}}) {
    SCOPED_TRACE(std::string("answers: ") + c.answers);
    ObjectHandle place = Create("OvPlace", "Office", "");
    ASSERT_TRUE(place);
    char key[16];
    // The class keeps handles under upper-case hexadecimal keys: 65540 becomes "10004". Eight
    // digits and the closing zero fit easily in the buffer.
    std::snprintf(key, sizeof key, "%X", place);
    ASSERT_TRUE(Value("Ovani:PlaceHandles", key)) << "the place's class keeps its handle";
    ShowHeadless(c.answers);
    testing::internal::CaptureStderr();
    // True says only that the question was put, so it is true for "no" as well; what was decided
    // can be read only after the window threads are done.
    ASSERT_TRUE(display::AskToDeleteDesktopObject(place));
    arvos::window::WaitWindowThreads();
    std::string transcript = testing::internal::GetCapturedStderr();
    EXPECT_NE(transcript.find(R"("Are you sure you want to delete \"Office\"?" [YES] [NO*])"), std::string::npos)
        << transcript;
    EXPECT_EQ(!Desktop().Object(place), c.deleted);
    EXPECT_EQ(!Value("Ovani:PlaceHandles", key), c.deleted) << "the destroyed hook ran";
    // An object that was spared is removed here, so every round starts from the same desktop.
    if (!c.deleted) {
      ASSERT_TRUE(Desktop().DestroyObject(place));
    }
  }
  // The desktop and an unknown handle are turned down at once, without a question.
  EXPECT_FALSE(display::AskToDeleteDesktopObject(Shell::kDesktop));
  EXPECT_FALSE(display::AskToDeleteDesktopObject(0x7777));
}

TEST_F(DesktopActions, AQuestionOpenAtTheHostsEndIsAnsweredByItsEnd) {
  // No display answers it: the question waits until the host ends its window threads.
  display::EndDisplay();
  // If ending the threads did not end the box, the test would wait forever; the watchdog bounds
  // that.
  testing_support::Watchdog watchdog(30);
  // The box blocks the thread that shows it, so it gets one of its own and the test can go on to
  // end it.
  ASSERT_TRUE(arvos::window::RunWindowThread([] {
    arvos::window::MessageBox(arvos::window::kDesktopWindow, 0, "Wait?", "Test", 1, arvos::window::box::kYesNo);
  }));
  arvos::window::EndWindowThreads();
  EXPECT_EQ(arvos::window::WindowThreadsRunning(), 0u);
}

}  // namespace
