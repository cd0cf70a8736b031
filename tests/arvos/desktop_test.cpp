// The desktop as the displays read it from the shell: the desktop's objects with their titles
// and pictures, the open folders with what they hold and in the order they opened, the version
// and watcher that tell a display to redraw, and pictures from modules that cannot give them.
#include "arvos/display/desktop.h"
#include "arvos/display/desktop_actions.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "arvos/host.h"
#include "arvos/module_probe.h"
#include "tests/support/shell_support.h"

namespace {

using arvos::CreateMode;
using arvos::ObjectHandle;
using arvos::Shell;
using arvos::display::IconPicture;
using testing_support::ProductIcon;
namespace display = arvos::display;

class DesktopRead : public testing_support::OvaniHost {
 protected:
  void SetUp() override {
    OvaniHost::SetUp();
    ASSERT_TRUE(Desktop().RegisterClass("OvPlace", "OVANI"));
    ASSERT_TRUE(Desktop().RegisterClass("OvCalendar", "C:\\ARVOS\\DLL\\OVANI.DLL"));
  }
  void TearDown() override {
    display::WatchDesktop(nullptr);
    OvaniHost::TearDown();
  }

  static ObjectHandle Create(const char* className, const char* title, const std::string& setup,
                             const char* location = "<DS_DESKTOP>") {
    return Desktop().CreateObject(className, title, setup, location, CreateMode::kFailIfExists);
  }

  static std::vector<std::string> Titles(const std::vector<display::DesktopIcon>& icons) {
    std::vector<std::string> titles;
    for (const auto& icon : icons) titles.push_back(icon.title);
    return titles;
  }
  static std::vector<std::string> OpenTitles() {
    std::vector<std::string> titles;
    for (const auto& folder : display::ReadDesktop().folders) titles.push_back(folder.title);
    return titles;
  }
};

TEST_F(DesktopRead, DesktopObjectsInHandleOrderAndAnOpenFolderWithItsItems) {
  ObjectHandle folder = Create("DSFolder", "Ovani\r\nFolder", "OBJECTID=<F>");
  ObjectHandle place = Create("OvPlace", "Home", "ICONRESOURCE=8 OVANI");
  ObjectHandle calendar = Create("OvCalendar", "Calendar", "");
  ObjectHandle office = Create("OvPlace", "Office", "ICONRESOURCE=12 C:\\ARVOS\\DLL\\OVANI.DLL", "<F>");
  ASSERT_TRUE(folder && place && calendar && office);
  ASSERT_FALSE(ProductIcon(8).pixels.empty());

  display::DesktopView view = display::ReadDesktop();
  ASSERT_EQ(view.icons.size(), 3u);
  EXPECT_EQ(Titles(view.icons), (std::vector<std::string>{"Ovani\r\nFolder", "Home", "Calendar"}));
  EXPECT_EQ(view.icons[0].handle, folder);
  EXPECT_TRUE(view.icons[0].isFolder);
  EXPECT_EQ(view.icons[0].picture, IconPicture{}) << "a built-in class has no module to give a picture";
  EXPECT_FALSE(view.icons[1].isFolder);
  EXPECT_EQ(view.icons[1].className, "OvPlace");
  EXPECT_EQ(view.icons[1].picture, ProductIcon(8));
  EXPECT_EQ(view.icons[2].picture, ProductIcon(display::kClassIconNumber)) << "no icon of its own: its class's";
  EXPECT_TRUE(view.folders.empty());

  ASSERT_TRUE(Desktop().SetObjectData(folder, "OPEN=DEFAULT"));
  view = display::ReadDesktop();
  ASSERT_EQ(view.folders.size(), 1u);
  EXPECT_EQ(view.folders[0].handle, folder);
  EXPECT_EQ(view.folders[0].title, "Ovani\r\nFolder");
  ASSERT_EQ(view.folders[0].items.size(), 1u);
  EXPECT_EQ(view.folders[0].items[0].handle, office);
  EXPECT_EQ(view.folders[0].items[0].picture, ProductIcon(12));
  EXPECT_EQ(Titles(view.icons), (std::vector<std::string>{"Ovani\r\nFolder", "Home", "Calendar"}))
      << "an item of a folder is no desktop object";

  auto titlesOnly = display::ReadDesktop(display::DesktopDetail::kTitlesOnly);
  ASSERT_EQ(titlesOnly.icons.size(), 3u);
  EXPECT_TRUE(titlesOnly.icons[1].picture.pixels.empty());
}

// Opening moves a folder to the end; closing and destroying take it off the list, and a folder
// destroyed with the folder that holds it goes too.
TEST_F(DesktopRead, OpenFoldersInTheOrderOpenedUntilClosedOrDestroyed) {
  ObjectHandle a = Create("DSFolder", "A", "OBJECTID=<A>");
  ObjectHandle b = Create("DSFolder", "B", "OBJECTID=<B>");
  ObjectHandle c = Create("DSFolder", "C", "OBJECTID=<C>", "<A>");
  ASSERT_TRUE(a && b && c);
  struct Step {
    const char* name;
    std::function<bool()> act;
    std::vector<std::string> open;
  };
  const Step steps[] = {
      {"open A", [&] { return display::OpenDesktopObject(a); }, {"A"}},
      {"open B", [&] { return display::OpenDesktopObject(b); }, {"A", "B"}},
      {"A opened again moves to the end", [&] { return Desktop().SetObjectData(a, "OPEN=DEFAULT"); }, {"B", "A"}},
      {"close A", [&] { display::CloseFolder(a); return true; }, {"B"}},
      {"open A, then C inside it", [&] { return display::OpenDesktopObject(a) && display::OpenDesktopObject(c); },
       {"B", "A", "C"}},
      {"destroy B while open", [&] { return Desktop().DestroyObject(b); }, {"A", "C"}},
      {"destroy A with C inside", [&] { return Desktop().DestroyObject(a); }, {}},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.name);
    ASSERT_TRUE(step.act());
    EXPECT_EQ(OpenTitles(), step.open);
  }
}

// A change of the shell, and only one, moves the version on and calls the watcher once.
TEST_F(DesktopRead, VersionAndWatcherFollowEveryChange) {
  int calls = 0;
  display::WatchDesktop([&calls] { ++calls; });
  ObjectHandle folder = Create("DSFolder", "F", "OBJECTID=<F>");
  ObjectHandle place = Create("OvPlace", "Home", "", "<F>");
  ASSERT_TRUE(folder && place);
  struct Case {
    const char* name;
    std::function<bool()> act;
    bool changes;
  };
  const Case cases[] = {
      {"create", [&] { return Create("OvPlace", "Office", "", "<F>") != 0; }, true},
      {"set up", [&] { return Desktop().SetObjectData(place, "NOTE=1"); }, true},
      {"open by the shell", [&] { return Desktop().SetObjectData(folder, "OPEN=DEFAULT"); }, true},
      {"close", [&] { display::CloseFolder(folder); return true; }, true},
      {"open by a person", [&] { return display::OpenDesktopObject(folder); }, true},
      {"destroy", [&] { return Desktop().DestroyObject(place); }, true},
      {"register a class", [&] { return Desktop().RegisterClass("OvEvent", "OVANI"); }, true},
      {"a creation that fails", [&] { return Create("NoSuchClass", "X", "") == 0; }, false},
      {"a destruction of nothing", [&] { return !Desktop().DestroyObject(0x7777); }, false},
      {"closing what is not open", [&] { display::CloseFolder(place); return true; }, false},
      {"opening nothing", [&] { return !display::OpenDesktopObject(0x7777); }, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::uint64_t before = display::DesktopVersion();
    calls = 0;
    ASSERT_TRUE(c.act());
    EXPECT_EQ(display::DesktopVersion() != before, c.changes);
    EXPECT_EQ(calls, c.changes ? 1 : 0);
  }
  display::WatchDesktop(nullptr);
  ASSERT_TRUE(Desktop().DestroyObject(folder));
  EXPECT_EQ(calls, 0) << "no longer watching";
}

// Opening a folder shows it; another object is opened as the shell opens it, and shows no
// window of its own.
TEST_F(DesktopRead, OpeningAnObject) {
  ObjectHandle folder = Create("DSFolder", "F", "OBJECTID=<F>");
  ObjectHandle place = Create("OvPlace", "Home", "");
  ASSERT_TRUE(folder && place);
  EXPECT_FALSE(display::OpenDesktopObject(0x7777));
  EXPECT_FALSE(display::OpenDesktopObject(Shell::kDesktop));
  EXPECT_TRUE(display::OpenDesktopObject(place));
  EXPECT_TRUE(Desktop().Object(place)->open);
  EXPECT_TRUE(OpenTitles().empty());
  EXPECT_TRUE(display::OpenDesktopObject(folder));
  EXPECT_EQ(OpenTitles(), std::vector<std::string>{"F"});
}

// A picture that cannot be had is empty, for the display to draw its own; an object of a
// product class then shows its class's picture.
TEST_F(DesktopRead, PicturesModulesCannotGiveAreEmpty) {
  testing_support::Watchdog watchdog(60);
  WriteFile(DriveC("APPS/SAMPLE.DLL"), ReadFile(SAMPLE_MODULE_1));
  WriteFile(DriveC("APPS/BADICONS.DLL"), ReadFile(SAMPLE_MODULE_2));
  WriteFile(DriveC("HOSTILE/CRASH.DLL"), ReadFile(std::string(HOSTILE_MODULE_DIR) + "/hostile_crash.so"));
  struct Case {
    const char* name;
    const char* className;
    const char* setup;
    std::uint32_t icon;  // of the product; 0 for an empty picture
  };
  const Case cases[] = {
      {"a module without icons", "DSFolder", "ICONRESOURCE=4 C:\\APPS\\SAMPLE.DLL", 0},
      {"a module whose trial crashes", "DSFolder", "ICONRESOURCE=4 C:\\HOSTILE\\CRASH.DLL", 0},
      {"the crashing module again", "DSFolder", "ICONRESOURCE=5 C:\\HOSTILE\\CRASH.DLL", 0},
      {"a module that is not there", "DSFolder", "ICONRESOURCE=4 C:\\NONE\\GONE.DLL", 0},
      {"a number the module lacks", "DSFolder", "ICONRESOURCE=77 OVANI", 0},
      {"an icon with a colour above 15", "DSFolder", "ICONRESOURCE=1 C:\\APPS\\BADICONS.DLL", 0},
      {"an icon of no width", "DSFolder", "ICONRESOURCE=2 C:\\APPS\\BADICONS.DLL", 0},
      {"an icon too large to be one", "DSFolder", "ICONRESOURCE=3 C:\\APPS\\BADICONS.DLL", 0},
      {"no module named", "DSFolder", "ICONRESOURCE=4", 0},
      {"no number", "DSFolder", "ICONRESOURCE=OVANI", 0},
      {"a number too large", "DSFolder", "ICONRESOURCE=99999999999 OVANI", 0},
      {"a product object naming a module without icons", "OvPlace", "ICONRESOURCE=4 C:\\APPS\\SAMPLE.DLL",
       display::kClassIconNumber},
      {"a product object naming the crashing module", "OvPlace", "ICONRESOURCE=4 C:\\HOSTILE\\CRASH.DLL",
       display::kClassIconNumber},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ObjectHandle handle = Create(c.className, c.name, c.setup);
    ASSERT_NE(handle, 0u);
    display::DesktopView view = display::ReadDesktop();
    ASSERT_FALSE(view.icons.empty());
    EXPECT_EQ(view.icons.back().handle, handle);
    EXPECT_EQ(view.icons.back().picture, c.icon ? ProductIcon(c.icon) : IconPicture{});
  }
}

}  // namespace

namespace {

// A display's thread reads the desktop while another thread changes the shell, as the terminal
// display does during an installation: every read is whole (an open folder holds exactly the
// items made with it), and the watcher, called on the changing thread, is told of each change.
class DesktopThreads : public DesktopRead {};

TEST_F(DesktopThreads, ReadsWhileAnotherThreadChangesTheShell) {
  testing_support::Watchdog watchdog(60);
  constexpr int kRounds = 40;
  std::atomic<int> told{0};
  display::WatchDesktop([&told] { ++told; });
  std::atomic<bool> done{false};
  std::atomic<int> reads{0};
  std::string problem;
  std::thread reader([&] {
    while (!done) {
      for (const auto& folder : display::ReadDesktop().folders)
        if (folder.items.size() != 2 && problem.empty())
          problem = "folder " + folder.title + " holds " + std::to_string(folder.items.size()) + " items";
      ++reads;
    }
  });
  for (int i = 0; i < kRounds; ++i) {
    std::string id = "<F" + std::to_string(i) + ">";
    ObjectHandle folder = Create("DSFolder", "F", "OBJECTID=" + id);
    bool made = folder && Create("OvPlace", "Home", "ICONRESOURCE=8 OVANI", id.c_str()) &&
                Create("OvCalendar", "Calendar", "", id.c_str()) && display::OpenDesktopObject(folder) &&
                Desktop().DestroyObject(folder);
    EXPECT_TRUE(made) << i;
  }
  done = true;
  reader.join();
  EXPECT_EQ(problem, "");
  EXPECT_GT(reads.load(), 0);
  EXPECT_EQ(told.load(), kRounds * 5);
  EXPECT_TRUE(display::ReadDesktop().folders.empty());
}

}  // namespace

namespace {

// The pictures a graphical display reads: a read never waits for a module's trial; the modules
// are loaded on the host's threads, as many at once as the bound allows and no more, the watcher
// is told as each arrives, and a read then has its picture.
class DesktopPictures : public DesktopRead {
 protected:
  void TearDown() override {
    arvos::TheHost().Modules().AfterTrial(nullptr);
    DesktopRead::TearDown();
  }
};

TEST_F(DesktopPictures, ComeFromTrialsElsewhereWithoutWaiting) {
  testing_support::Watchdog watchdog(90);
  constexpr int kModules = arvos::kParallelTrials + 2;
  // Objects of the built-in folder class, each showing an icon of its own copy of the product's
  // module: the first read of pictures finds none of the modules loaded.
  for (int i = 0; i < kModules; ++i) {
    const std::string name = "Kind" + std::to_string(i);
    InstallOvani("MODS/" + name + ".DLL");
    ASSERT_NE(Create("DSFolder", name.c_str(), "ICONRESOURCE=1 C:\\MODS\\" + name + ".DLL"), 0u);
  }
  std::mutex mutex;
  std::condition_variable changed;
  int inside = 0, most = 0, told = 0;
  bool released = false;
  // Each load is held after its trial until the test lets them go: a read that waited for one
  // would never return.
  arvos::TheHost().Modules().AfterTrial([&](const std::string&) {
    std::unique_lock lock(mutex);
    most = std::max(most, ++inside);
    changed.notify_all();
    changed.wait(lock, [&] { return released; });
    --inside;
  });
  display::WatchDesktop([&] {
    std::lock_guard lock(mutex);
    ++told;
    changed.notify_all();
  });
  auto pictures = [] {
    int shown = 0;
    for (const display::DesktopIcon& icon : display::ReadDesktop(display::DesktopDetail::kPicturesAsTheyCome).icons)
      if (icon.title.starts_with("Kind") && icon.picture == ProductIcon(1)) ++shown;
    return shown;
  };
  EXPECT_EQ(pictures(), 0) << "no module is loaded yet";
  {
    std::unique_lock lock(mutex);
    EXPECT_TRUE(changed.wait_for(lock, std::chrono::seconds(30), [&] { return inside == arvos::kParallelTrials; }))
        << "trials ran one at a time: " << inside;
    EXPECT_EQ(most, static_cast<int>(arvos::kParallelTrials));
    released = true;
    changed.notify_all();
  }
  // Each arrival tells the watcher; the reads follow until every picture is there.
  for (;;) {
    int seen = 0;
    {
      std::lock_guard lock(mutex);
      seen = told;
    }
    if (pictures() == kModules) break;
    std::unique_lock lock(mutex);
    changed.wait(lock, [&] { return told != seen; });
  }
  EXPECT_LE(most, static_cast<int>(arvos::kParallelTrials));
  arvos::TheHost().Modules().AfterTrial(nullptr);
  display::WatchDesktop(nullptr);
}

}  // namespace

// What a drop and a moved window leave for the next read: a place within the folder that holds
// the icon, none once it moved to another folder, a window's place on its folder; a folder
// dropped into itself is refused and stays as it was.
TEST_F(DesktopRead, DropsAndWindowPlacesAreKeptWhereTheyBelong) {
  ObjectHandle folder = Create("DSFolder", "Ovani", "OBJECTID=<F>;OPEN=DEFAULT");
  ObjectHandle place = Create("OvPlace", "Home", "");
  auto find = [](ObjectHandle handle) {
    display::DesktopView view = display::ReadDesktop(display::DesktopDetail::kTitlesOnly);
    for (const auto& icon : view.icons)
      if (icon.handle == handle) return std::make_pair(Shell::kDesktop, icon.place);
    for (const auto& f : view.folders)
      for (const auto& item : f.items)
        if (item.handle == handle) return std::make_pair(f.handle, item.place);
    return std::make_pair(ObjectHandle{0}, display::Place{});
  };
  const display::Place at{true, 300, 200, 0, 0}, inFolder{true, 20, 130, 0, 0};
  ASSERT_TRUE(display::DropDesktopObject(place, Shell::kDesktop, at));
  EXPECT_EQ(find(place), std::make_pair(Shell::kDesktop, at));
  ASSERT_TRUE(display::DropDesktopObject(place, folder, {}));
  EXPECT_EQ(find(place), std::make_pair(folder, display::Place{})) << "the desktop's place is not the folder's";
  ASSERT_TRUE(display::DropDesktopObject(place, folder, inFolder));
  EXPECT_EQ(find(place), std::make_pair(folder, inFolder));

  EXPECT_FALSE(display::DropDesktopObject(folder, folder, at));
  EXPECT_EQ(find(folder), std::make_pair(Shell::kDesktop, display::Place{}));

  const display::Place window{true, 500, 300, 320, 250};
  ASSERT_TRUE(display::PlaceFolderWindow(folder, window));
  auto folders = display::ReadDesktop(display::DesktopDetail::kTitlesOnly).folders;
  ASSERT_EQ(folders.size(), 1u);
  EXPECT_EQ(folders[0].window, window);
}
