// The desktop in the terminal, behind the dialogs: the desktop's objects as a column of titles
// at the left, and each open folder as a box listing its items' titles, placed where it hides
// the least of what is already on the screen.
#include <curses.h>

#include <algorithm>
#include <climits>
#include <string>
#include <vector>

#include "arvos/display/display.h"
#include "arvos/display/tty.h"
#include "arvos/display/tty_cells.h"

namespace arvos::display {
namespace {

constexpr int kFolderMinCols = 10;   // a folder's box is never made narrower
constexpr const char* kCloseMark = "[x]";

// What one hidden cell costs when a folder's box is placed: a dialog drawn over it hides it, and
// may hide the beginnings of its titles, where a box made narrower loses only their ends; a
// desktop title it covers is lost; a folder opened earlier may well be partly covered.
constexpr int kUnderDialog = 100, kNarrowed = 10, kOverIcons = 10, kOverFolder = 5;

struct Box {
  int top = 0, left = 0, rows = 0, cols = 0;
};

struct Taken {
  Box box;
  int weight = 0;
};

int Overlap(const Box& a, const Box& b) {
  int rows = std::min(a.top + a.rows, b.top + b.rows) - std::max(a.top, b.top);
  int cols = std::min(a.left + a.cols, b.left + b.cols) - std::max(a.left, b.left);
  return rows > 0 && cols > 0 ? rows * cols : 0;
}

// What a list shows of an object: its title on one line, after a `?` when its class is no
// longer registered, so that the generic icon's meaning shows in the terminal too.
std::string Shown(const DesktopIcon& icon) { return (icon.registered ? "" : "?") + OneLine(icon.title); }

int Width(const DesktopIcon& icon) { return static_cast<int>(Shown(icon).size()); }
int Width(const std::string& text) { return static_cast<int>(OneLine(text).size()); }

// How an object's title is drawn: reverse when it has the desktop's keys, dim when its class
// is no longer registered.
attr_t LookOf(const DesktopIcon& icon, bool selected) {
  return (selected ? A_REVERSE : A_NORMAL) | (icon.registered ? A_NORMAL : A_DIM);
}

// The box of least cost for a folder of `rows` x `natural` cells: first the widest, then the
// topmost, then the leftmost of equal cost.
Box PlaceFolder(int rows, int natural, int screenRows, int screenCols, const std::vector<Taken>& taken) {
  Box best{0, 0, rows, natural};
  long bestCost = LONG_MAX;
  for (int cols = natural; cols >= std::min(natural, kFolderMinCols) && bestCost > 0; --cols) {
    for (int top = 0; top + rows <= screenRows; ++top) {
      for (int left = 0; left + cols <= screenCols; ++left) {
        Box box{top, left, rows, cols};
        long cost = long{natural - cols} * rows * kNarrowed;
        for (const Taken& t : taken) cost += long{Overlap(box, t.box)} * t.weight;
        if (cost < bestCost) best = box, bestCost = cost;
      }
    }
  }
  return best;
}

}  // namespace

void Tty::RefreshDesktop() {
  std::uint64_t version = DesktopVersion();
  if (desktopRead_ && version == desktopVersion_) return;
  // The version is taken first: a change during the read makes the next draw read again.
  desktopVersion_ = version;
  desktop_ = ReadDesktop(DesktopDetail::kTitlesOnly);
  desktopRead_ = true;
  desktopInput_.SetAlone(DesktopAlone());
  desktopInput_.Update(desktop_);
}

void Tty::DrawDesktop(const window::Scene& scene) {
  RefreshDesktop();
  // Asked at every draw: the desktop may be shown alone only after its first was read.
  desktopInput_.SetAlone(DesktopAlone());
  bool keys = scene.desktopKeys;
  ObjectHandle selected = keys ? desktopInput_.Selected() : 0;
  ObjectHandle keyList = desktopInput_.KeyList();
  selectionDrawn_ = Area{-1, -1, 0, 0};
  closeMarks_.clear();
  folderLists_.clear();
  std::vector<Taken> taken;
  for (const window::SceneFrame& frame : scene.frames) {
    Placement at = PlaceOf(scene, frame.frame);
    taken.push_back({{at.top, at.left, at.clientRows + 2, at.clientCols + 2}, kUnderDialog});
  }
  int iconCols = 0, iconRows = std::min(static_cast<int>(desktop_.icons.size()), screenRows_);
  for (int i = 0; i < iconRows; ++i)
    iconCols = std::max(iconCols, std::min(Width(desktop_.icons[static_cast<std::size_t>(i)]), kDesktopColumnCols));
  desktopInput_.Lay(0, ListGeometry{1, std::max(1, iconRows), 0, {}});
  // The column with a blank beside it, so that a box placed next to it never touches it.
  if (iconRows > 0) taken.push_back({{0, 0, iconRows, iconCols + 1}, kOverIcons});
  std::vector<Box> boxes;
  for (const OpenFolder& folder : desktop_.folders) {
    int longest = 0;
    for (const DesktopIcon& item : folder.items) longest = std::max(longest, Width(item));
    // The box is as wide as its longest title where the terminal leaves room (see PlaceFolder)
    // and as high as its list, as far as the screen allows: a longer list scrolls. A box that
    // cannot fit the screen stays at its least size, drawn cut at the screen's edges.
    int rows = std::max(3, std::min(static_cast<int>(folder.items.size()) + 2, screenRows_));
    int natural = std::max(kFolderMinCols, std::min(std::max(Width(folder.title) + 8, longest + 4), screenCols_));
    boxes.push_back(PlaceFolder(rows, natural, screenRows_, screenCols_, taken));
    taken.push_back({boxes.back(), kOverFolder});
  }
  SetClip(0, 0, screenRows_, screenCols_);
  for (int i = 0; i < iconRows; ++i) {
    // A title a box lies over ends a blank before the box, so that nothing of it shows beyond.
    int width = kDesktopColumnCols;
    for (const Box& box : boxes)
      if (i >= box.top && i < box.top + box.rows && box.left + box.cols > 0) width = std::min(width, box.left - 1);
    if (width <= 0) continue;
    const DesktopIcon& icon = desktop_.icons[static_cast<std::size_t>(i)];
    bool chosen = keyList == 0 && selected != 0 && icon.handle == selected;
    if (chosen) selectionDrawn_ = Area{i, 0, 1, std::min(Width(icon), width)};
    PutCutText(i, 0, Shown(icon), width, LookOf(icon, chosen));
  }
  for (std::size_t i = 0; i < boxes.size(); ++i) {
    const OpenFolder& folder = desktop_.folders[i];
    DrawFolder(folder, boxes[i].top, boxes[i].left, boxes[i].rows, boxes[i].cols, keys && keyList == folder.handle);
  }
}

// A folder's box: its close mark and title on the top edge, an item's title a row inside, as
// many as the box holds from the first one scrolled to; `^` and `v` on its right edge say that
// more lies above or below.
// The box with the desktop's keys has bold lines, its selected item in reverse.
void Tty::DrawFolder(const OpenFolder& folder, int top, int left, int rows, int cols, bool hasKeys) {
  ObjectHandle selected = hasKeys ? desktopInput_.Selected() : 0;
  SetClip(top, left, rows, cols);
  PutBox(top, left, rows, cols, hasKeys ? A_BOLD : A_NORMAL);
  PutText(top, left + 1, kCloseMark, 3, A_NORMAL, false);
  closeMarks_.push_back({folder.handle, Area{top, left + 1, 1, 3}});
  // The title between blanks, cut with a mark where the box is narrower than it.
  int titleCols = std::min(Width(folder.title), cols - 7);
  if (titleCols > 0) {
    PutCell(top, left + 4, ' ' | A_BOLD);
    PutCutText(top, left + 5, OneLine(folder.title), titleCols, A_BOLD);
    PutCell(top, left + 5 + titleCols, ' ' | A_BOLD);
  }
  int items = static_cast<int>(folder.items.size()), shown = std::max(1, rows - 2);
  desktopInput_.Lay(folder.handle, ListGeometry{1, shown, std::max(0, items - shown), {}});
  int first = std::clamp(desktopInput_.FirstRow(folder.handle), 0, std::max(0, items - shown));
  FolderList list{folder.handle, Area{top, left, rows, cols}, Area{top + 1, left + cols - 1, 1, 1},
                  Area{top + rows - 2, left + cols - 1, 1, 1}, first, shown, items};
  if (first > 0) PutText(list.up.row, list.up.col, "^", 1, A_BOLD, false);
  if (first + shown < items) PutText(list.down.row, list.down.col, "v", 1, A_BOLD, false);
  folderLists_.push_back(list);
  SetClip(top + 1, left + 1, rows - 2, cols - 2);
  if (folder.items.empty()) PutText(top + 1, left + 2, "(empty)", cols - 3, A_DIM, false);
  for (int i = first; i < items && i - first < shown; ++i) {
    const DesktopIcon& item = folder.items[static_cast<std::size_t>(i)];
    bool chosen = selected != 0 && item.handle == selected;
    if (chosen) selectionDrawn_ = Area{top + 1 + i - first, left + 2, 1, std::min(Width(item), cols - 3)};
    PutCutText(top + 1 + i - first, left + 2, Shown(item), cols - 4, LookOf(item, chosen));
  }
}

const window::SceneFrame* Tty::FrameAt(const window::Scene& scene, int row, int col) const {
  for (auto frame = scene.frames.rbegin(); frame != scene.frames.rend(); ++frame) {
    Placement at = PlaceOf(scene, frame->frame);
    if (Area{at.top, at.left, at.clientRows + 2, at.clientCols + 2}.Holds(row, col)) return &*frame;
  }
  return nullptr;
}

bool Tty::Covered(const window::Scene& scene, int row, int col) const { return FrameAt(scene, row, col) != nullptr; }

bool Tty::HandleDesktopWheel(const window::Scene& scene, int row, int col, int step) {
  if (Covered(scene, row, col)) return false;
  for (auto list = folderLists_.rbegin(); list != folderLists_.rend(); ++list) {
    if (!list->box.Holds(row, col)) continue;
    desktopInput_.ScrollTo(list->handle, list->first + step);
    dirty_ = true;
    return true;
  }
  return false;
}

// A click on a folder's close mark that no dialog covers closes the folder; one on a title selects it.
// A click on a scroll mark moves the list by a box's worth of rows.
bool Tty::HandleDesktopClick(const window::Scene& scene, int row, int col, bool twice) {
  if (Covered(scene, row, col)) return false;
  for (auto list = folderLists_.rbegin(); list != folderLists_.rend(); ++list) {
    if (list->up.Holds(row, col) && list->first > 0) {
      desktopInput_.ScrollTo(list->handle, list->first - list->shown);
      dirty_ = true;
      return true;
    }
    if (list->down.Holds(row, col)) {
      desktopInput_.ScrollTo(list->handle, list->first + list->shown);
      dirty_ = true;
      return true;
    }
  }
  for (auto mark = closeMarks_.rbegin(); mark != closeMarks_.rend(); ++mark) {
    if (!mark->second.Holds(row, col)) continue;
    desktopInput_.CloseFolder(mark->first);
    return true;
  }
  return ClickTitle(row, col, twice);
}

}  // namespace arvos::display
