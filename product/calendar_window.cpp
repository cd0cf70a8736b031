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
constexpr std::uint32_t kGridId = 11;
constexpr std::uint32_t kEventsId = 12;
constexpr std::uint32_t kTodosId = 13;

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
  unsigned year = date / 10000, month = date / 100 % 100;
  std::string title = std::string(kMonthNames[month - 1]) + " " + std::to_string(year);
  // Centred over the grid's 28 characters.
  return std::string((28 - title.size()) / 2, ' ') + title;
}

bool IsTodoList(const ArvosHostServices* host, const ArvosObject* calendar) {
  char key[24], view[16];
  std::snprintf(key, sizeof key, "View.%X", calendar->handle);
  return host->profileQueryString(kDefaultsApp, key, view, sizeof view) && std::string(view) == "TODO";
}

}  // namespace

std::string MonthGrid(std::uint32_t date) {
  unsigned year = date / 10000, month = date / 100 % 100, today = date % 100;
  if (!Valid(year, month, today)) return {};
  std::string grid = " Mo  Tu  We  Th  Fr  Sa  Su";
  unsigned column = Weekday(year, month, 1);
  grid += "\n" + std::string(4 * column, ' ');
  for (unsigned day = 1; day <= DaysIn(year, month); ++day) {
    char cell[8];
    std::snprintf(cell, sizeof cell, day == today ? "[%2u]" : " %2u ", day);
    grid += cell;
    if (++column == 7 && day < DaysIn(year, month)) {
      grid += "\n";
      column = 0;
    }
  }
  return grid;
}

void CalendarOpened(const ArvosHostServices* host, const ArvosObject* calendar) {
  if (!host || host->version < 2 || !host->showWindow || !host->visitObjects || !host->today) return;
  std::uint32_t today = host->today();
  std::string grid = MonthGrid(today);
  if (grid.empty()) return;
  std::string month = MonthTitle(today);
  Lists lists;
  host->visitObjects(kEventClass, Visit, &lists);
  std::string events = ListText("Events:", lists.events, lists.moreEvents);
  std::string todos = ListText("To-dos:", lists.todos, lists.moreTodos);
  const ArvosWindowItem items[] = {
      {ARVOS_ITEM_TEXT, kMonthId, 60, 140, 120, 8, month.c_str()},
      {ARVOS_ITEM_TEXT, kGridId, 60, 82, 120, 56, grid.c_str()},
      {ARVOS_ITEM_TEXT, kEventsId, 8, 22, 110, 56, events.c_str()},
      {ARVOS_ITEM_TEXT, kTodosId, 122, 22, 110, 56, todos.c_str()},
      {ARVOS_ITEM_CLOSE_BUTTON, kOkId, 100, 4, 40, 12, "OK"},
  };
  const ArvosWindowTemplate window = {kWindowId, IsTodoList(host, calendar) ? "Ovani To-Do List" : "Ovani Calendar",
                                      240, 156, sizeof items / sizeof items[0], items};
  host->showWindow(&window);
}
