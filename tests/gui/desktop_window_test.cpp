// The desktop in the window as a person works with it, under a real X server the test starts:
// the calendar's own window opened by a double click, templates made into events by a double click, icons dragged into folders and across the
// desktop, a place deleted with the Delete key, folder windows moved and sized and found there
// again on the next start, and an event whose class is gone.
#include <memory>
#include <string>
#include <vector>

#include "arvos/display/desktop.h"
#include "arvos/display/gui/desktop_layout.h"
#include "arvos/display/gui/paint.h"
#include "arvos/host.h"
#include "tests/gui/window_program.h"

namespace gui_test {
namespace {

namespace display = arvos::display;
namespace gui = arvos::display::gui;
using display::DesktopView;

constexpr std::uint32_t kFolderGrey = 0x808080, kPageGrey = 0xC0C0C0, kDesktopTeal = 0x008080;

class DesktopWindow : public WindowProgram {
 protected:
  // `arvos desktop` on the current host in a window; false (after a failure, or with skipped_
  // said) when it cannot start.
  bool StartDesktop() {
    if (!StartInWindow({ARVOS_COMMAND, "desktop"}, {})) return false;
    Move(1000, 740);
    WaitFor([](const Shot& s) { return s.Count(0, 0, s.width, s.height, kDesktopTeal) > 10000; }, "the desktop");
    return !HasFailure();
  }
  void EndDesktop() {
    Outcome closed = x_.Tool({X_CLOSE, window_});
    ASSERT_EQ(closed.status, 0) << closed.err;
    const Outcome& end = End();
    EXPECT_EQ(end.status, 0) << end.err;
    setup_.reset();
  }

  // The desktop as the shell holds it now, read by this process.
  static DesktopView Read() {
    arvos::ResetHost();
    return display::ReadDesktop(display::DesktopDetail::kTitlesOnly);
  }
  // Reads the shell until `ready` holds; the last view read.
  DesktopView WaitForView(const std::function<bool(const DesktopView&)>& ready, const char* what) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(40);
    DesktopView view;
    while (std::chrono::steady_clock::now() < deadline) {
      view = Read();
      if (ready(view)) return view;
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    ADD_FAILURE() << "the desktop never came to hold " << what;
    return view;
  }

  void Move(int x, int y) {
    x_.Tool({"/usr/bin/xdotool", "mousemove", "--window", window_, std::to_string(x), std::to_string(y)});
  }
  void Press(int x, int y, int clicks) {
    x_.Tool({"/usr/bin/xdotool", "mousemove", "--window", window_, std::to_string(x), std::to_string(y), "click",
             "--repeat", std::to_string(clicks), "--delay", "80", "1"});
  }
  // Presses at one point and moves the pointer in steps to the other, as a hand does, holding on.
  void Hold(int x0, int y0, int x1, int y1) {
    std::vector<std::string> words{"/usr/bin/xdotool", "mousemove", "--window", window_, std::to_string(x0),
                                   std::to_string(y0), "mousedown", "1"};
    for (int step = 1; step <= 4; ++step) {
      for (const std::string& w : {std::string("sleep"), std::string("0.05"), std::string("mousemove"),
                                   std::string("--window"), window_, std::to_string(x0 + (x1 - x0) * step / 4),
                                   std::to_string(y0 + (y1 - y0) * step / 4)})
        words.push_back(w);
    }
    x_.Tool(words);
  }
  // Presses at one point, moves the pointer in steps, as a hand does, and lets go at the other.
  void Drag(int x0, int y0, int x1, int y1) {
    Hold(x0, y0, x1, y1);
    x_.Tool({"/usr/bin/xdotool", "sleep", "0.1", "mouseup", "1"});
  }

  static const display::OpenFolder* FolderTitled(const DesktopView& view, const std::string& title) {
    for (const auto& f : view.folders)
      if (f.title == title) return &f;
    return nullptr;
  }
  static int IndexOf(const std::vector<display::DesktopIcon>& icons, const std::string& title) {
    for (std::size_t i = 0; i < icons.size(); ++i)
      if (icons[i].title == title) return static_cast<int>(i);
    return -1;
  }
  static SDL_Point Middle(const SDL_Rect& r) { return {r.x + r.w / 2, r.y + 20}; }

  // Whether the screen shows `title` as an icon's in `cell`: its first line, drawn in the dialog
  // font black on the folder's white, found pixel for pixel somewhere within the cell.
  bool ShowsTitle(const Shot& shot, const SDL_Rect& cell, const std::string& title) const {
    const std::string line = gui::WrapPixels(Fonts().text, title, cell.w - 4).front();
    const int w = gui::TextWidth(Fonts().text, line), h = Fonts().lineHeight;
    std::unique_ptr<SDL_Surface, void (*)(SDL_Surface*)> text(
        SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_XRGB8888), SDL_FreeSurface);
    gui::Fill(text.get(), {0, 0, w, h}, arvos::display::gui::colour::kField);
    gui::DrawText(text.get(), Fonts().text, 0, 0, line, arvos::display::gui::colour::kText, false);
    auto drawn = [&](int x, int y) {
      return static_cast<const std::uint32_t*>(text->pixels)[y * text->pitch / 4 + x] & 0xFFFFFF;
    };
    for (int oy = cell.y; oy + h <= cell.y + cell.h; ++oy)
      for (int ox = cell.x; ox + w <= cell.x + cell.w; ++ox) {
        bool same = true;
        for (int y = 0; y < h && same; ++y)
          for (int x = 0; x < w && same; ++x) same = shot.At(ox + x, oy + y) == drawn(x, y);
        if (same) return true;
      }
    return false;
  }

  const gui::Fonts& Fonts() const { return layout_.fonts; }
};

TEST_F(DesktopWindow, TemplatesDragsDeleteAndFolderPlaces) {
  ASSERT_EQ(LastStatus(RunSetup({"/USELIBPATH"})), "Successfully installed.");
  DesktopView view = Read();
  ASSERT_EQ(view.folders.size(), 1u) << "the installation opens the product folder";
  const display::OpenFolder product = view.folders[0];
  int templatesAt = IndexOf(product.items, "Event Templates"), placesAt = IndexOf(product.items, "Places");
  ASSERT_GE(templatesAt, 0);
  ASSERT_GE(placesAt, 0);
  std::size_t placeKeys = arvos::TheHost().UserProfile().KeyNames("Ovani:PlaceHandles").size();
  ASSERT_GT(placeKeys, 0u);
  if (!StartDesktop()) {
    if (!skipped_.empty()) GTEST_SKIP() << skipped_;
    return;
  }

  SDL_Rect productWindow = gui::FolderRect(0), templatesWindow = gui::FolderRect(1);
  {
    SCOPED_TRACE("a double click on the calendar opens the product's window until Escape closes it");
    int calendarAt = IndexOf(product.items, "Ovani");
    ASSERT_GE(calendarAt, 0);
    // The calendar's title bar, not the folder window's, which shows the desktop's keys.
    const SDL_Rect folderTitle = gui::FolderTitleRect(Fonts(), productWindow);
    auto activeTitle = [&](const Shot& s) {
      return s.Count(0, 0, s.width, s.height, kActiveTitle) -
             s.Count(folderTitle.x, folderTitle.y, folderTitle.w, folderTitle.h, kActiveTitle);
    };
    int before = activeTitle(ShotOf(x_, window_));
    SDL_Point calendar = Middle(gui::FolderIconCell(Fonts(), productWindow, calendarAt));
    Press(calendar.x, calendar.y, 2);
    int shown = 0;
    WaitFor([&](const Shot& s) { return (shown = activeTitle(s)) > before + 2000; }, "the calendar's window");
    const Shot up = ShotOf(x_, window_);
    EXPECT_LT(up.Count(folderTitle.x, folderTitle.y, folderTitle.w, folderTitle.h, kActiveTitle),
              folderTitle.w * folderTitle.h / 2)
        << "the folder window's title still shows it active beside the calendar's";
    Key("Escape");
    // The calendar's icon stays selected, in the same dark blue: the window's title bar goes.
    WaitFor([&](const Shot& s) { return activeTitle(s) < shown - 2000; }, "the calendar's window closed");
  }

  // The product folder's window lies first in the cascade; a double click on Event Templates
  // opens it as the next, and one on its first template makes an event on the desktop.
  SDL_Point at = Middle(gui::FolderIconCell(Fonts(), productWindow, templatesAt));
  Press(at.x, at.y, 2);
  view = WaitForView([](const DesktopView& v) { return FolderTitled(v, "Event Templates") != nullptr; },
                     "the opened Event Templates");
  at = Middle(gui::FolderIconCell(Fonts(), templatesWindow, 0));
  Press(at.x, at.y, 2);
  view = WaitForView([](const DesktopView& v) { return v.icons.size() == 3; }, "a new event on the desktop");
  ASSERT_EQ(view.icons.size(), 3u);
  const display::DesktopIcon event = view.icons[2];
  EXPECT_EQ(event.className, "OvEvent");
  EXPECT_FALSE(event.isTemplate);

  {
    SCOPED_TRACE("the event dragged onto the product folder's icon goes into the folder");
    SDL_Point from = Middle(gui::DesktopIconCell(2)), onto = Middle(gui::DesktopIconCell(0));
    Drag(from.x, from.y, onto.x, onto.y);
    WaitForView([&](const DesktopView& v) { return v.icons.size() == 2 && IndexOf(v.folders[0].items, event.title) >= 0; },
                "the event in the product folder");
  }
  {
    SCOPED_TRACE("an icon dragged across the desktop stays where it was let go");
    SDL_Rect cell = gui::DesktopIconCell(1);
    Drag(cell.x + 40, cell.y + 20, 840, 620);
    view = WaitForView([](const DesktopView& v) { return v.icons.size() == 2 && v.icons[1].place.set; }, "a kept place");
    EXPECT_EQ(view.icons[1].place, (display::Place{true, 800, 600, 0, 0}));
  }
  {
    SCOPED_TRACE("a place selected in its folder and deleted with the Delete key, after Yes");
    // Places is pressed where no other window lies over the product folder's: at the left of its
    // cell. The product folder comes to the front, and the cascade moves no window.
    SDL_Rect cell = gui::FolderIconCell(Fonts(), productWindow, placesAt);
    Press(cell.x + 10, cell.y + 20, 2);
    view = WaitForView([](const DesktopView& v) { return FolderTitled(v, "Places") != nullptr; }, "the opened Places");
    SDL_Rect placesWindow = gui::FolderRect(2);
    at = Middle(gui::FolderIconCell(Fonts(), placesWindow, 0));
    Press(at.x, at.y, 1);
    Key("Delete");
    WaitForBox(kQuestionGreen, "the question");
    Key("y");
    WaitForView(
        [&](const DesktopView& v) {
          const display::OpenFolder* places = FolderTitled(v, "Places");
          return places && places->items.size() == 9;
        },
        "one place fewer");
    EXPECT_EQ(arvos::TheHost().UserProfile().KeyNames("Ovani:PlaceHandles").size(), placeKeys - 1)
        << "the place's handle is forgotten with it";

    // Then its window is moved by its title bar and sized from its lower right corner.
    SDL_Rect title = gui::FolderTitleRect(Fonts(), placesWindow);
    Drag(title.x + 60, title.y + 6, title.x + 60 + 288, title.y + 6 + 180);
    Drag(placesWindow.x + 288 + placesWindow.w - 2, placesWindow.y + 180 + placesWindow.h - 2,
         placesWindow.x + 288 + placesWindow.w - 102, placesWindow.y + 180 + placesWindow.h - 52);
    display::Place want{true, placesWindow.x + 288, placesWindow.y + 180, placesWindow.w - 100, placesWindow.h - 50};
    view = WaitForView(
        [&](const DesktopView& v) {
          const display::OpenFolder* places = FolderTitled(v, "Places");
          return places && places->window == want;
        },
        "the Places window's kept place");
  }
  EndDesktop();

  // On the next start the window is where it was left: its title bar, right of every window in
  // the cascade.
  if (!StartDesktop()) return;
  view = Read();
  const display::OpenFolder* places = FolderTitled(view, "Places");
  ASSERT_NE(places, nullptr);
  display::Place kept = places->window;
  SDL_Rect title = gui::FolderTitleRect(Fonts(), {kept.x, kept.y, kept.w, kept.h});
  int right = gui::FolderRect(2).x + gui::FolderRect(2).w + 8;
  ASSERT_LT(right, title.x + title.w - 30);
  WaitFor([&](const Shot& s) { return s.At(right, title.y + title.h / 2) == kFolderGrey; },
          "the Places window where it was left");
  EndDesktop();
}

// The keys move the selection in a folder's grid, Right an item and Down a row, and Enter opens
// what is selected: here a template, which makes an event of its title on the desktop.
TEST_F(DesktopWindow, KeysMoveTheSelectionAndEnterOpensIt) {
  ASSERT_EQ(LastStatus(RunSetup({"/USELIBPATH"})), "Successfully installed.");
  DesktopView view = Read();
  ASSERT_EQ(view.folders.size(), 1u);
  int templatesAt = IndexOf(view.folders[0].items, "Event Templates");
  ASSERT_GE(templatesAt, 0);
  if (!StartDesktop()) {
    if (!skipped_.empty()) GTEST_SKIP() << skipped_;
    return;
  }
  SDL_Rect templatesWindow = gui::FolderRect(1);
  SDL_Point at = Middle(gui::FolderIconCell(Fonts(), gui::FolderRect(0), templatesAt));
  Press(at.x, at.y, 2);
  view = WaitForView([](const DesktopView& v) { return FolderTitled(v, "Event Templates") != nullptr; },
                     "the opened Event Templates");
  std::vector<display::DesktopIcon> templates = FolderTitled(view, "Event Templates")->items;
  int perRow = gui::FolderPerRow(Fonts(), templatesWindow);
  ASSERT_GT(static_cast<int>(templates.size()), perRow + 1);
  at = Middle(gui::FolderIconCell(Fonts(), templatesWindow, 0));
  Press(at.x, at.y, 1);
  Key("Right");
  Key("Down");
  Key("Return");
  view = WaitForView([](const DesktopView& v) { return v.icons.size() == 3; }, "a new event on the desktop");
  ASSERT_EQ(view.icons.size(), 3u);
  EXPECT_EQ(view.icons[2].title, templates[static_cast<std::size_t>(perRow + 1)].title);
  EndDesktop();
}

// The front folder window's title bar shows that the desktop has the keys, and while an icon is
// dragged over a folder's window the window's inside is framed as where it would land.
TEST_F(DesktopWindow, TheFrontFolderShowsItIsActiveAndTheDropTargetIsFramed) {
  ASSERT_EQ(LastStatus(RunSetup({"/USELIBPATH"})), "Successfully installed.");
  if (!StartDesktop()) {
    if (!skipped_.empty()) GTEST_SKIP() << skipped_;
    return;
  }
  const SDL_Rect product = gui::FolderRect(0), title = gui::FolderTitleRect(Fonts(), product);
  auto activeTitle = [&](const Shot& s) { return s.Count(title.x, title.y, title.w, title.h, kActiveTitle); };
  WaitFor([&](const Shot& s) { return activeTitle(s) > title.w * title.h / 2; },
          "the front folder window's active title bar");
  const SDL_Rect inside = gui::FolderInside(Fonts(), product);
  auto framed = [&](const Shot& s) { return s.Count(inside.x, inside.y, inside.w, inside.h, kActiveTitle); };
  const int before = framed(ShotOf(x_, window_));
  const SDL_Point alarm = Middle(gui::DesktopIconCell(1));
  Hold(alarm.x, alarm.y, inside.x + inside.w - 30, inside.y + inside.h - 20);
  WaitFor([&](const Shot& s) { return framed(s) > before + inside.w + inside.h; },
          "the folder framed as the drop target");
  x_.Tool({"/usr/bin/xdotool", "mouseup", "1"});
  WaitForView([](const DesktopView& v) { return IndexOf(FolderTitled(v, "Ovani Folder")->items, "Ovani.ALM") >= 0; },
              "the alarm dropped into the Ovani Folder");
  EXPECT_LT(framed(ShotOf(x_, window_)), before + inside.w) << "the frame outlived the drag";
  EndDesktop();
}

// The desktop from the keyboard alone, no click at all: with nothing selected an arrow selects
// the first icon, Enter opens the Ovani Folder, Tab goes to its window, the arrows and Enter open
// Event Templates from there, and Q ends the desktop as in the terminal.
TEST_F(DesktopWindow, TheKeyboardAloneOpensFoldersAndQEndsTheDesktop) {
  ASSERT_EQ(LastStatus(RunSetup({"/USELIBPATH"})), "Successfully installed.");
  arvos::ResetHost();
  arvos::Shell& shell = arvos::TheHost().Desktop();
  ASSERT_TRUE(shell.CloseObject(shell.QueryObject("<OVANI_INSTALLFOLDER>")));
  DesktopView view = Read();
  ASSERT_TRUE(view.folders.empty());
  ASSERT_EQ(view.icons.front().title, "Ovani Folder");
  if (!StartDesktop()) {
    if (!skipped_.empty()) GTEST_SKIP() << skipped_;
    return;
  }
  Key("Down");
  Key("Return");
  view = WaitForView([](const DesktopView& v) { return FolderTitled(v, "Ovani Folder") != nullptr; },
                     "the Ovani Folder opened by Enter");
  const int templatesAt = IndexOf(FolderTitled(view, "Ovani Folder")->items, "Event Templates");
  ASSERT_GE(templatesAt, 0);
  Key("Tab");
  for (int i = 0; i < templatesAt; ++i) Key("Right");
  Key("Return");
  WaitForView([](const DesktopView& v) { return FolderTitled(v, "Event Templates") != nullptr; },
              "Event Templates opened from the keyboard");
  Key("q");
  const Outcome& end = End();
  EXPECT_FALSE(end.timedOut) << "Q did not end the desktop";
  EXPECT_EQ(end.status, 0) << end.err;
  setup_.reset();
}

// The desktop is the person's beside a program's dialog: with the installer's dialog up, a double
// click in the product folder opens Event Templates and its templates' titles show; the dialog
// shows that it has lost the keys until a click on it gives them back, and its keys are its own again.
TEST_F(DesktopWindow, OpensAFolderWhileTheInstallersDialogIsUp) {
  ASSERT_EQ(LastStatus(RunSetup({"/USELIBPATH"})), "Successfully installed.");
  DesktopView view = Read();
  ASSERT_EQ(view.folders.size(), 1u);
  const int templatesAt = IndexOf(view.folders[0].items, "Event Templates");
  ASSERT_GE(templatesAt, 0);
  if (!Launch()) {
    if (!skipped_.empty()) GTEST_SKIP() << skipped_;
    return;
  }
  SDL_Point at = Middle(gui::FolderIconCell(Fonts(), gui::FolderRect(0), templatesAt));
  Press(at.x, at.y, 2);
  view = WaitForView([](const DesktopView& v) { return FolderTitled(v, "Event Templates") != nullptr; },
                     "Event Templates opened beside the installer's dialog");
  const display::OpenFolder* templates = FolderTitled(view, "Event Templates");
  ASSERT_NE(templates, nullptr);
  ASSERT_FALSE(templates->items.empty());
  const std::string first = templates->items.front().title;
  const SDL_Rect cell = gui::FolderIconCell(Fonts(), gui::FolderRect(1), 0);
  WaitFor([&](const Shot& s) { return ShowsTitle(s, cell, first); }, "the first template's title");
  EXPECT_FALSE(layout_.Active(ShotOf(x_, window_))) << "the dialog still shows the keys";

  // The desktop's own question is modal to the desktop alone: the dialog still takes a click,
  // which gives it the keys back; the host's end answers the question, which deletes nothing.
  Key("Delete");
  WaitForBox(kQuestionGreen, "the desktop's question");
  Click({layout_.client.x + layout_.client.w / 2, layout_.client.y - gui::TitleHeight(Fonts()) / 2, 1, 1});
  WaitFor([&](const Shot& s) { return layout_.Active(s); }, "the dialog active again beside the question");
  Key("Escape");
  const Outcome& end = End();
  EXPECT_FALSE(end.timedOut) << "Escape did not reach the installer's dialog";
  EXPECT_EQ(end.status, 0) << end.err;
  setup_.reset();
  EXPECT_NE(FolderTitled(Read(), "Event Templates"), nullptr);
}

// An event left behind by an uninstallation, after its warning, shows the unknown object's grey
// page and can still be deleted, from the right button's menu; while the question is up the
// desktop takes no input.
TEST_F(DesktopWindow, AnEventOfAClassGoneShowsTheGenericPictureAndIsDeleted) {
  ASSERT_EQ(LastStatus(RunSetup({"/USELIBPATH"})), "Successfully installed.");
  arvos::ResetHost();
  arvos::Shell& shell = arvos::TheHost().Desktop();
  DesktopView view = display::ReadDesktop(display::DesktopDetail::kTitlesOnly);
  ASSERT_EQ(view.folders.size(), 1u);
  arvos::ObjectHandle templates = 0;
  for (const auto& item : view.folders[0].items)
    if (item.title == "Event Templates") templates = item.handle;
  ASSERT_NE(templates, 0u);
  arvos::ObjectHandle from = 0;
  for (const arvos::ShellObject& o : shell.Objects())
    if (o.location == templates && arvos::IsTemplate(o)) from = o.handle;
  ASSERT_NE(from, 0u);
  arvos::ObjectHandle event = shell.CreateFromTemplate(from, arvos::Shell::kDesktop);
  ASSERT_NE(event, 0u);
  // The uninstallation warns of the objects a person made; told to go on, it leaves the event
  // behind, its class gone. A folder of the person's own keeps the event company on the desktop.
  ASSERT_NE(shell.CreateObject("DSFolder", "Mine", "", "<DS_DESKTOP>", arvos::CreateMode::kFailIfExists), 0u);
  testing_support::Outcome uninstall = RunSetup({}, {{"ARVOS_ANSWERS", "press:1001;yes;yes"}});
  EXPECT_NE(uninstall.err.find("Be certain that all instances of the Calendar, Event, Place"), std::string::npos)
      << uninstall.err;
  EXPECT_NE(uninstall.err.find("\"Successfully uninstalled.\""), std::string::npos) << uninstall.err;
  view = Read();
  ASSERT_EQ(view.icons.size(), 2u);
  EXPECT_EQ(view.icons[0].handle, event);
  EXPECT_FALSE(view.icons[0].registered);
  EXPECT_TRUE(view.icons[1].registered) << "a folder's class is the host's own";

  if (!StartDesktop()) {
    if (!skipped_.empty()) GTEST_SKIP() << skipped_;
    return;
  }
  SDL_Rect cell = gui::DesktopIconCell(0);
  int px = cell.x + (cell.w - gui::kIconSize) / 2, py = cell.y + 2;
  WaitFor([&](const Shot& s) { return s.Count(px, py, gui::kIconSize, gui::kIconSize, kPageGrey) > 200; },
          "the grey page");
  // Deleted from the right button's menu.
  x_.Tool({"/usr/bin/xdotool", "mousemove", "--window", window_, std::to_string(cell.x + 40),
           std::to_string(cell.y + 20), "click", "3"});
  gui::ScreenState menu;
  menu.iconMenu = {event, cell.x + 40, cell.y + 20};
  SDL_Rect remove = gui::IconMenuItemRect(Fonts(), menu, 1);
  WaitFor([&](const Shot& s) { return s.Count(remove.x, remove.y, remove.w, remove.h, kPageGrey) > remove.w * 4; },
          "the icon's menu");
  Press(remove.x + remove.w / 2, remove.y + remove.h / 2, 1);
  WaitForBox(kQuestionGreen, "the question");
  // While the box is up the desktop takes nothing: a double click on the folder opens nothing.
  SDL_Rect folder = gui::DesktopIconCell(1);
  Press(folder.x + 40, folder.y + 20, 2);
  Key("y");
  view = WaitForView([](const DesktopView& v) { return v.icons.size() == 1; }, "the event deleted");
  EXPECT_TRUE(view.folders.empty()) << "the desktop took a double click while the box was up";
  EndDesktop();
}

// The desktop alone has nothing to go on with once its window is lost: another program destroys
// the window while the desktop waits, or while the question before a deletion is up, or the
// server freezes under the waiting desktop, and the desktop ends with status 1 after one note;
// nothing is deleted. Watching its server costs the waiting desktop next to nothing.
TEST_F(DesktopWindow, EndsWhenItsWindowIsLost) {
  testing_support::Watchdog watchdog(110);
  ASSERT_EQ(LastStatus(RunSetup({"/USELIBPATH"})), "Successfully installed.");
  const std::size_t icons = Read().icons.size();
  ASSERT_GT(icons, 0u);
  struct Case {
    const char* name;
    bool asking;  // the question before a deletion is up
    bool freeze;  // the server is stopped, else the window destroyed
    const char* note;
  };
  const Case cases[] = {
      {"waiting, the window destroyed", false, false,
       "the graphical display's window was destroyed by another program; the desktop ends"},
      {"asking, the window destroyed", true, false,
       "the graphical display's window was destroyed by another program; the desktop ends"},
      {"waiting, the server frozen", false, true, " did not answer within 5 seconds; the desktop ends"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (!StartDesktop()) {
      if (!skipped_.empty()) GTEST_SKIP() << skipped_;
      return;
    }
    if (c.asking) {
      SDL_Point first = Middle(gui::DesktopIconCell(0));
      Press(first.x, first.y, 1);
      Key("Delete");
      WaitForBox(kQuestionGreen, "the question");
    }
    std::unique_ptr<Frozen> frozen;
    if (c.freeze) {
      long ticks = IdleTicksIn10s(setup_->Pid());
      EXPECT_GE(ticks, 0);
      EXPECT_LE(ticks, kIdleTicksIn10s);
      frozen = std::make_unique<Frozen>(&x_);
    } else {
      Outcome destroyed = x_.Tool({"/usr/bin/xdotool", "windowclose", window_});
      ASSERT_EQ(destroyed.status, 0) << destroyed.err;
    }
    const Outcome& end = End();
    frozen.reset();
    ASSERT_FALSE(end.timedOut) << end.err;
    EXPECT_EQ(end.status, 1) << end.err;
    std::vector<std::string> lines = testing_support::SplitLines(end.err);
    ASSERT_EQ(lines.size(), 1u) << end.err;
    EXPECT_EQ(lines[0].rfind("arvos: ", 0), 0u) << lines[0];
    EXPECT_NE(lines[0].find(c.note), std::string::npos) << lines[0];
    EXPECT_EQ(Read().icons.size(), icons);
    setup_.reset();
  }
}

}  // namespace
}  // namespace gui_test
