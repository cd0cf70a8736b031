// A module's window through the host's services: a template the host refuses answers 0 and
// starts nothing; one it takes becomes a dialog of the window system's own, shown on a window
// thread and closed by its button, Escape or its close box; a class's objects are listed by
// title without its templates; and the date comes from the host.
#include <sys/mman.h>
#include <unistd.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "arvos/display/display.h"
#include "arvos/display/module_windows.h"
#include "arvos/host.h"
#include "arvos/shell.h"
#include "arvos/window/window_threads.h"
#include "tests/support/temp_host.h"

namespace {

using arvos::window::ControlClass;
using testing::internal::CaptureStderr;
using testing::internal::GetCapturedStderr;

const ArvosHostServices& Services() { return arvos::HookServices(); }

// A small window that the host takes: a text and a close button.
struct Sample {
  // After kind and id come x, y, cx and cy. The text ends at 4 + 72 = 76 of the window's 80 units
  // across and at 20 + 8 = 28 of its 40 upwards.
  ArvosWindowItem items[2] = {
      {ARVOS_ITEM_TEXT, 10, 4, 20, 72, 8, "Hello"},
      {ARVOS_ITEM_CLOSE_BUTTON, 1, 20, 4, 40, 12, "OK"},
  };
  // `items` points into this same object, so a copied Sample would still refer to the items of the
  // one it was copied from. Use it in place or by reference.
  ArvosWindowTemplate window = {77, "Sample", 80, 40, 2, items};
};

class ModuleWindow : public testing_support::TempHost {
 protected:
  void SetUp() override {
    TempHost::SetUp();
    // Guards the waits below: a dialog that never closes would keep WaitWindowThreads from
    // returning.
    testing_support::ArmWatchdog(60);
  }
  void TearDown() override {
    // The threads are waited for first, since a dialog still open needs the display and the host
    // that the next two steps take down.
    arvos::window::WaitWindowThreads();
    arvos::display::EndDisplay();
    TempHost::TearDown();
  }

  // Shows the window on the headless display with `answers` and waits until it has closed:
  // the transcript.
  std::string ShowAndWait(const ArvosWindowTemplate& window, const std::string& answers) {
    // Ends a display left from an earlier call, so that the window is shown on one that starts
    // with the new answers.
    arvos::display::EndDisplay();
    SetSetting("ARVOS_ANSWERS", answers);
    // The capture lasts until the window threads are done, because the dismissal is written after
    // showWindow has returned. It is closed before the EXPECT, since only one capture of stderr
    // may be open at a time.
    CaptureStderr();
    int shown = Services().showWindow(&window);
    arvos::window::WaitWindowThreads();
    std::string transcript = GetCapturedStderr();
    // 1 says only that the window was taken; how it closed is read from the transcript.
    EXPECT_EQ(shown, 1);
    return transcript;
  }
};

TEST_F(ModuleWindow, RefusesATemplateItCannotShowAndStartsNothing) {
  struct Case {
    const char* name;
    // Changes one thing in a Sample that would otherwise be taken.
    std::function<void(Sample&)> spoil;
  };
  // Static, so that the lambdas below can use both without capturing them. Each goes just one past
  // its limit.
  static const std::vector<ArvosWindowItem> kMany(ARVOS_WINDOW_MAX_ITEMS + 1,
                                                   {ARVOS_ITEM_TEXT, 0, 0, 0, 1, 1, "x"});
  static const std::string kLong(ARVOS_WINDOW_MAX_TEXT + 1, 'x');
  // Two cases rest on the sample's numbers: a cx of 77 from x = 4 ends at 81, one unit past the
  // width of 80, and y counts upwards from the bottom edge, so -1 lies below the window.
  const Case cases[] = {
      {"no width", [](Sample& s) { s.window.cx = 0; }},
      {"negative height", [](Sample& s) { s.window.cy = -5; }},
      {"too wide", [](Sample& s) { s.window.cx = ARVOS_WINDOW_MAX_UNITS + 1; }},
      {"too many items", [](Sample& s) {
         s.window.items = kMany.data();
         s.window.itemCount = static_cast<uint32_t>(kMany.size());
       }},
      {"items promised, none given", [](Sample& s) { s.window.items = nullptr; }},
      {"an unknown kind", [](Sample& s) { s.items[0].kind = 3; }},
      {"id 0", [](Sample& s) { s.items[0].id = 0; }},
      {"two items of one id", [](Sample& s) { s.items[1].id = s.items[0].id; }},
      {"an item past the right edge", [](Sample& s) { s.items[0].cx = 77; }},
      {"an item below the window", [](Sample& s) { s.items[1].y = -1; }},
      {"an item of no size", [](Sample& s) { s.items[0].cy = 0; }},
      {"a title too long", [](Sample& s) { s.window.title = kLong.c_str(); }},
      {"a text too long", [](Sample& s) { s.items[0].text = kLong.c_str(); }},
  };
  CaptureStderr();
  EXPECT_EQ(Services().showWindow(nullptr), 0);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh sample each time, so no case inherits what the one before spoiled.
    Sample sample;
    c.spoil(sample);
    EXPECT_EQ(Services().showWindow(&sample.window), 0);
  }
  EXPECT_EQ(arvos::window::WindowThreadsRunning(), 0u);
  std::string said = GetCapturedStderr();
  // Items are numbered from 0, so this line belongs to the case with the widened text; the button
  // set below the window is item 1.
  EXPECT_NE(said.find("a module's window was refused: item 0 lies outside the window"), std::string::npos) << said;
}

// A text whose zero never comes, in front of memory that cannot be read: only the limit and
// the byte after it are read.
TEST_F(ModuleWindow, ATextWithoutEndIsNotReadPastTheLimit) {
  long page = ::sysconf(_SC_PAGESIZE);
  // Rounds up to whole pages with at least one byte to spare: if the limit plus one were 300 and a
  // page 4096, this gives 300 / 4096 + 1 = 1 page. A multiple of the page size is also what
  // mprotect needs for the start of the page behind.
  std::size_t readable = ((ARVOS_WINDOW_MAX_TEXT + 1) / page + 1) * page;
  void* memory = ::mmap(nullptr, readable + page, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  ASSERT_NE(memory, MAP_FAILED);
  char* bytes = static_cast<char*>(memory);
  ASSERT_EQ(::mprotect(bytes + readable, page, PROT_NONE), 0);
  // Anonymous memory comes filled with zeros, which would end the text at its first byte. After
  // this, no readable byte is a zero, and a plain strlen would run into the protected page and
  // crash.
  std::memset(bytes, 'x', readable);
  Sample sample;
  sample.items[0].text = bytes;
  CaptureStderr();
  EXPECT_EQ(Services().showWindow(&sample.window), 0);
  // Called only to end the capture; the text is not looked at.
  GetCapturedStderr();
  ::munmap(memory, readable + page);
}

TEST_F(ModuleWindow, BecomesADialogWithItsButtonAsDefault) {
  Sample sample;
  std::string why;
  // Copying and converting are called directly, so the dialog can be checked field by field
  // without a thread or a display.
  auto copied = arvos::CopyModuleWindow(&sample.window, &why);
  ASSERT_TRUE(copied) << why;
  arvos::display::ModuleDialog shown = arvos::display::ModuleDialogOf(*copied);
  EXPECT_EQ(shown.dialog.id, 77u);
  EXPECT_STREQ(shown.dialog.title, "Sample");
  EXPECT_EQ(shown.dialog.cx, 80);
  EXPECT_EQ(shown.dialog.cy, 40);
  EXPECT_TRUE(shown.dialog.frameFlags & arvos::window::kFrameSystemMenu) << "a close box";
  // The id of the close button, not its index; the text has id 10.
  EXPECT_EQ(shown.dialog.focusItem, 1u);
  ASSERT_EQ(shown.dialog.controlCount, 2u);
  const auto& text = shown.dialog.controls[0];
  const auto& button = shown.dialog.controls[1];
  EXPECT_EQ(text.controlClass, ControlClass::kStatic);
  EXPECT_STREQ(text.text, "Hello");
  EXPECT_TRUE(text.style & arvos::window::kTextWordBreak);
  EXPECT_EQ(button.controlClass, ControlClass::kButton);
  // The button's kind is a value under a mask and is compared whole, while the default mark is a
  // bit of its own beside it.
  EXPECT_EQ(button.style & arvos::window::kButtonKindMask, arvos::window::kButtonPush);
  EXPECT_TRUE(button.style & arvos::window::kButtonDefault);
  EXPECT_EQ((std::vector<int>{button.x, button.y, button.cx, button.cy}), (std::vector<int>{20, 4, 40, 12}));
}

// The copy is the host's: the module's texts may go the moment the service answers.
TEST_F(ModuleWindow, IsShownOnAThreadAndClosedEachWayAPersonClosesIt) {
  // The number in brackets is the dialog's result: 1 is the id of the close button, pressed or
  // reached by Enter, and 2 stands for Escape, the close box and the display's own close request.
  struct Case {
    const char* answers;
    const char* dismissed;
  };
  const Case cases[] = {
      {"", "dialog 77 \"Sample\" dismissed (2)"},  // the headless display's close request
      {"press:1", "dialog 77 \"Sample\" dismissed (1)"},
      {"key:enter", "dialog 77 \"Sample\" dismissed (1)"},
      {"key:esc", "dialog 77 \"Sample\" dismissed (2)"},
      {"close", "dialog 77 \"Sample\" dismissed (2)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.answers);
    std::string title = "Sample";
    Sample sample;
    sample.window.title = title.c_str();
    std::string transcript = ShowAndWait(sample.window, c.answers);
    EXPECT_NE(transcript.find("dialog 77 \"Sample\" shown"), std::string::npos) << transcript;
    EXPECT_NE(transcript.find(c.dismissed), std::string::npos) << transcript;
    // The count is back at 0 before the next case opens its window.
    EXPECT_EQ(arvos::window::WindowThreadsRunning(), 0u);
  }
}

TEST_F(ModuleWindow, ListsAClassesObjectsByTitleWithoutTemplates) {
  arvos::Shell& shell = arvos::TheHost().Desktop();
  for (const char* title : {"Alpha", "Beta", "Gamma"})
    ASSERT_NE(shell.CreateObject("DSFolder", title, "", "<DS_DESKTOP>", arvos::CreateMode::kFailIfExists), 0u);
  // Of the same class as the three above; only TEMPLATE=YES keeps it off the list.
  ASSERT_NE(shell.CreateObject("DSFolder", "Pattern", "TEMPLATE=YES", "<DS_DESKTOP>", arvos::CreateMode::kFailIfExists), 0u);
  struct Seen {
    std::vector<std::string> titles;
    // More than the objects listed here, so by default the visit runs to its end.
    std::size_t stopAfter = 99;
  };
  // Captures nothing, so it converts to the C function pointer the service takes, and `context`
  // carries the state. A result other than 0 asks for the next object: with stopAfter 2, the first
  // title gives 1 < 2 and goes on, the second 2 < 2 and stops.
  auto visit = [](void* context, uint32_t, const char* title, const char*) -> int {
    auto* seen = static_cast<Seen*>(context);
    seen->titles.push_back(title);
    return seen->titles.size() < seen->stopAfter;
  };
  Seen all;
  // The three folders made here and the desktop, which is itself a DSFolder and comes first.
  EXPECT_EQ(Services().visitObjects("DSFolder", visit, &all), 4u);
  EXPECT_EQ(all.titles, (std::vector<std::string>{"Desktop", "Alpha", "Beta", "Gamma"}));
  Seen two{{}, 2};
  // The object at which the visitor stops is counted too.
  EXPECT_EQ(Services().visitObjects("DSFolder", visit, &two), 2u);
  EXPECT_EQ(two.titles, (std::vector<std::string>{"Desktop", "Alpha"}));
  Seen none;
  EXPECT_EQ(Services().visitObjects("NoSuchClass", visit, &none), 0u);
  // A null class or a null visitor answers 0, just as an unknown class does.
  EXPECT_EQ(Services().visitObjects(nullptr, visit, &none), 0u);
  EXPECT_EQ(Services().visitObjects("DSFolder", nullptr, &none), 0u);
  EXPECT_TRUE(none.titles.empty());
}

TEST_F(ModuleWindow, TodayIsTheSettingOrElseTheClock) {
  // Without a setting the clock answers. The date is one number, year * 10000 + month * 100 + day,
  // so later days compare greater.
  EXPECT_GE(Services().today(), 20260101u);
  struct Case {
    const char* setting;
    uint32_t today;  // 0: the clock's
  };
  // "+026-12-18" has the right length and would pass a number parser that takes a sign, so each
  // place must hold a digit. The year 1900 is the first one taken.
  const Case cases[] = {
      {"2026-12-18", 20261218}, {"2024-02-29", 20240229}, {"2023-02-29", 0}, {"2026-13-01", 0},
      {"2026-1-18", 0},         {"+026-12-18", 0},        {"today", 0},
      // Century years leap only by 400; each month ends on its own last day.
      {"2000-02-29", 20000229}, {"1900-02-29", 0},        {"2100-02-29", 0}, {"1900-01-01", 19000101},
      {"1899-12-31", 0},        {"2026-04-30", 20260430}, {"2026-04-31", 0}, {"2026-12-31", 20261231},
      {"2026-00-10", 0},        {"2026-01-00", 0},        {"2026-01-32", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.setting);
    // Opened before the setting changes, so the complaint is caught whether it is written then or
    // in today().
    CaptureStderr();
    SetSetting("ARVOS_TODAY", c.setting);
    uint32_t today = Services().today();
    std::string said = GetCapturedStderr();
    if (c.today) {
      EXPECT_EQ(today, c.today);
    } else {
      // A refused setting still yields a date, the clock's, and the complaint shows that the
      // setting was not used.
      EXPECT_NE(today, 0u);
      EXPECT_NE(said.find("ARVOS_TODAY must be a date YYYY-MM-DD"), std::string::npos) << said;
    }
  }
}

}  // namespace
