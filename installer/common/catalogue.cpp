/*
 * Holds the product's classes and desktop objects as constant tables, and turns an object number
 * into a full description. CatalogueObjectAt looks among the single objects first, then works out
 * a row of the place or template table from the number. ExpandObjectSetup then makes the final
 * setup text from that description, passing it to ExpandIconSetup when an icon and module name
 * must be filled in. Nothing here is changed at run time; results go into the caller's memory.
 */
#include "installer/common/catalogue.h"

#include <cstdio>

#include "installer/common/ids.h"

// Walked up to the closing null, which is why the array has one element more than there are
// classes.
const char* const ProductClassList[kProductClassCount + 1] = {
    kCalendarClass, kTransientClass, kEventClass, kPlaceClass, kTimeClass, kAlarmClass, kAddressBookClass, kPersonClass,
    nullptr,
};

namespace {

struct PlaceRow {
  std::uint32_t icon;
  const char* title;
};

struct EventTemplateRow {
  // Together these must agree: a row with an icon needs "%u %s" in its setup, in that order, and a
  // row with icon 0 has its setup copied unchanged.
  const char* title;
  const char* setup;
  std::uint32_t icon;  // 0: no icon setting
};

// Position gives the object number: Office is 7 and Place is 14. Moving a row renumbers it.
constexpr PlaceRow kPlaceTable[kPlaceRowCount] = {
    {12, "Office"},        {8, "Home"},  {13, "Classroom"},        {9, "Restaurant"},
    {11, "Vacation Spot"}, {10, "Tourist Spot"}, {14, "Doctor's Office"}, {4, "Place"},
};

// Numbered by position from 15, Lunch, to 30, the low priority to-do. PLACE values other than None
// repeat titles of kPlaceTable, so keep the spelling the same in both.
constexpr EventTemplateRow kEventTemplateTable[kEventTemplateCount] = {
    {"Lunch", "TEMPLATE=YES;STARTTIME=12:00;ENDTIME=13:00;PLACE=Restaurant;", 0},
    {"Morning Meeting", "TEMPLATE=YES;STARTTIME=9:00;ENDTIME=10:00;PLACE=Office;ALARM=ON;", 0},
    {"Afternoon Meeting", "TEMPLATE=YES;STARTTIME=13:00;ENDTIME=14:00;PLACE=Office;ALARM=ON;", 0},
    {"Vacation", "TEMPLATE=YES;STARTTIME=9:00;ENDTIME=17:00;PLACE=Vacation Spot;PERSONAL=YES;", 0},
    {"Seminar", "TEMPLATE=YES;STARTTIME=13:00;ENDTIME=17:00;PLACE=Classroom;", 0},
    {"Chores", "TEMPLATE=YES;STARTTIME=19:00;ENDTIME=21:00;PLACE=Home;", 0},
    {"Travel", "TEMPLATE=YES;STARTTIME=12:00;ENDTIME=15:00;PLACE=None;ICONRESOURCE=%u %s;", 15},
    {"Conference Call", "TEMPLATE=YES;STARTTIME=8:30;ENDTIME=9:30;PLACE=Office;ICONRESOURCE=%u %s;", 16},
    {"Urgent!", "TEMPLATE=YES;STARTTIME=12:00;ENDTIME=12:00;PLACE=None;ALARM=ON;ICONRESOURCE=%u %s;", 18},
    {"Reminder", "TEMPLATE=YES;STARTTIME=9:00;ENDTIME=9:00;PLACE=None;ALARM=ON;PERSONAL=YES;ICONRESOURCE=%u %s;", 23},
    {"Special", "TEMPLATE=YES;STARTTIME=12:00;ENDTIME=12:00;PLACE=None;ICONRESOURCE=%u %s;", 17},
    {"Medical\r\nAppointment", "TEMPLATE=YES;STARTTIME=10:00;ENDTIME=11:00;PLACE=Doctor's Office;", 0},
    {"To-do\r\n(High Priority)", "TEMPLATE=YES;PRIORITY=1;STARTTIME=9:00", 0},
    {"To-do\r\n(Medium-high Priority)", "TEMPLATE=YES;PRIORITY=2;STARTTIME=9:00", 0},
    {"To-do\r\n(Medium Priority)", "TEMPLATE=YES;PRIORITY=3;STARTTIME=9:00", 0},
    {"To-do\r\n(Low Priority)", "TEMPLATE=YES;PRIORITY=4;STARTTIME=9:00", 0},
};

// The number is stored with the object, so lookups do not depend on the order of these rows.
struct NumberedObject {
  std::uint32_t number;
  CatalogueObject object;
};

// The objects that are not rows of the two tables. Object 6, the place with icon 20, has no
// title of its own in the catalogue: it is called "New Place", which no other place of the
// folder is called, so that a reinstallation finds it again instead of merging it with another.
constexpr NumberedObject kFixedObjects[] = {
    {kInstallFolderObject,
     {kShellFolderClass, kTextInstallFolderTitle, nullptr, "ICONVIEWPOS=25 25 50 50;OBJECTID=" OVANI_INSTALL_FOLDER_ID, 0,
      kShellDesktopId}},
    {kPlacesFolderObject,
     {kShellFolderClass, kTextPlacesFolderTitle, nullptr, "ICONVIEWPOS=40 10 50 40;OBJECTID=" OVANI_PLACES_FOLDER_ID, 0,
      kInstallFolderId}},
    {kEventsFolderObject,
     {kShellFolderClass, kTextEventsFolderTitle, nullptr, "ICONVIEWPOS=45 20 50 40;OBJECTID=" OVANI_EVENTS_FOLDER_ID, 0,
      kInstallFolderId}},
    {kAlarmObject, {kAlarmClass, 0, "Ovani.ALM", "OBJECTID=" OVANI_ALARM_ID, 0, kShellDesktopId}},
    {kFirstPlaceObject, {kPlaceClass, 0, "Favorite Place", "ICONRESOURCE=%u %s;MAKEDEFAULT=YES", 4, kPlacesFolderId}},
    {kFirstPlaceObject + 1, {kPlaceClass, 0, "New Place", kIconSetupFormat, 20, kPlacesFolderId}},
    {kCalendarObject, {kCalendarClass, 0, "Ovani", "OBJECTID=" OVANI_CALENDAR_ID, 0, kInstallFolderId}},
    {kTodoObject,
     {kCalendarClass, 0, "Ovani\r\nTo-Do List", "DEFAULTVIEW=TODO;OBJECTID=" OVANI_CALENDAR_TODO_ID, 0, kInstallFolderId}},
    {kAddressBookObject,
     {kAddressBookClass, 0, "Address Book", "ALWAYSSORT=YES;OBJECTID=" OVANI_ADDRESS_BOOK_ID, 0, kInstallFolderId}},
};
// Proves that the number ranges meet without gap or overlap: 5 + 2 = 7, 7 + 8 = 15, 15 + 16 = 31.
// Adding a row to either table means moving the numbers after it.
static_assert(kFirstPlaceObject + 2 == kFirstPlaceRowObject && kFirstPlaceRowObject + kPlaceRowCount == kFirstTemplateObject &&
              kFirstTemplateObject + kEventTemplateCount == kCalendarObject);

}  // namespace

bool CatalogueObjectAt(std::uint32_t number, CatalogueObject* object) {
  for (const NumberedObject& fixed : kFixedObjects) {
    if (fixed.number == number) {
      *object = fixed.object;
      return true;
    }
  }
  // For example, 9 is row 2, Classroom with icon 13. The lower bound is tested first, as the
  // unsigned subtraction would wrap for a smaller number.
  if (number >= kFirstPlaceRowObject && number < kFirstPlaceRowObject + kPlaceRowCount) {
    const PlaceRow& row = kPlaceTable[number - kFirstPlaceRowObject];
    *object = {kPlaceClass, 0, row.title, kIconSetupFormat, row.icon, kPlacesFolderId};
    return true;
  }
  // In the same way 21 is row 6, Travel with icon 15. Numbers such as 0 or 34 match nothing and
  // leave `*object` untouched.
  if (number >= kFirstTemplateObject && number < kFirstTemplateObject + kEventTemplateCount) {
    const EventTemplateRow& row = kEventTemplateTable[number - kFirstTemplateObject];
    *object = {kEventClass, 0, row.title, row.setup, row.icon, kEventsFolderId};
    return true;
  }
  return false;
}

bool ExpandIconSetup(const char* format, std::uint32_t icon, const char* moduleName, char* destination,
                     std::size_t size) {
  if (!destination || size == 0) return false;
  int length = std::snprintf(destination, size, format, static_cast<unsigned>(icon), moduleName);
  // snprintf returns the full length without the closing null, so a length equal to `size` is
  // already cut. "ICONRESOURCE=19 OVANI;" has 22 characters and needs 23 bytes.
  if (length < 0 || static_cast<std::size_t>(length) >= size) {
    destination[0] = '\0';
    return false;
  }
  return true;
}

bool ExpandObjectSetup(const CatalogueObject* object, const char* moduleName, char* destination, std::size_t size) {
  // The icon decides how `setup` is read; without one, moduleName is not used at all.
  if (object->icon != 0) return ExpandIconSetup(object->setup, object->icon, moduleName, destination, size);
  // With no byte to hold even the empty text, writing it would write past the destination.
  if (!destination || size == 0) return false;
  // Copied through "%s", so that a percent sign in the setup text stays an ordinary character.
  int length = std::snprintf(destination, size, "%s", object->setup);
  if (length < 0 || static_cast<std::size_t>(length) >= size) {
    destination[0] = '\0';
    return false;
  }
  return true;
}
