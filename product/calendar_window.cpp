#include "product/calendar_window.h"

#include <cstdio>
#include <string>
#include <vector>

#include "product/names.h"
#include "product/setup_value.h"

namespace {

constexpr std::uint32_t kWindowId = 300;
constexpr std::uint32_t kOkId = 1;
constexpr std::uint32_t kMonthId = 10;
constexpr std::uint32_t kEventsId = 12;
constexpr std::uint32_t kTodosId = 13;
constexpr std::uint32_t kFirstWeekdayId = 20;  // Monday's name, then the others
constexpr std::uint32_t kFirstDayId = 100;     // + the day of the month

// The layout, in dialog units from the lower left corner: the month's name on top, the days'
// names under it, six weeks of days, the two lists side by side, the button at the bottom.
constexpr std::int16_t kWindowCx = 240, kWindowCy = 160;
constexpr std::int16_t kGridX = 50, kGridTop = 144, kCellCx = 20, kRowCy = 8;
constexpr const char* kWeekdays[] = {"Mo", "Tu", "We", "Th", "Fr", "Sa", "Su"};

std::int16_t CellX(unsigned column) { return static_cast<std::int16_t>(kGridX + kCellCx * column); }
// Row 0 holds the days' names.
std::int16_t CellY(unsigned row) { return static_cast<std::int16_t>(kGridTop - kRowCy * (row + 1) - 2); }

struct Item {
  std::uint32_t kind, id;
  std::int16_t x, y, cx, cy;
  std::string text;
};

// The lists show so many titles, then how many more there are: the window has a fixed size.
constexpr std::size_t kListedTitles = 5;
constexpr std::size_t kTitleChars = 24;

constexpr const char* kMonthNames[] = {"January", "February", "March",     "April",   "May",      "June",
                                       "July",    "August",   "September", "October", "November", "December"};

bool Leap(unsigned year) { return year % 4 == 0 && (year % 100 != 0 || year % 400 == 0); }

unsigned DaysIn(unsigned year, unsigned month) {
  static constexpr unsigned kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return month == 2 && Leap(year) ? 29 : kDays[month - 1];
}

// 0 for Monday to 6 for Sunday, by the Gregorian calendar.
unsigned Weekday(unsigned year, unsigned month, unsigned day) {
  static constexpr unsigned kOffsets[] = {0, 3, 2, 5, 0, 3, 5, 1, 4, 6, 2, 4};
  if (month < 3) year -= 1;
  unsigned sunday0 = (year + year / 4 - year / 100 + year / 400 + kOffsets[month - 1] + day) % 7;
  return (sunday0 + 6) % 7;
}

bool Valid(unsigned year, unsigned month, unsigned day) {
  return year >= 1900 && month >= 1 && month <= 12 && day >= 1 && day <= DaysIn(year, month);
}

// A title on one line of the list: its line breaks as blanks, a long one cut with "...".
std::string ListedTitle(const char* title) {
  std::string line;
  for (const char* c = title ? title : ""; *c; ++c) {
    if (*c == '\r') continue;
    line += *c == '\n' ? ' ' : *c;
  }
  if (line.size() > kTitleChars) line = line.substr(0, kTitleChars - 3) + "...";
  return line;
}

struct Lists {
  std::vector<std::string> events, todos;
  std::size_t moreEvents = 0, moreTodos = 0;
};

// An event with a priority is a to-do, as the to-do templates make them.
int Visit(void* context, std::uint32_t, const char* title, const char* setup) {
  auto* lists = static_cast<Lists*>(context);
  bool todo = !SetupValue(setup, "PRIORITY").empty();
  std::vector<std::string>& list = todo ? lists->todos : lists->events;
  if (list.size() < kListedTitles) list.push_back(ListedTitle(title));
  else ++(todo ? lists->moreTodos : lists->moreEvents);
  return 1;
}

std::string ListText(const char* heading, const std::vector<std::string>& titles, std::size_t more) {
  std::string text = heading;
  if (titles.empty()) text += "\n  (none)";
  for (const std::string& title : titles) text += "\n  " + title;
  if (more) text += "\n  and " + std::to_string(more) + " more";
  return text;
}

std::string MonthTitle(std::uint32_t date) {
  return std::string(kMonthNames[date / 100 % 100 - 1]) + " " + std::to_string(date / 10000);
}

bool IsTodoList(const ArvosHostServices* host, const ArvosObject* calendar) {
  char key[24], view[16];
  std::snprintf(key, sizeof key, "View.%X", calendar->handle);
  return host->profileQueryString(kDefaultsApp, key, view, sizeof view) && std::string(view) == "TODO";
}

}  // namespace

std::vector<DayCell> MonthCells(std::uint32_t date) {
  unsigned year = date / 10000, month = date / 100 % 100, today = date % 100;
  if (!Valid(year, month, today)) return {};
  std::vector<DayCell> cells;
  unsigned at = Weekday(year, month, 1);
  for (unsigned day = 1; day <= DaysIn(year, month); ++day, ++at) {
    char text[8];
    std::snprintf(text, sizeof text, day == today ? "[%u]" : "%u", day);
    cells.push_back({day, at % 7, at / 7, text});
  }
  return cells;
}

void CalendarOpened(const ArvosHostServices* host, const ArvosObject* calendar) {
  if (!host || host->version < 2 || !host->showWindow || !host->visitObjects || !host->today) return;
  std::uint32_t today = host->today();
  std::vector<DayCell> cells = MonthCells(today);
  if (cells.empty()) return;
  Lists lists;
  host->visitObjects(kEventClass, Visit, &lists);
  std::vector<Item> items;
  std::string month = MonthTitle(today);
  // Centred over the grid, a character being 4 units wide.
  auto monthX = static_cast<std::int16_t>(kGridX + (7 * kCellCx - 4 * static_cast<int>(month.size())) / 2);
  items.push_back({ARVOS_ITEM_TEXT, kMonthId, monthX, kGridTop, static_cast<std::int16_t>(4 * month.size() + 4), 8, month});
  for (unsigned column = 0; column < 7; ++column)
    items.push_back({ARVOS_ITEM_TEXT, kFirstWeekdayId + column, CellX(column), CellY(0), kCellCx, 8, kWeekdays[column]});
  // Each day a text of its own: the columns stand in any font.
  for (const DayCell& cell : cells)
    items.push_back({ARVOS_ITEM_TEXT, kFirstDayId + cell.day, CellX(cell.column), CellY(cell.week + 1), kCellCx, 8,
                     cell.text});
  items.push_back({ARVOS_ITEM_TEXT, kEventsId, 8, 22, 110, 48, ListText("Events:", lists.events, lists.moreEvents)});
  items.push_back({ARVOS_ITEM_TEXT, kTodosId, 122, 22, 110, 48, ListText("To-dos:", lists.todos, lists.moreTodos)});
  items.push_back({ARVOS_ITEM_CLOSE_BUTTON, kOkId, 100, 4, 40, 12, "OK"});
  std::vector<ArvosWindowItem> shown;
  for (const Item& item : items)
    shown.push_back({item.kind, item.id, item.x, item.y, item.cx, item.cy, item.text.c_str()});
  const ArvosWindowTemplate window = {kWindowId, IsTodoList(host, calendar) ? "Ovani To-Do List" : "Ovani Calendar",
                                      kWindowCx, kWindowCy, static_cast<std::uint32_t>(shown.size()), shown.data()};
  host->showWindow(&window);
}
