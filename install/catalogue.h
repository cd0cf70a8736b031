// The product as the desktop shell sees it: its class names, the ids of the objects the
// installer creates, and every object's class, title, setup string and location, in the order
// of creation. Read-only data shared by all threads.
#pragma once

#include <cstddef>
#include <cstdint>

// The product's classes in deregistration order, closed by a null.
extern const char* const ProductClassList[];

inline constexpr const char* kDesktopId = "<DS_DESKTOP>";
inline constexpr const char* kInstallFolderId = "<OVANI_INSTALLFOLDER>";
inline constexpr const char* kPlacesFolderId = "<OVANI_PLACESFOLDER>";
inline constexpr const char* kEventsFolderId = "<OVANI_EVENTSFOLDER>";
inline constexpr const char* kCalendarId = "<OVANI_CALENDAR>";
inline constexpr const char* kCalendarTodoId = "<OVANI_CALENDARTODO>";
inline constexpr const char* kAddressBookId = "<OVANI_ADDRESSBOOK>";
inline constexpr const char* kAlarmId = "<OVANI_ALARM>";

inline constexpr std::uint32_t kObjectCount = 33;
inline constexpr std::uint32_t kFolderIcon = 19;       // given to the product folder at the end
inline constexpr const char* kIconSetupFormat = "ICONRESOURCE=%u %s;";
inline constexpr const char* kOpenSetup = "OPEN=DEFAULT";

struct CatalogueObject {
  const char* className;
  std::uint32_t titleMessage;  // message id of the title; 0 when `title` is the title
  const char* title;
  const char* setup;           // the setup string, or a "%u %s" format when `icon` is set
  std::uint32_t icon;          // icon resource number for the format; 0: `setup` is used as it is
  const char* location;
};

struct PlaceRow {
  std::uint32_t icon;  // 0 closes the table
  const char* title;
};

struct EventTemplateRow {
  const char* title;
  const char* setup;
  std::uint32_t icon;  // 0: no icon setting
};

extern const PlaceRow PlaceTable[];                  // eight rows and the closing row
extern const EventTemplateRow EventTemplateTable[];  // sixteen rows
inline constexpr std::size_t kEventTemplateCount = 16;

// Object `number` (1 to kObjectCount) of the catalogue, in creation order; the places 7 to 14
// come from PlaceTable and the templates 15 to 30 from EventTemplateTable. False for any other
// number.
bool CatalogueObjectAt(std::uint32_t number, CatalogueObject* object);

// The setup text of an object: its format expanded with its icon and the module name in
// effect, or its setup string as it is. False when the text does not fit in `size` bytes;
// the destination then holds an empty text.
bool ExpandObjectSetup(const CatalogueObject* object, const char* moduleName, char* destination, std::size_t size);

// A "%u %s" icon setup format expanded with an icon number and a module name; false when
// the text does not fit (the destination then holds an empty text).
bool ExpandIconSetup(const char* format, std::uint32_t icon, const char* moduleName, char* destination, std::size_t size);
