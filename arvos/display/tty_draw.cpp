// Drawing the window model into the terminal: frames, controls, the logo, the system menu.
#include <curses.h>

#include <algorithm>
#include <string>
#include <vector>

#include "arvos/display/tty.h"
#include "arvos/text/codepage.h"
#include "arvos/window/message_box.h"
#include "arvos/window/resources.h"
#include "arvos/window/text_layout.h"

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

// Draws one code page byte at a cell as the character it stands for, '?' where the terminal's
// encoding has no such character.
void PutByte(int row, int col, unsigned char byte, attr_t attr) {
  if (byte < 0x80) {
    mvaddch(row, col, byte | attr);
    return;
  }
  wchar_t shown[2] = {static_cast<wchar_t>(text::Shown(byte)), L'\0'};
  cchar_t cell{};
  setcchar(&cell, shown, attr & ~A_COLOR, static_cast<short>(PAIR_NUMBER(attr)), nullptr);
  mvadd_wch(row, col, &cell);
}

// Writes a text at a cell, cut to `width` cells; the letter after "~" is underlined.
void PutText(int row, int col, const std::string& text, int width, attr_t attr) {
  int x = 0;
  for (std::size_t i = 0; i < text.size() && x < width; ++i) {
    attr_t a = attr;
    if (text[i] == '~' && i + 1 < text.size()) {
      ++i;
      a |= A_UNDERLINE;
    }
    PutByte(row, col + x++, static_cast<unsigned char>(text[i]), a);
  }
}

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

}  // namespace

Tty::Placement Tty::PlaceOf(const Window& frame) const {
  Placement p;
  p.clientCols = std::max(1, frame.cx / 8);
  p.clientRows = std::max(1, CeilDiv(frame.cy, 16));
  p.left = frame.x / 8;
  p.top = (static_cast<int>(Model::Get().screenHeight) - (frame.y + frame.cy)) / 16;
  return p;
}

// A control takes the row its top edge falls in and the rows below for its whole rows of
// height; a bitmap also takes its last part row, since its pixels are drawn to the end.
Tty::Area Tty::AreaOf(const Placement& at, const Window& c) const {
  Area area;
  bool bitmap =
      c.kind == WindowKind::kStatic && (c.style & window::kStaticKindMask) == window::kStaticBitmap && c.bitmap;
  area.rows = std::max(1, bitmap ? CeilDiv(c.cy, 16) : c.cy / 16);
  area.row = at.top + 1 + std::max(0, at.clientRows - CeilDiv(c.y + c.cy, 16));
  area.col = at.left + 1 + c.x / 8;
  area.cols = std::min(std::max(1, c.cx / 8), at.clientCols - c.x / 8);
  return area;
}

void Tty::Draw() {
  std::lock_guard cursesLock(cursesMutex_);
  if (stopped_) return;
  Model& model = Model::Get();
  std::lock_guard lock(model.Lock());
  erase();
  // The frames that are shown, lowest first.
  std::vector<Window*> frames = model.Frames();
  std::erase_if(frames, [](Window* w) { return !w->Visible(); });
  std::sort(frames.begin(), frames.end(), [](Window* a, Window* b) { return a->z < b->z; });
  cursorRow_ = cursorCol_ = -1;
  for (Window* frame : frames) DrawFrame(*frame);
  if (menuOpen_) {
    if (Window* active = model.Find(model.Active())) DrawMenu(*active);
  }
  if (cursorRow_ >= 0) {
    curs_set(1);
    move(cursorRow_, cursorCol_);
  } else {
    curs_set(0);
  }
  refresh();
}

void Tty::DrawFrame(Window& frame) {
  Placement at = PlaceOf(frame);
  int height = at.clientRows + 2, width = at.clientCols + 2;
  bool active = Model::Get().Active() == frame.handle;
  attr_t border = active ? A_BOLD : A_DIM;
  for (int r = 0; r < height; ++r) mvhline(at.top + r, at.left, ' ', width);
  mvaddch(at.top, at.left, ACS_ULCORNER | border);
  mvhline(at.top, at.left + 1, ACS_HLINE | border, width - 2);
  mvaddch(at.top, at.left + width - 1, ACS_URCORNER | border);
  mvvline(at.top + 1, at.left, ACS_VLINE | border, height - 2);
  mvvline(at.top + 1, at.left + width - 1, ACS_VLINE | border, height - 2);
  mvaddch(at.top + height - 1, at.left, ACS_LLCORNER | border);
  mvhline(at.top + height - 1, at.left + 1, ACS_HLINE | border, width - 2);
  mvaddch(at.top + height - 1, at.left + width - 1, ACS_LRCORNER | border);
  int titleCol = at.left + 2;
  if (frame.frameFlags & window::kFrameSystemMenu) {
    PutText(at.top, at.left + 1, "[-]", 3, border);
    titleCol = at.left + 5;
  }
  std::string title = " " + frame.text + " ";
  PutText(at.top, titleCol, title, width - (titleCol - at.left) - 10, active ? A_BOLD | A_REVERSE : A_NORMAL);
  if (active && busy_) PutText(at.top, at.left + width - 9, " busy ", 6, A_BOLD | A_BLINK);
  if (frame.isMessageBox) PutText(at.top + 2, at.left + 2, IconMark(frame.boxStyle), 3, A_BOLD);
  Model& model = Model::Get();
  for (window::WindowHandle h : frame.children)
    if (Window* control = model.Find(h); control && control->Visible()) DrawControl(at, frame, *control);
}

void Tty::DrawControl(const Placement& at, Window& frame, Window& c) {
  if (c.kind == WindowKind::kMenu) return;
  Area area = AreaOf(at, c);
  int row = area.row, col = area.col, rows = area.rows, cols = area.cols;
  bool focused = frame.focus == c.handle && Model::Get().Active() == frame.handle;
  attr_t dim = c.Enabled() ? 0 : A_DIM;
  switch (c.kind) {
    case WindowKind::kStatic:
      if ((c.style & window::kStaticKindMask) == window::kStaticBitmap && c.bitmap) {
        DrawBitmap(at, c, row, col, rows, cols);
      } else if (c.style & window::kTextWordBreak) {
        auto lines = window::WrapText(c.text, static_cast<std::size_t>(cols));
        for (int i = 0; i < rows && i < static_cast<int>(lines.size()); ++i) PutText(row + i, col, lines[i], cols, dim);
      } else {
        PutText(row, col, c.text, cols, dim);
      }
      break;
    case WindowKind::kEntryField: {
      // Scrolled so that the caret stays in view.
      int inner = std::max(1, cols - 2);
      std::size_t caret = std::min(c.caret, c.text.size());
      std::size_t first = caret >= static_cast<std::size_t>(inner) ? caret - inner + 1 : 0;
      mvaddch(row, col, '[' | dim);
      for (int i = 0; i < inner; ++i) {
        std::size_t k = first + i;
        unsigned char ch = k < c.text.size() ? static_cast<unsigned char>(c.text[k]) : '_';
        PutByte(row, col + 1 + i, ch, dim | (focused ? A_BOLD : 0));
      }
      mvaddch(row, col + 1 + inner, ']' | dim);
      if (focused) cursorRow_ = row, cursorCol_ = col + 1 + static_cast<int>(caret - first);
      break;
    }
    case WindowKind::kButton: {
      attr_t a = dim | (focused ? A_REVERSE : 0);
      if ((c.style & window::kButtonKindMask) == window::kButtonAutoCheckBox) {
        PutText(row, col, c.checked ? "[x] " : "[ ] ", 4, a);
        PutText(row, col + 4, c.text, cols - 4, dim);
      } else {
        // The label centred between the marks; the default button's marks are square.
        bool isDefault = c.style & window::kButtonDefault;
        int textCols = static_cast<int>(c.text.size()) - (c.text.find('~') != std::string::npos ? 1 : 0);
        int pad = std::max(0, (cols - 2 - textCols) / 2);
        std::string label = std::string(isDefault ? "[" : "<") + std::string(static_cast<std::size_t>(pad), ' ') + c.text;
        label += std::string(static_cast<std::size_t>(std::max(0, cols - 2 - pad - textCols)), ' ') + (isDefault ? "]" : ">");
        PutText(row, col, label, cols, a | (isDefault ? A_BOLD : 0));
      }
      break;
    }
    default: break;
  }
}

void Tty::DrawBitmap(const Placement&, const Window& c, int row, int col, int rows, int cols) {
  auto it = bitmaps_.find(c.bitmap);
  if (it == bitmaps_.end()) {
    const window::BinaryResource* bytes = window::BitmapOf(c.bitmap);
    window::Bitmap decoded = bytes ? window::ReadBitmap({bytes->bytes, bytes->size}) : window::Bitmap{};
    it = bitmaps_.emplace(c.bitmap, std::move(decoded)).first;
  }
  const window::Bitmap& b = it->second;
  if (b.empty()) return;
  // Two pixels a cell, one above the other: the upper half block in the upper colour on the lower.
  for (int r = 0; r < rows; ++r) {
    for (int x = 0; x < cols; ++x) {
      std::size_t px = static_cast<std::size_t>(x) * b.width / cols;
      std::size_t upper = static_cast<std::size_t>(2 * r) * b.height / (2 * rows);
      std::size_t lower = static_cast<std::size_t>(2 * r + 1) * b.height / (2 * rows);
      int fg = Nearest(b.palette[b.At(px, upper)]), bg = Nearest(b.palette[b.At(px, lower)]);
      attrset(ColourAttr(fg, bg));
      mvaddstr(row + r, col + x, "\u2580");
    }
  }
  attrset(A_NORMAL);
}

void Tty::DrawMenu(Window& frame) {
  Placement at = PlaceOf(frame);
  window::WindowHandle menu = 0;
  Model& model = Model::Get();
  for (window::WindowHandle h : frame.children)
    if (Window* w = model.Find(h); w && w->kind == WindowKind::kMenu) menu = h;
  bool disabled = true;
  if (Window* m = model.Find(menu))
    for (const auto& item : m->items)
      for (const auto& sub : item.submenu)
        if (sub.id == window::kCloseItemId) disabled = sub.attributes & window::kItemDisabled;
  PutText(at.top + 1, at.left + 1, " ~Close  ", 9, A_REVERSE | (disabled ? A_DIM : 0));
}

}  // namespace arvos::display
