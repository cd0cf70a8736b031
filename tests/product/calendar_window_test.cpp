// The calendar's window as the product asks the host for it when a calendar or the to-do list
// opens: the month of the host's date with that day marked, and the events and to-dos there are
// by title, templates left out. The window is taken where the host would show it.
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "arvos/display/module_windows.h"
#include "arvos/module_window.h"
#include "boundary/shell.h"
#include "tests/support/shell_support.h"

namespace {

constexpr const char* kDesktopId = "<DS_DESKTOP>";
constexpr uint32_t kMonthId = 10, kEventsId = 12, kTodosId = 13, kOkId = 1;
constexpr uint32_t kFirstWeekdayId = 20, kFirstDayId = 100;

using Week = std::vector<std::string>;  // Monday first; "" where no day of the month stands

std::vector<arvos::ModuleWindow> gShown;

bool Take(arvos::ModuleWindow window) {
  gShown.push_back(std::move(window));
  return true;
}

class CalendarWindow : public testing_support::OvaniHost {
 protected:
  void SetUp() override {
    OvaniHost::SetUp();
    for (const char* name : {"OvCalendar", "OvEvent"}) ASSERT_TRUE(ShellRegisterClass(name, "OVANI")) << name;
    gShown.clear();
    arvos::SetModuleWindowShower(&Take);
    SetSetting("ARVOS_TODAY", "2026-12-18");
  }
  void TearDown() override {
    arvos::SetModuleWindowShower(&arvos::display::ShowModuleWindow);
    OvaniHost::TearDown();
  }

  static ObjectHandle Make(const char* className, const char* title, const char* setup = "") {
    return ShellCreateObject(className, title, setup, kDesktopId, kFailIfExists);
  }

  // The window the object showed when it opened; none when it showed none.
  static std::optional<arvos::ModuleWindow> Opened(ObjectHandle object) {
    gShown.clear();
    EXPECT_TRUE(ShellSetObjectData(object, "OPEN=DEFAULT"));
    if (gShown.size() != 1) return std::nullopt;
    return gShown.front();
  }

  // The days' names and the weeks as the window places them: a day stands in the column of the
  // name above it, the weeks from the top down.
  static std::vector<Week> Weeks(const arvos::ModuleWindow& window) {
    std::map<int, int> columns;  // x -> column
    std::map<int, Week, std::greater<>> rows;  // y -> week
    Week names;
    for (const auto& item : window.items)
      if (item.id >= kFirstWeekdayId && item.id < kFirstWeekdayId + 7) {
        columns[item.x] = static_cast<int>(item.id - kFirstWeekdayId);
        names.push_back(item.text);
      }
    EXPECT_EQ(columns.size(), 7u);
    for (const auto& item : window.items) {
      if (item.id <= kFirstDayId || item.id > kFirstDayId + 31) continue;
      auto column = columns.find(item.x);
      if (column == columns.end()) {
        ADD_FAILURE() << "day " << item.text << " stands in no column";
        continue;
      }
      Week& week = rows[item.y];
      week.resize(7);
      week[column->second] = item.text;
    }
    std::vector<Week> weeks{names};
    for (auto& [y, week] : rows) weeks.push_back(week);
    return weeks;
  }

  static std::string Text(const arvos::ModuleWindow& window, uint32_t id) {
    for (const auto& item : window.items)
      if (item.id == id) return item.text;
    ADD_FAILURE() << "no item " << id;
    return {};
  }
};

TEST_F(CalendarWindow, ShowsTheMonthWithTodayMarked) {
  auto window = Opened(Make("OvCalendar", "Ovani"));
  ASSERT_TRUE(window);
  EXPECT_EQ(window->title, "Ovani Calendar");
  EXPECT_EQ(Text(*window, kMonthId), "December 2026");
  const std::vector<Week> want = {
      {"Mo", "Tu", "We", "Th", "Fr", "Sa", "Su"},
      {"", "1", "2", "3", "4", "5", "6"},
      {"7", "8", "9", "10", "11", "12", "13"},
      {"14", "15", "16", "17", "[18]", "19", "20"},
      {"21", "22", "23", "24", "25", "26", "27"},
      {"28", "29", "30", "31", "", "", ""},
  };
  EXPECT_EQ(Weeks(*window), want);
  ASSERT_EQ(window->items.back().kind, ARVOS_ITEM_CLOSE_BUTTON);
  EXPECT_EQ(window->items.back().id, kOkId);
}

// Months that start on a Monday or end on a Sunday, leap days and the Februaries of century
// years, month ends, and six weeks lay out whole.
TEST_F(CalendarWindow, LaysOutMonthsFromTheirFirstWeekday) {
  struct Case {
    const char* today;
    Week first, last;
    std::size_t weeks;
  };
  const Case cases[] = {
      {"2024-02-29", {"", "", "", "1", "2", "3", "4"}, {"26", "27", "28", "[29]", "", "", ""}, 5},
      {"2027-02-01", {"[1]", "2", "3", "4", "5", "6", "7"}, {"22", "23", "24", "25", "26", "27", "28"}, 4},
      {"2026-11-30", {"", "", "", "", "", "", "1"}, {"[30]", "", "", "", "", "", ""}, 6},
      // 1900 is no leap year, 2000 is: February has 28 and 29 days.
      {"1900-02-28", {"", "", "", "1", "2", "3", "4"}, {"26", "27", "[28]", "", "", "", ""}, 5},
      {"2000-02-29", {"", "1", "2", "3", "4", "5", "6"}, {"28", "[29]", "", "", "", "", ""}, 5},
      {"1900-01-01", {"[1]", "2", "3", "4", "5", "6", "7"}, {"29", "30", "31", "", "", "", ""}, 5},
      {"2026-04-30", {"", "", "1", "2", "3", "4", "5"}, {"27", "28", "29", "[30]", "", "", ""}, 5},
      {"2026-12-31", {"", "1", "2", "3", "4", "5", "6"}, {"28", "29", "30", "[31]", "", "", ""}, 5},
      {"9999-12-31", {"", "", "1", "2", "3", "4", "5"}, {"27", "28", "29", "30", "[31]", "", ""}, 5},
  };
  ObjectHandle calendar = Make("OvCalendar", "Ovani");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.today);
    SetSetting("ARVOS_TODAY", c.today);
    auto window = Opened(calendar);
    ASSERT_TRUE(window);
    std::vector<Week> weeks = Weeks(*window);
    ASSERT_EQ(weeks.size(), c.weeks + 1);
    EXPECT_EQ(weeks[1], c.first);
    EXPECT_EQ(weeks.back(), c.last);
  }
}

TEST_F(CalendarWindow, ListsEventsAndTodosByTitleWithoutTemplates) {
  Make("OvEvent", "Lunch", "STARTTIME=12:00");
  Make("OvEvent", "Medical\r\nAppointment", "STARTTIME=10:00");
  Make("OvEvent", "Call the bank", "PRIORITY=1");
  Make("OvEvent", "Lunch template", "TEMPLATE=YES;STARTTIME=12:00");
  Make("OvEvent", "To-do\r\n(High Priority)", "TEMPLATE=YES;PRIORITY=1");
  auto window = Opened(Make("OvCalendar", "Ovani"));
  ASSERT_TRUE(window);
  EXPECT_EQ(Text(*window, kEventsId), "Events:\n  Lunch\n  Medical Appointment");
  EXPECT_EQ(Text(*window, kTodosId), "To-dos:\n  Call the bank");
}

TEST_F(CalendarWindow, SaysNoneAndHowManyMoreThereAre) {
  ObjectHandle calendar = Make("OvCalendar", "Ovani");
  auto empty = Opened(calendar);
  ASSERT_TRUE(empty);
  EXPECT_EQ(Text(*empty, kEventsId), "Events:\n  (none)");
  EXPECT_EQ(Text(*empty, kTodosId), "To-dos:\n  (none)");
  for (int i = 1; i <= 7; ++i) Make("OvEvent", ("Event " + std::to_string(i)).c_str());
  Make("OvEvent", "A title far too long to stand on one line of the list", "PRIORITY=2");
  auto full = Opened(calendar);
  ASSERT_TRUE(full);
  EXPECT_EQ(Text(*full, kEventsId), "Events:\n  Event 1\n  Event 2\n  Event 3\n  Event 4\n  Event 5\n  and 2 more");
  EXPECT_EQ(Text(*full, kTodosId), "To-dos:\n  A title far too long ...");
}

// The to-do list is a calendar whose view is the to-do list.
TEST_F(CalendarWindow, TheTodoListIsTitledAsSuch) {
  auto window = Opened(Make("OvCalendar", "Ovani\r\nTo-Do List", "DEFAULTVIEW=TODO"));
  ASSERT_TRUE(window);
  EXPECT_EQ(window->title, "Ovani To-Do List");
  EXPECT_FALSE(Opened(Make("OvEvent", "Lunch")).has_value()) << "an event shows no window";
}

}  // namespace
