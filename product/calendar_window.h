// The calendar's window: the month with today marked, and the events and to-dos there are.
#pragma once

#include <cstdint>
#include <string>

#include "arvos/class_interface.h"

// The opened hook of the calendar class (the to-do list is a calendar too): shows the window
// through the host, when the host's services offer windows.
void CalendarOpened(const ArvosHostServices* host, const ArvosObject* calendar);

// The month of `date` (YYYYMMDD) as lines of day numbers under the days' names, Monday first,
// the day itself as "[18]"; empty for no date.
std::string MonthGrid(std::uint32_t date);
