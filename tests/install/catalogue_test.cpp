// The catalogue as data: the product's classes, the 33 objects in creation order checked
// against tables written out here, the catalogue's own consistency (locations created before
// use, object ids the detection relies on, no two objects the shell would take for one) and
// its agreement with the product module; then the bounded expansion of setup texts.
#include "install/catalogue.h"

#include <dlfcn.h>
#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "arvos/class_interface.h"
#include "arvos/setup_string.h"

namespace {

// A possibly null text, printable and comparable.
std::string Text(const char* text) { return text ? std::string("\"") + text + "\"" : std::string("null"); }

struct ExpectedObject {
  std::uint32_t number;
  const char* className;
  std::uint32_t titleMessage;
  const char* title;
  const char* setup;
  std::uint32_t icon;
  const char* location;
};

constexpr const char* kPlaceFormat = "ICONRESOURCE=%u %s;";

constexpr ExpectedObject kExpectedObjects[] = {
    {1, "DSFolder", 1028, nullptr, "ICONVIEWPOS=25 25 50 50;OBJECTID=<OVANI_INSTALLFOLDER>", 0, "<DS_DESKTOP>"},
    {2, "DSFolder", 1029, nullptr, "ICONVIEWPOS=40 10 50 40;OBJECTID=<OVANI_PLACESFOLDER>", 0, "<OVANI_INSTALLFOLDER>"},
    {3, "DSFolder", 1030, nullptr, "ICONVIEWPOS=45 20 50 40;OBJECTID=<OVANI_EVENTSFOLDER>", 0, "<OVANI_INSTALLFOLDER>"},
    {4, "OvAlarm", 0, "Ovani.ALM", "OBJECTID=<OVANI_ALARM>", 0, "<DS_DESKTOP>"},
    {5, "OvPlace", 0, "Favorite Place", "ICONRESOURCE=%u %s;MAKEDEFAULT=YES", 4, "<OVANI_PLACESFOLDER>"},
    {6, "OvPlace", 0, "New Place", kPlaceFormat, 20, "<OVANI_PLACESFOLDER>"},
    {7, "OvPlace", 0, "Office", kPlaceFormat, 12, "<OVANI_PLACESFOLDER>"},
    {8, "OvPlace", 0, "Home", kPlaceFormat, 8, "<OVANI_PLACESFOLDER>"},
    {9, "OvPlace", 0, "Classroom", kPlaceFormat, 13, "<OVANI_PLACESFOLDER>"},
    {10, "OvPlace", 0, "Restaurant", kPlaceFormat, 9, "<OVANI_PLACESFOLDER>"},
    {11, "OvPlace", 0, "Vacation Spot", kPlaceFormat, 11, "<OVANI_PLACESFOLDER>"},
    {12, "OvPlace", 0, "Tourist Spot", kPlaceFormat, 10, "<OVANI_PLACESFOLDER>"},
    {13, "OvPlace", 0, "Doctor's Office", kPlaceFormat, 14, "<OVANI_PLACESFOLDER>"},
    {14, "OvPlace", 0, "Place", kPlaceFormat, 4, "<OVANI_PLACESFOLDER>"},
    {15, "OvEvent", 0, "Lunch", "TEMPLATE=YES;STARTTIME=12:00;ENDTIME=13:00;PLACE=Restaurant;", 0,
     "<OVANI_EVENTSFOLDER>"},
    {16, "OvEvent", 0, "Morning Meeting", "TEMPLATE=YES;STARTTIME=9:00;ENDTIME=10:00;PLACE=Office;ALARM=ON;", 0,
     "<OVANI_EVENTSFOLDER>"},
    {17, "OvEvent", 0, "Afternoon Meeting", "TEMPLATE=YES;STARTTIME=13:00;ENDTIME=14:00;PLACE=Office;ALARM=ON;", 0,
     "<OVANI_EVENTSFOLDER>"},
    {18, "OvEvent", 0, "Vacation", "TEMPLATE=YES;STARTTIME=9:00;ENDTIME=17:00;PLACE=Vacation Spot;PERSONAL=YES;", 0,
     "<OVANI_EVENTSFOLDER>"},
    {19, "OvEvent", 0, "Seminar", "TEMPLATE=YES;STARTTIME=13:00;ENDTIME=17:00;PLACE=Classroom;", 0,
     "<OVANI_EVENTSFOLDER>"},
    {20, "OvEvent", 0, "Chores", "TEMPLATE=YES;STARTTIME=19:00;ENDTIME=21:00;PLACE=Home;", 0, "<OVANI_EVENTSFOLDER>"},
    {21, "OvEvent", 0, "Travel", "TEMPLATE=YES;STARTTIME=12:00;ENDTIME=15:00;PLACE=None;ICONRESOURCE=%u %s;", 15,
     "<OVANI_EVENTSFOLDER>"},
    {22, "OvEvent", 0, "Conference Call",
     "TEMPLATE=YES;STARTTIME=8:30;ENDTIME=9:30;PLACE=Office;ICONRESOURCE=%u %s;", 16, "<OVANI_EVENTSFOLDER>"},
    {23, "OvEvent", 0, "Urgent!", "TEMPLATE=YES;STARTTIME=12:00;ENDTIME=12:00;PLACE=None;ALARM=ON;ICONRESOURCE=%u %s;",
     18, "<OVANI_EVENTSFOLDER>"},
    {24, "OvEvent", 0, "Reminder",
     "TEMPLATE=YES;STARTTIME=9:00;ENDTIME=9:00;PLACE=None;ALARM=ON;PERSONAL=YES;ICONRESOURCE=%u %s;", 23,
     "<OVANI_EVENTSFOLDER>"},
    {25, "OvEvent", 0, "Special", "TEMPLATE=YES;STARTTIME=12:00;ENDTIME=12:00;PLACE=None;ICONRESOURCE=%u %s;", 17,
     "<OVANI_EVENTSFOLDER>"},
    {26, "OvEvent", 0, "Medical\r\nAppointment",
     "TEMPLATE=YES;STARTTIME=10:00;ENDTIME=11:00;PLACE=Doctor's Office;", 0, "<OVANI_EVENTSFOLDER>"},
    {27, "OvEvent", 0, "To-do\r\n(High Priority)", "TEMPLATE=YES;PRIORITY=1;STARTTIME=9:00", 0, "<OVANI_EVENTSFOLDER>"},
    {28, "OvEvent", 0, "To-do\r\n(Medium-high Priority)", "TEMPLATE=YES;PRIORITY=2;STARTTIME=9:00", 0,
     "<OVANI_EVENTSFOLDER>"},
    {29, "OvEvent", 0, "To-do\r\n(Medium Priority)", "TEMPLATE=YES;PRIORITY=3;STARTTIME=9:00", 0,
     "<OVANI_EVENTSFOLDER>"},
    {30, "OvEvent", 0, "To-do\r\n(Low Priority)", "TEMPLATE=YES;PRIORITY=4;STARTTIME=9:00", 0, "<OVANI_EVENTSFOLDER>"},
    {31, "OvCalendar", 0, "Ovani", "OBJECTID=<OVANI_CALENDAR>", 0, "<OVANI_INSTALLFOLDER>"},
    {32, "OvCalendar", 0, "Ovani\r\nTo-Do List", "DEFAULTVIEW=TODO;OBJECTID=<OVANI_CALENDARTODO>", 0,
     "<OVANI_INSTALLFOLDER>"},
    {33, "OvAddressBook", 0, "Address Book", "ALWAYSSORT=YES;OBJECTID=<OVANI_ADDRESSBOOK>", 0,
     "<OVANI_INSTALLFOLDER>"},
};

// Every object of the catalogue, in creation order.
std::vector<CatalogueObject> AllObjects() {
  std::vector<CatalogueObject> objects;
  for (std::uint32_t number = 1; number <= kObjectCount; ++number) {
    CatalogueObject object{};
    EXPECT_TRUE(CatalogueObjectAt(number, &object)) << "object " << number;
    objects.push_back(object);
  }
  return objects;
}

// An object's setup expanded with a module name, parsed into pairs; fails the test when it
// does not expand or is not a well-formed setup string.
arvos::SetupPairs ExpandedPairs(const CatalogueObject& object, const char* moduleName) {
  char text[256];
  EXPECT_TRUE(ExpandObjectSetup(&object, moduleName, text, sizeof text));
  auto pairs = arvos::ParseSetup(text);
  EXPECT_TRUE(pairs.has_value()) << "not a setup string: " << text;
  return pairs.value_or(arvos::SetupPairs{});
}

TEST(CatalogueData, ProductClassListNamesTheEightClassesThenNull) {
  const char* const expected[] = {"OvCalendar", "OvTransient", "OvEvent", "OvPlace",
                                  "OvTime",     "OvAlarm",     "OvAddressBook", "OvPerson"};
  for (std::size_t i = 0; i < std::size(expected); ++i) EXPECT_EQ(Text(ProductClassList[i]), Text(expected[i])) << i;
  EXPECT_EQ(ProductClassList[std::size(expected)], nullptr);
}

TEST(CatalogueData, ObjectsComeInCreationOrderAsTabled) {
  ASSERT_EQ(kObjectCount, std::size(kExpectedObjects));
  for (const ExpectedObject& expected : kExpectedObjects) {
    SCOPED_TRACE("object " + std::to_string(expected.number));
    CatalogueObject object{};
    ASSERT_TRUE(CatalogueObjectAt(expected.number, &object));
    EXPECT_EQ(Text(object.className), Text(expected.className));
    EXPECT_EQ(object.titleMessage, expected.titleMessage);
    EXPECT_EQ(Text(object.title), Text(expected.title));
    EXPECT_EQ(Text(object.setup), Text(expected.setup));
    EXPECT_EQ(object.icon, expected.icon);
    EXPECT_EQ(Text(object.location), Text(expected.location));
  }
}

TEST(CatalogueData, NumbersOutsideTheCatalogueAreRefused) {
  for (std::uint32_t number : {0u, kObjectCount + 1, 100u, 0xFFFFFFFFu}) {
    CatalogueObject object{};
    EXPECT_FALSE(CatalogueObjectAt(number, &object)) << number;
  }
}

TEST(CatalogueData, TablesHaveTheirSizesAndTheirClosingRow) {
  EXPECT_EQ(kEventTemplateCount, 16u);
  EXPECT_EQ(PlaceTable[8].icon, 0u);
  EXPECT_EQ(PlaceTable[8].title, nullptr);
  for (std::size_t row = 0; row < 8; ++row) EXPECT_NE(PlaceTable[row].icon, 0u) << "row " << row << " closes early";
}

// The templates as a group: what the shell needs to treat them as templates, their icons,
// and places they name that the installer creates beside them.
TEST(CatalogueData, TemplatesAreTemplatesAndNamePlacesOfTheCatalogue) {
  std::set<std::string> places = {"None"};
  std::size_t withIcon = 0;
  for (const CatalogueObject& object : AllObjects())
    if (std::strcmp(object.className, "OvPlace") == 0) places.insert(object.title);
  for (std::uint32_t number = 15; number < 15 + kEventTemplateCount; ++number) {
    SCOPED_TRACE("object " + std::to_string(number));
    CatalogueObject object{};
    ASSERT_TRUE(CatalogueObjectAt(number, &object));
    EXPECT_EQ(std::string(object.setup).rfind("TEMPLATE=YES;", 0), 0u) << object.setup;
    if (object.icon != 0) ++withIcon;
    auto place = arvos::SetupValue(ExpandedPairs(object, "OVANI"), "PLACE");
    if (place) {
      EXPECT_TRUE(places.count(*place)) << "PLACE=" << *place << " is no place of the catalogue";
    }
  }
  EXPECT_EQ(withIcon, 5u);
}

// Each expanded setup is one the shell accepts, with no format directive left over, and its
// icon setting names the icon and the module.
TEST(CatalogueData, EveryExpandedSetupIsWellFormed) {
  std::uint32_t number = 0;
  for (const CatalogueObject& object : AllObjects()) {
    SCOPED_TRACE("object " + std::to_string(++number));
    char text[256];
    ASSERT_TRUE(ExpandObjectSetup(&object, "OVANI", text, sizeof text));
    EXPECT_EQ(std::strchr(text, '%'), nullptr) << text;
    auto icon = arvos::SetupValue(ExpandedPairs(object, "OVANI"), "ICONRESOURCE");
    if (object.icon != 0) {
      EXPECT_EQ(icon.value_or("(none)"), std::to_string(object.icon) + " OVANI");
    } else {
      EXPECT_FALSE(icon.has_value()) << "icon setting without an icon number";
    }
  }
}

// A location must be the desktop or an object created earlier, the ids in the setup strings
// must be the ids the installer and the detection look up, and no two objects without an id
// may share class, title and folder: the shell would take the second for the first.
TEST(CatalogueData, LocationsIdsAndIdentitiesHoldTogether) {
  std::set<std::string> created = {"<DS_DESKTOP>"};
  std::set<std::tuple<std::string, std::string, std::string>> identities;
  std::uint32_t number = 0;
  for (const CatalogueObject& object : AllObjects()) {
    SCOPED_TRACE("object " + std::to_string(++number));
    EXPECT_TRUE(created.count(object.location)) << object.location << " is not created before object " << number;
    auto id = arvos::SetupValue(ExpandedPairs(object, "OVANI"), "OBJECTID");
    if (id) {
      EXPECT_TRUE(created.insert(*id).second) << "object id used twice: " << *id;
    } else {
      std::string title = object.title ? object.title : "message " + std::to_string(object.titleMessage);
      EXPECT_TRUE(identities.insert({object.className, title, object.location}).second)
          << "another " << object.className << " is called " << title << " in " << object.location;
    }
  }
  std::set<std::string> expectedIds = {kDesktopId,  kInstallFolderId, kPlacesFolderId, kEventsFolderId,
                                       kCalendarId, kCalendarTodoId,  kAddressBookId,  kAlarmId};
  EXPECT_EQ(created, expectedIds);
}

// The classes and icons the catalogue names are the ones the product module holds.
TEST(CatalogueData, ProductModuleHoldsEveryClassAndIconNamed) {
  void* module = ::dlopen(OVANI_MODULE, RTLD_NOW | RTLD_LOCAL);
  ASSERT_NE(module, nullptr) << ::dlerror();
  auto queryClass = reinterpret_cast<ArvosQueryClassFunction>(::dlsym(module, ARVOS_QUERY_CLASS_SYMBOL));
  auto queryIcon = reinterpret_cast<ArvosQueryIconFunction>(::dlsym(module, ARVOS_QUERY_ICON_SYMBOL));
  ASSERT_NE(queryClass, nullptr);
  ASSERT_NE(queryIcon, nullptr);

  std::set<std::string> productClasses;
  for (const char* const* name = ProductClassList; *name; ++name) {
    EXPECT_TRUE(productClasses.insert(*name).second) << "listed twice: " << *name;
    EXPECT_NE(queryClass(*name), nullptr) << "the module has no class " << *name;
  }
  std::set<std::uint32_t> icons = {kFolderIcon};
  for (const CatalogueObject& object : AllObjects()) {
    EXPECT_TRUE(std::strcmp(object.className, "DSFolder") == 0 || productClasses.count(object.className))
        << object.className << " is neither a folder nor a product class";
    if (object.icon != 0) icons.insert(object.icon);
  }
  for (std::uint32_t icon : icons) EXPECT_NE(queryIcon(icon), nullptr) << "the module has no icon " << icon;
  ::dlclose(module);
}

TEST(CatalogueExpansion, IconSetupNamesTheModuleInEffect) {
  struct Case {
    const char* name;
    std::uint32_t number;
    const char* moduleName;
    const char* expected;
  };
  const Case cases[] = {
      {"bare module name", 5, "OVANI", "ICONRESOURCE=4 OVANI;MAKEDEFAULT=YES"},
      {"full module path", 5, "C:\\ARVOS\\DLL\\OVANI.DLL", "ICONRESOURCE=4 C:\\ARVOS\\DLL\\OVANI.DLL;MAKEDEFAULT=YES"},
      {"place with the second icon", 6, "OVANI", "ICONRESOURCE=20 OVANI;"},
      {"template with an icon", 21, "OVANI", "TEMPLATE=YES;STARTTIME=12:00;ENDTIME=15:00;PLACE=None;ICONRESOURCE=15 OVANI;"},
      {"object without an icon ignores the module", 31, "C:\\OTHER.DLL", "OBJECTID=<OVANI_CALENDAR>"},
      {"percent signs in the module name stay as they are", 5, "C:\\100%\\%s%n%u.DLL",
       "ICONRESOURCE=4 C:\\100%\\%s%n%u.DLL;MAKEDEFAULT=YES"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CatalogueObject object{};
    ASSERT_TRUE(CatalogueObjectAt(c.number, &object));
    char text[256];
    ASSERT_TRUE(ExpandObjectSetup(&object, c.moduleName, text, sizeof text));
    EXPECT_STREQ(text, c.expected);
  }
}

// Both expansions write within `size` bytes, whatever the size; a text that does not fit
// leaves an empty text, never a cut one.
TEST(CatalogueExpansion, DestinationIsBoundedBySize) {
  constexpr unsigned char kGuard = 0x5A;
  const char* const iconText = "ICONRESOURCE=4 OVANI;MAKEDEFAULT=YES";  // object 5, 36 characters
  const char* const plainText = "OBJECTID=<OVANI_CALENDAR>";             // object 31, 25 characters
  struct Case {
    const char* name;
    bool direct;  // ExpandIconSetup on object 5's format, else ExpandObjectSetup
    std::uint32_t number;
    std::size_t size;
    bool fits;
  };
  const Case cases[] = {
      {"icon format, exact size", true, 5, 37, true},
      {"icon format, one byte short", true, 5, 36, false},
      {"icon format, one byte", true, 5, 1, false},
      {"icon format, no bytes", true, 5, 0, false},
      {"icon object, exact size", false, 5, 37, true},
      {"icon object, one byte short", false, 5, 36, false},
      {"icon object, no bytes", false, 5, 0, false},
      {"plain object, exact size", false, 31, 26, true},
      {"plain object, one byte short", false, 31, 25, false},
      {"plain object, one byte", false, 31, 1, false},
      {"plain object, no bytes", false, 31, 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CatalogueObject object{};
    ASSERT_TRUE(CatalogueObjectAt(c.number, &object));
    char buffer[64];
    std::memset(buffer, kGuard, sizeof buffer);
    bool fits = c.direct ? ExpandIconSetup(object.setup, object.icon, "OVANI", buffer, c.size)
                         : ExpandObjectSetup(&object, "OVANI", buffer, c.size);
    EXPECT_EQ(fits, c.fits);
    if (c.fits) {
      EXPECT_STREQ(buffer, c.number == 5 ? iconText : plainText);
    } else if (c.size > 0) {
      EXPECT_EQ(buffer[0], '\0') << "a text that does not fit must leave an empty text";
    }
    for (std::size_t i = c.size; i < sizeof buffer; ++i)
      ASSERT_EQ(static_cast<unsigned char>(buffer[i]), kGuard) << "written past the size at byte " << i;
  }
}

}  // namespace
