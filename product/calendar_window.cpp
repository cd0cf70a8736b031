#include "product/calendar_window.h"

#include <chrono>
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

std::chrono::year_month_day DateOf(std::uint32_t date) {
  return {std::chrono::year(static_cast<int>(date / 10000)), std::chrono::month(date / 100 % 100),
          std::chrono::day(date % 100)};
}

// A real date from 1900 to 9999, as the host gives it; a larger year would wrap round in the
// calendar's type and pass for another.
bool Valid(std::uint32_t date) {
  return date / 10000 >= 1900 && date / 10000 <= 9999 && DateOf(date).ok();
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
  if (!Valid(date)) return {};
  const std::chrono::year_month_day today = DateOf(date);
  const std::chrono::year_month first = today.year() / today.month();
  const unsigned last = static_cast<unsigned>((first / std::chrono::last).day());
  std::vector<DayCell> cells;
  // Monday is column 0, as the days' names stand.
  unsigned at = std::chrono::weekday(std::chrono::sys_days(first / 1)).iso_encoding() - 1;
  for (unsigned day = 1; day <= last; ++day, ++at) {
    char text[8];
    std::snprintf(text, sizeof text, std::chrono::day(day) == today.day() ? "[%u]" : "%u", day);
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
