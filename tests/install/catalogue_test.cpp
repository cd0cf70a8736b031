// The catalogue's own consistency (locations created before use, object ids the detection
// relies on, no two objects the shell would take for one, templates naming places it creates)
// and its agreement with the product module; then the bounded expansion of setup texts. What
// each object is, and in which order, the installation's trace pins end to end.
#include "installer/common/catalogue.h"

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

TEST(CatalogueData, NumbersOutsideTheCatalogueAreRefused) {
  for (std::uint32_t number : {0u, kObjectCount + 1, 100u, 0xFFFFFFFFu}) {
    CatalogueObject object{};
    EXPECT_FALSE(CatalogueObjectAt(number, &object)) << number;
  }
}

// The templates as a group: what the shell needs to treat them as templates, their icons,
// and places they name that the installer creates beside them.
TEST(CatalogueData, TemplatesAreTemplatesAndNamePlacesOfTheCatalogue) {
  std::set<std::string> places = {"None"};
  std::size_t withIcon = 0;
  for (const CatalogueObject& object : AllObjects())
    if (std::strcmp(object.className, kPlaceClass) == 0) places.insert(object.title);
  for (std::uint32_t number = kFirstTemplateObject; number < kCalendarObject; ++number) {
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
  std::set<std::string> created = {kShellDesktopId};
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
  std::set<std::string> expectedIds = {kShellDesktopId,  kInstallFolderId, kPlacesFolderId, kEventsFolderId,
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
    EXPECT_TRUE(std::strcmp(object.className, kShellFolderClass) == 0 || productClasses.count(object.className))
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
