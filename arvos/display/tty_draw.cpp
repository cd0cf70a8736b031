// Drawing the window model into the terminal: frames, controls, the logo, the system menu.
#include <curses.h>

#include <algorithm>
#include <string>
#include <vector>

#include "arvos/display/tty.h"
#include "arvos/display/tty_cells.h"
#include "arvos/display/tty_controls.h"
#include "arvos/text/codepage.h"
#include "arvos/window/message_box.h"
#include "arvos/window/resources.h"

namespace arvos::display {
namespace {

using window::Model;
using window::Window;
using window::WindowKind;

// The 16 standard colours in their order, and the terminal colour each is drawn with.
constexpr window::Rgb kStandard[16] = {
    {0, 0, 0},       {0, 0, 0x80},    {0, 0x80, 0},    {0, 0x80, 0x80}, {0x80, 0, 0},    {0x80, 0, 0x80},
    {0x80, 0x80, 0}, {0xC0, 0xC0, 0xC0}, {0x80, 0x80, 0x80}, {0, 0, 0xFF}, {0, 0xFF, 0}, {0, 0xFF, 0xFF},
    {0xFF, 0, 0},    {0xFF, 0, 0xFF}, {0xFF, 0xFF, 0}, {0xFF, 0xFF, 0xFF}};
constexpr short kCursesBase[8] = {COLOR_BLACK, COLOR_BLUE,    COLOR_GREEN,  COLOR_CYAN,
                                  COLOR_RED,   COLOR_MAGENTA, COLOR_YELLOW, COLOR_WHITE};

// The nearest standard colour of a palette entry.
int Nearest(const window::Rgb& c) {
  int best = 0, bestDistance = 1 << 30;
  for (int i = 0; i < 16; ++i) {
    int dr = c.red - kStandard[i].red, dg = c.green - kStandard[i].green, db = c.blue - kStandard[i].blue;
    int d = dr * dr + dg * dg + db * db;
    if (d < bestDistance) best = i, bestDistance = d;
  }
  return best;
}

short CursesColour(int standard) {
  bool bright = standard >= 8;
  short base = kCursesBase[standard & 7];
  return bright && COLORS >= 16 ? static_cast<short>(base + 8) : base;
}

// A colour pair for a standard foreground on a standard background, made on first use. Pairs
// are numbered in the order they are needed: a terminal of 256 pairs, pair 0 its own default,
// has one too few for a fixed number for each of the 16 x 16 combinations, and white on white
// would fall back to the terminal's default colours.
attr_t ColourAttr(int fg, int bg) {
  static short made[16][16] = {};
  static int next = 1;
  if (!has_colors()) return 0;
  int f = COLORS >= 16 ? fg : fg & 7, b = COLORS >= 16 ? bg : bg & 7;
  short& pair = made[f][b];
  if (pair == 0) {
    if (next >= COLOR_PAIRS) return 0;
    pair = static_cast<short>(next++);
    init_pair(pair, CursesColour(f), CursesColour(b));
  }
  attr_t bold = COLORS < 16 && fg >= 8 ? A_BOLD : 0;
  return COLOR_PAIR(pair) | bold;
}

// Average colour of the pixels of a rectangle of a bitmap, the rectangle at least one pixel.
window::Rgb Average(const window::Bitmap& b, std::size_t x0, std::size_t x1, std::size_t y0, std::size_t y1) {
  x1 = std::max(x1, x0 + 1);
  y1 = std::max(y1, y0 + 1);
  unsigned long red = 0, green = 0, blue = 0, n = 0;
  for (std::size_t y = y0; y < y1 && y < b.height; ++y)
    for (std::size_t x = x0; x < x1 && x < b.width; ++x, ++n) {
      const window::Rgb& c = b.palette[b.At(x, y)];
      red += c.red, green += c.green, blue += c.blue;
    }
  if (n == 0) return {};
  return {static_cast<std::uint8_t>(red / n), static_cast<std::uint8_t>(green / n), static_cast<std::uint8_t>(blue / n)};
}

int Luma(const window::Rgb& c) { return (299 * c.red + 587 * c.green + 114 * c.blue) / 1000; }

// An ordered-dither threshold (0-255) for a point of the half-cell grid.
int Threshold(int x, int y) {
  static constexpr int kBayer[4][4] = {{0, 8, 2, 10}, {12, 4, 14, 6}, {3, 11, 1, 9}, {15, 7, 13, 5}};
  return kBayer[y & 3][x & 3] * 16 + 8;
}

// Shades from no ink to full ink, for brighter and brighter pixels, where the terminal has
// neither colour nor half blocks; like the dithered half blocks they draw the light parts.
constexpr char kShades[] = " .:-=+*#%@";

// The four pictures of a cell of two dithered halves: none, upper, lower, both.
const char* const kHalves[4] = {" ", "\u2580", "\u2584", "\u2588"};

const char* IconMark(std::uint32_t style) {
  switch (style & window::box::kIconMask) {
    case window::box::kIconError: return "(X)";
    case window::box::kIconWarning: return "(!)";
    case window::box::kIconQuestion: return "(?)";
    case window::box::kIconInformation: return "(i)";
    default: return "";
  }
}

int CeilDiv(int a, int b) { return (a + b - 1) / b; }
int FloorDiv(int a, int b) { return a >= 0 ? a / b : -((-a + b - 1) / b); }

}  // namespace

// Where the frame's pixels put its box, moved into the terminal as far as it fits: the top left
// first, since the title and the first controls are there. The model keeps its place, so the
// box goes back there when the terminal grows again.
Tty::Placement Tty::PlaceOf(const window::Scene& scene, const Window& frame) const {
  Placement p;
  p.clientCols = std::max(1, frame.cx / kCellWidth);
  p.clientRows = std::max(1, CeilDiv(frame.cy, kCellHeight));
  p.left = FloorDiv(frame.x, kCellWidth);
  p.top = FloorDiv(static_cast<int>(scene.screenHeight) - (frame.y + frame.cy), kCellHeight);
  p.left = std::max(0, std::min(p.left, screenCols_ - (p.clientCols + 2)));
  p.top = std::max(0, std::min(p.top, screenRows_ - (p.clientRows + 2)));
  return p;
}

// A control takes the row its top edge falls in and as many rows as its height holds, rounded
// to the nearest and at least one, within the client area. A kind that asks for it (a bitmap)
// takes the columns that lie wholly inside its area, so that its margins stay even when they
// are half a cell.
Tty::Area Tty::AreaOf(const Placement& at, const Window& c) const {
  Area area;
  auto wholeColumns = CellsOf(c.kind).wholeColumns;
  bool bitmap = wholeColumns && wholeColumns(c);
  int firstRow = std::max(0, at.clientRows - CeilDiv(c.y + c.cy, kCellHeight));
  area.row = at.top + 1 + firstRow;
  area.rows = std::max(1, std::min((c.cy + kCellHeight / 2) / kCellHeight, at.clientRows - firstRow));
  int firstCol = bitmap ? CeilDiv(c.x, kCellWidth) : c.x / kCellWidth;
  int endCol = bitmap ? (c.x + c.cx) / kCellWidth : firstCol + c.cx / kCellWidth;
  area.col = at.left + 1 + firstCol;
  area.cols = std::max(1, std::min(endCol - firstCol, at.clientCols - firstCol));
  return area;
}

Tty::MenuPlace Tty::MenuPlaceOf(const Placement& at) const {
  return {{at.top + 1, at.left + 1, 3, 9}, {at.top + 2, at.left + 2, 1, 7}};
}

void Tty::Draw() {
  window::Scene scene = Model::Get().Snapshot();
  std::lock_guard cursesLock(cursesMutex_);
  if (stopped_) return;
  erase();
  cursorRow_ = cursorCol_ = -1;
  // Read under the terminal's lock: once the display has stopped, the host's database may be
  // closed, and a stopped display reads nothing.
  DrawDesktop(scene);
  for (const window::SceneFrame& frame : scene.frames) DrawFrame(scene, frame);
  // A window that comes up takes the keys from the desktop's menu, which would else wait
  // behind it.
  if (!scene.desktopKeys) desktopInput_.CloseMenu();
  if (desktopInput_.Menu().object) DrawDesktopMenu();
  if (!desktopInput_.Notice().empty() && scene.desktopKeys) {
    SetClip(0, 0, screenRows_, screenCols_);
    PutText(screenRows_ - 1, 0, desktopInput_.Notice(), screenCols_, A_REVERSE, false);
  }
  const window::SceneFrame* active = scene.Frame(scene.active);
  if (menuOpen_ && active) DrawMenu(scene, *active);
  if (active) DrawSizeNotice(scene, active->frame);
  if (cursorRow_ >= 0 && cursorRow_ < LINES && cursorCol_ >= 0 && cursorCol_ < COLS) {
    curs_set(1);
    move(cursorRow_, cursorCol_);
  } else {
    curs_set(0);
  }
  refresh();
  // A key a field refused flashes the terminal (its bell where it cannot flash), once a refusal.
  if (scene.refusals != refusalsShown_) {
    refusalsShown_ = scene.refusals;
    flash();
  }
}

void Tty::DrawFrame(const window::Scene& scene, const window::SceneFrame& shown) {
  const Window& frame = shown.frame;
  Placement at = PlaceOf(scene, frame);
  int height = at.clientRows + 2, width = at.clientCols + 2;
  bool active = scene.active == frame.handle;
  attr_t border = active ? A_BOLD : A_DIM;
  SetClip(at.top, at.left, height, width);
  PutBox(at.top, at.left, height, width, border);
  int titleCol = at.left + 2;
  if (frame.frameFlags & window::kFrameSystemMenu) {
    PutText(at.top, at.left + 1, "[-]", 3, border);
    titleCol = at.left + 5;
  }
  std::string title = " " + frame.text + " ";
  PutText(at.top, titleCol, title, width - (titleCol - at.left) - 10, active ? A_BOLD | A_REVERSE : A_NORMAL);
  // A box waits for the person's answer, whatever its busy owner asks for over it: a busy mark
  // there would tell the person to wait for the program, which waits for them.
  if (active && busy_ && !frame.isMessageBox) PutText(at.top, at.left + width - 9, " busy ", 6, A_BOLD | A_BLINK);
  SetClip(at.top + 1, at.left + 1, at.clientRows, at.clientCols);
  if (frame.isMessageBox) PutText(at.top + 2, at.left + 2, IconMark(frame.boxStyle), 3, A_BOLD);
  for (const Window& control : shown.controls)
    if (control.Visible()) DrawControl(at, control, active && frame.focus == control.handle);
}

void Tty::DrawControl(const Placement& at, const Window& c, bool focused) {
  auto draw = CellsOf(c.kind).draw;
  if (!draw) return;
  CellPen pen{can_, -1, -1, [this](std::uint32_t bitmap, const Area& area) { DrawBitmap(bitmap, area); }};
  draw(pen, AreaOf(at, c), c, focused);
  if (pen.cursorRow >= 0) cursorRow_ = pen.cursorRow, cursorCol_ = pen.cursorCol;
}

const window::Bitmap& Tty::BitmapOf(std::uint32_t handle) {
  auto it = bitmaps_.find(handle);
  if (it == bitmaps_.end()) {
    const window::BinaryResource* bytes = window::BitmapOf(handle);
    window::Bitmap decoded = bytes ? window::ReadBitmap({bytes->bytes, bytes->size}) : window::Bitmap{};
    it = bitmaps_.emplace(handle, std::move(decoded)).first;
  }
  return it->second;
}

// Each cell shows two half cells, one above the other, each the average of the pixels it
// covers: as a half block in two colours, as a blank in the cell's colour where the locale has
// no half block, dithered where the terminal has no colour, and in shading characters where it
// has neither.
void Tty::DrawBitmap(std::uint32_t bitmap, const Area& area) {
  const window::Bitmap& b = BitmapOf(bitmap);
  if (b.empty()) return;
  auto span = [](int i, int n, std::size_t size) { return static_cast<std::size_t>(i) * size / static_cast<std::size_t>(n); };
  for (int r = 0; r < area.rows; ++r) {
    for (int x = 0; x < area.cols; ++x) {
      std::size_t x0 = span(x, area.cols, b.width), x1 = span(x + 1, area.cols, b.width);
      window::Rgb upper = Average(b, x0, x1, span(2 * r, 2 * area.rows, b.height), span(2 * r + 1, 2 * area.rows, b.height));
      window::Rgb lower = Average(b, x0, x1, span(2 * r + 1, 2 * area.rows, b.height), span(2 * r + 2, 2 * area.rows, b.height));
      int row = area.row + r, col = area.col + x;
      if (can_.colour && can_.halfBlocks) {
        attrset(ColourAttr(Nearest(upper), Nearest(lower)));
        PutGlyph(row, col, kHalves[1]);
      } else if (can_.colour) {
        window::Rgb cell = Average(b, x0, x1, span(r, area.rows, b.height), span(r + 1, area.rows, b.height));
        int colour = Nearest(cell);
        PutCell(row, col, ' ' | ColourAttr(colour, colour));
      } else if (can_.halfBlocks) {
        int bits = (Luma(upper) > Threshold(x, 2 * r) ? 1 : 0) | (Luma(lower) > Threshold(x, 2 * r + 1) ? 2 : 0);
        attrset(A_NORMAL);
        PutGlyph(row, col, kHalves[bits]);
      } else {
        int shade = (Luma(upper) + Luma(lower)) / 2 * static_cast<int>(sizeof kShades - 1) / 256;
        PutCell(row, col, static_cast<unsigned char>(kShades[shade]));
      }
    }
  }
  attrset(A_NORMAL);
}

// The system menu: a framed box below the frame's menu mark with its one item, Close, chosen.
void Tty::DrawMenu(const window::Scene& scene, const window::SceneFrame& frame) {
  MenuPlace place = MenuPlaceOf(PlaceOf(scene, frame.frame));
  bool disabled = true;
  for (const Window& w : frame.controls)
    if (w.kind == WindowKind::kMenu)
      for (const auto& item : w.items)
        for (const auto& sub : item.submenu)
          if (sub.id == window::kCloseItemId) disabled = sub.attributes & window::kItemDisabled;
  SetClip(0, 0, LINES, COLS);
  PutBox(place.box.row, place.box.col, place.box.rows, place.box.cols, A_BOLD);
  std::string item = disabled && can_.plainDisabled ? "(Close)" : " ~Close ";
  PutText(place.item.row, place.item.col, item, place.item.cols, A_REVERSE | (disabled ? A_DIM : 0));
}

// A terminal smaller than the active window's box says, on its last row, what size it needs.
void Tty::DrawSizeNotice(const window::Scene& scene, const Window& active) {
  Placement at = PlaceOf(scene, active);
  int rows = at.clientRows + 2, cols = at.clientCols + 2;
  if (rows <= LINES && cols <= COLS) return;
  std::string notice = "Terminal too small: " + std::to_string(std::max(cols, COLS)) + "x" +
                       std::to_string(std::max(rows, LINES)) + " needed";
  SetClip(0, 0, LINES, COLS);
  for (int c = 0; c < COLS; ++c) PutCell(LINES - 1, c, ' ' | A_REVERSE);
  PutText(LINES - 1, 0, notice, COLS, A_REVERSE | A_BOLD);
}

}  // namespace arvos::display
