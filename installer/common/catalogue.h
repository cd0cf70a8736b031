// The product as the desktop shell sees it: its classes, and every object the installer
// creates, by number in the order of creation, with its class, title, setup string and
// location. Read-only data shared by all threads.
#pragma once

#include <cstddef>
#include <cstdint>

#include "installer/common/names.h"
#include "boundary/shell.h"

// The product's classes in deregistration order, closed by a null.
inline constexpr std::size_t kProductClassCount = 8;
extern const char* const ProductClassList[kProductClassCount + 1];

// The objects by number, in creation order: the three folders, the alarm, the places, the
// event templates, the calendars and the address book.
inline constexpr std::uint32_t kInstallFolderObject = 1;
inline constexpr std::uint32_t kPlacesFolderObject = 2;
inline constexpr std::uint32_t kEventsFolderObject = 3;
inline constexpr std::uint32_t kAlarmObject = 4;
inline constexpr std::uint32_t kFirstPlaceObject = 5;     // two places of their own, then the rows
inline constexpr std::uint32_t kFirstPlaceRowObject = 7;
inline constexpr std::uint32_t kFirstTemplateObject = 15;  // the event templates' rows
inline constexpr std::uint32_t kCalendarObject = 31;
inline constexpr std::uint32_t kTodoObject = 32;
inline constexpr std::uint32_t kAddressBookObject = 33;
inline constexpr std::uint32_t kObjectCount = kAddressBookObject;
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

inline constexpr std::uint32_t kPlaceRowCount = 8;
inline constexpr std::uint32_t kEventTemplateCount = 16;

// Object `number` (1 to kObjectCount) of the catalogue, in creation order; the places from
// kFirstPlaceRowObject on and the templates from kFirstTemplateObject on are rows of two tables.
// False for any other number.
bool CatalogueObjectAt(std::uint32_t number, CatalogueObject* object);

// The setup text of an object: its format expanded with its icon and the module name in
// effect, or its setup string as it is. False when the text does not fit in `size` bytes;
// the destination then holds an empty text.
bool ExpandObjectSetup(const CatalogueObject* object, const char* moduleName, char* destination, std::size_t size);

// A "%u %s" icon setup format expanded with an icon number and a module name; false when
// the text does not fit (the destination then holds an empty text).
bool ExpandIconSetup(const char* format, std::uint32_t icon, const char* moduleName, char* destination, std::size_t size);
