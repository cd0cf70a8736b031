// The calendar's window: the month with today marked, and the events and to-dos there are.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "arvos/class_interface.h"

// The opened hook of the calendar class (the to-do list is a calendar too): shows the window
// through the host, when the host's services offer windows.
void CalendarOpened(const ArvosHostServices* host, const ArvosObject* calendar);

// A day of the month where the window shows it: its column (0 for Monday) and week (0 for the
// first), its text the number, the day that is today as "[18]".
struct DayCell {
  unsigned day, column, week;
  std::string text;
};

// The days of the month of `date` (YYYYMMDD); empty for no date.
std::vector<DayCell> MonthCells(std::uint32_t date);
