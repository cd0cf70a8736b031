// Where the desktop's parts lie once a person has moved them: kept places brought onto the
// screen, what a press lands on, and where a dropped icon goes.
#include <gtest/gtest.h>

#include "arvos/display/gui/desktop_layout.h"
#include "tests/gui/gui_support.h"

namespace gui_test {
namespace {

using arvos::display::DesktopIcon;
using arvos::display::DesktopView;
using arvos::display::OpenFolder;
using arvos::display::Place;

// Places are compared as text, so a failure prints readable numbers. An unset place gives "unset"
// whatever its coordinates hold, so a default Place matches any other unset one.
std::string Text(const Place& p) {
  return p.set ? std::to_string(p.x) + "," + std::to_string(p.y) + "," + std::to_string(p.w) + "," + std::to_string(p.h)
               : "unset";
}

TEST(FolderPlace, KeptPlacesAreBroughtOntoTheScreen) {
  struct Case {
    const char* what;
    Place kept, want;
  };
  // The screen is 1024 x 768. A window past the right and bottom edges keeps its size and slides
  // back: 1024 - 400 = 624 and 768 - 300 = 468. One larger than the screen is cut to the screen's
  // size, which leaves only 0, 0 for its corner. One that is too small grows where it stands.
  const Case cases[] = {
      {"on the screen", {true, 100, 50, 400, 300}, {true, 100, 50, 400, 300}},
      {"past the right and bottom edges", {true, 900, 700, 400, 300}, {true, 624, 468, 400, 300}},
      {"above and left of the screen", {true, -50, -20, 400, 300}, {true, 0, 0, 400, 300}},
      {"smaller than the least size", {true, 10, 10, 20, 5}, {true, 10, 10, gui::kFolderMinWidth, gui::kFolderMinHeight}},
      {"larger than the screen", {true, 10, 10, 5000, 4000}, {true, 0, 0, 1024, 768}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(Text(gui::ClampFolderPlace(c.kept, 1024, 768)), Text(c.want));
  }
}

// A folder window kept at (300, 200) sized 400 x 300 holding a sub-folder and an event placed
// lower down; on the desktop an icon in the column, a folder icon placed at (700, 600), and the
// window's own folder icon.
class DesktopFixture : public testing::Test {
 protected:
  // Handle 10 appears twice, as the desktop icon and as the open folder, since both stand for the
  // same object. Icon places carry only x and y, their sizes staying 0; those of items in a folder
  // count from the inside of its window, not from the screen.
  void SetUp() override {
    canvas_.SetUp();
    DesktopIcon event{21, "OvEvent", "Lunch", false, {}, false, true, {}};
    DesktopIcon sub{22, "DSFolder", "Sub", true, {}, false, true, {}};
    DesktopIcon placed = event;
    placed.handle = 23;
    placed.place = {true, 150, 200, 0, 0};
    view_.icons = {{10, "DSFolder", "Ovani", true, {}, false, true, {}},
                   {11, "OvEvent", "Meeting", false, {}, false, true, {}},
                   {12, "DSFolder", "Other", true, {}, false, true, {true, 700, 600, 0, 0}}};
    view_.folders = {{10, "Ovani", {sub, event, placed}, {true, 300, 200, 400, 300}}};
    // Nothing has touched state_ yet, so the rectangle is the folder's kept place. It is worked
    // out once: a test that changes the window's place has to set outer_ again.
    outer_ = gui::FolderWindowRect(state_, 0, view_.folders[0]);
  }
  void TearDown() override { canvas_.TearDown(); }
  const gui::Fonts& Fonts() const { return canvas_.Fonts(); }
  // The cell of an item, given by its index (0 the sub-folder, 1 the event, 2 the placed event),
  // with the folder scrolled to its first row.
  SDL_Rect Cell(int item) const {
    return gui::FolderItemRect(Fonts(), outer_, item, view_.folders[0].items[static_cast<std::size_t>(item)], 0);
  }

  Canvas canvas_;
  DesktopView view_;
  gui::ScreenState state_;
  SDL_Rect outer_{};
};

TEST_F(DesktopFixture, APressLandsOnThePartDrawnThere) {
  // The cases below use plain numbers for the frame, which hold only while the window starts at
  // 300 and is 400 wide: its last column is then 300 + 400 - 1 = 699, and its last row 200 + 300 -
  // 1 = 499.
  ASSERT_EQ(outer_.x, 300);
  ASSERT_EQ(outer_.w, 400);
  SDL_Rect title = gui::FolderTitleRect(Fonts(), outer_), close = gui::FolderCloseRect(Fonts(), outer_);
  SDL_Rect placedCell = Cell(2);
  struct Case {
    const char* what;
    int x, y;
    int folder;
    gui::FolderPart part;
    unsigned edges;
    int icon;
  };
  // Both folder and icon are indexes, with -1 for none, not handles. The icon counts within the
  // folder's items when a folder is hit, and within the desktop's icons otherwise.
  const Case cases[] = {
      {"the title bar", title.x + 40, title.y + 4, 0, gui::FolderPart::kTitle, gui::kEdgeNone, -1},
      {"the close box", close.x + 2, close.y + 2, 0, gui::FolderPart::kClose, gui::kEdgeNone, -1},
      {"the right edge", 699, 350, 0, gui::FolderPart::kFrame, gui::kEdgeRight, -1},
      {"the bottom edge", 500, 499, 0, gui::FolderPart::kFrame, gui::kEdgeBottom, -1},
      {"the lower right corner", 698, 498, 0, gui::FolderPart::kFrame, gui::kEdgeRight | gui::kEdgeBottom, -1},
      {"the first grid cell", Cell(0).x + 40, Cell(0).y + 10, 0, gui::FolderPart::kInside, gui::kEdgeNone, 0},
      {"a placed item", placedCell.x + 40, placedCell.y + 10, 0, gui::FolderPart::kInside, gui::kEdgeNone, 2},
      {"white space in the folder", 690 - gui::kScrollBarWidth - 10, 480, 0, gui::FolderPart::kInside, gui::kEdgeNone,
       -1},
      {"a desktop icon in the column", 40, 100, -1, gui::FolderPart::kNone, gui::kEdgeNone, 1},
      {"a placed desktop icon", 740, 620, -1, gui::FolderPart::kNone, gui::kEdgeNone, 2},
      {"the bare desktop", 900, 100, -1, gui::FolderPart::kNone, gui::kEdgeNone, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    gui::DesktopHit hit = gui::HitDesktop(view_, state_, Fonts(), c.x, c.y);
    EXPECT_EQ(hit.folder, c.folder);
    EXPECT_EQ(static_cast<int>(hit.part), static_cast<int>(c.part));
    EXPECT_EQ(hit.edges, c.edges);
    EXPECT_EQ(hit.icon, c.icon);
  }
}

TEST_F(DesktopFixture, ADroppedIconGoesWhereThePointerIs) {
  SDL_Rect inside = gui::FolderInside(Fonts(), outer_), sub = Cell(0);
  SDL_Rect title = gui::FolderTitleRect(Fonts(), outer_);
  struct Case {
    const char* what;
    arvos::ObjectHandle dragged;
    int px, py;  // the pointer
    int x, y;    // the cell's top left
    gui::DropTarget want;
  };
  // Here the wanted folder is a handle, with 0 for the desktop. The pointer chooses the target,
  // while the cell's top left gives the place: a cell at inside.x + 160, inside.y + 140 is kept as
  // 160, 140. A drop on a folder's icon or title leaves the place unset. A folder let go over its
  // own icon just moves, here by 2 pixels each way.
  const Case cases[] = {
      {"onto a folder icon in a window", 21, sub.x + 40, sub.y + 10, sub.x, sub.y, {22, {}}},
      {"onto a folder icon on the desktop", 11, 740, 620, 700, 600, {12, {}}},
      {"into a folder window's white space", 11, inside.x + 200, inside.y + 150, inside.x + 160, inside.y + 140,
       {10, {true, 160, 140, 0, 0}}},
      {"onto a folder window's title", 11, title.x + 50, title.y + 4, title.x, title.y, {10, {}}},
      {"onto the bare desktop", 21, 900, 100, 860, 90, {0, {true, 860, 90, 0, 0}}},
      {"partly off the desktop", 21, 1010, 760, 990, 740,
       {0, {true, 1024 - gui::kIconCellWidth, 768 - gui::kIconCellHeight, 0, 0}}},
      {"a folder onto itself", 12, 740, 620, 702, 602, {0, {true, 702, 602, 0, 0}}},
      {"onto an icon that is no folder", 21, 40, 100, 10, 90, {0, {true, 10, 90, 0, 0}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    gui::DropTarget got = gui::DropAt(view_, state_, Fonts(), c.dragged, c.px, c.py, c.x, c.y);
    EXPECT_EQ(got.folder, c.want.folder);
    EXPECT_EQ(Text(got.place), Text(c.want.place));
  }
}

// A placed item lower than the window shows is reached by scrolling, and a drop into a scrolled
// folder keeps the place among all its rows, not the ones in view.
TEST_F(DesktopFixture, PlacesInAFolderCountTheRowsScrolledAway) {
  // 900 is far below the inside of a window 300 high, so the item can be seen only after
  // scrolling. This has to come before the slots are counted, as they are taken from the folder's
  // items.
  view_.folders[0].items[2].place = {true, 10, 900, 0, 0};
  std::size_t slots = gui::FolderSlots(Fonts(), outer_, view_.folders[0]);
  int last = gui::FolderLastFirstRow(Fonts(), outer_, slots);
  ASSERT_GT(last, 0) << "the placed item's row can be scrolled to";
  SDL_Rect inside = gui::FolderInside(Fonts(), outer_);
  SDL_Rect cell = gui::FolderItemRect(Fonts(), outer_, 2, view_.folders[0].items[2], last);
  EXPECT_GE(cell.y, inside.y);
  EXPECT_LE(cell.y + cell.h, inside.y + inside.h) << "the last row shows the placed item whole";
  // The scroll position is kept under the folder's handle, 10, not its index in the view.
  state_.folderRows[10] = last;
  gui::DropTarget got = gui::DropAt(view_, state_, Fonts(), 11, inside.x + 30, inside.y + 30, inside.x + 20, inside.y + 20);
  EXPECT_EQ(got.folder, 10u);
  // Only y takes in the scrolled rows: the cell is let go 20 pixels below the top of the inside,
  // and the height of the rows above the first one shown is added to that.
  EXPECT_EQ(Text(got.place), Text({true, 20, 20 + last * gui::FolderCellHeight(Fonts()), 0, 0}));
}

}  // namespace
}  // namespace gui_test
