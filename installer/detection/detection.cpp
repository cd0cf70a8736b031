#include "installer/detection/detection.h"

#include <string.h>

#include <cstdlib>
#include <cstring>

#include "installer/common/catalogue.h"
#include "boundary/profile.h"

namespace {

// The object ids whose records tell that the product is installed, in the order they are probed.
const char* const kProbedIds[] = {kPlacesFolderId, kEventsFolderId, kCalendarId, kInstallFolderId, kAlarmId};

bool Present(const char* app, const char* key) {
  std::uint32_t size = 0;
  return ProfileQuerySize(UserProfile, app, key, &size) && size > 0;
}

// Whether the `length` bytes at `name` are an entry of `classList`, compared in line: on a
// crowded host this runs for every class and template key, where a library call for each entry
// cost more than the comparison. The first differing character, or the entry's end, ends each.
bool Listed(const char* name, std::size_t length, const char* const* classList) {
  for (const char* const* entry = classList; *entry; ++entry) {
    const char* listed = *entry;
    std::size_t same = 0;
    while (same < length && listed[same] == name[same]) ++same;
    if (same == length && listed[same] == '\0') return true;
  }
  return false;
}

bool InList(const char* name, const char* const* classList) { return Listed(name, std::strlen(name), classList); }

struct PurgeScan {
  bool deleteMode;
  const char* const* classList;
  std::uint32_t count;
};

void ScanTemplateKey(const char* keyName, void* context) {
  auto* scan = static_cast<PurgeScan*>(context);
  if (!TemplateKeyClassListed(keyName, scan->classList)) return;
  ++scan->count;
  if (!scan->deleteMode) return;
  char classToken[kTemplateKeyWorkSize];
  ObjectHandle handle = 0;
  ReadTemplateKey(keyName, classToken, sizeof classToken, &handle);
  ShellDestroyObject(handle);
  ProfileWriteData(UserProfile, kShellTemplatesApp, keyName, nullptr, 0);
}

}  // namespace

// Looked at in place, since on a crowded host nearly every name belongs to another class and
// copying each one into a work copy first was most of the scan. A token that reaches the end
// of the work copy of a longer name is cut, and names no class.
bool TemplateKeyClassListed(const char* keyName, const char* const* classList) {
  const char* start = keyName;
  while (*start == ':') ++start;
  const char* end = start;
  while (*end != '\0' && *end != ':') ++end;
  if (start == end) return false;
  const std::size_t workEnd = kTemplateKeyWorkSize - 1;
  if (static_cast<std::size_t>(end - keyName) >= workEnd && ::strnlen(keyName, kTemplateKeyWorkSize) > workEnd)
    return false;
  return Listed(start, static_cast<std::size_t>(end - start), classList);
}

bool IsInstalled() {
  if (Present(kPlaceHandlesApp, nullptr) || Present(kDefaultsApp, nullptr)) return true;
  for (const char* id : kProbedIds)
    if (Present(kShellLocationApp, id)) return true;
  if (AnyClassRegistered(ProductClassList)) return true;
  return PurgeTemplates(false, ProductClassList) > 0;
}

bool AnyClassRegistered(const char* const* classList) {
  std::uint32_t size = 0;
  if (!ShellEnumClasses(nullptr, &size)) return false;
  void* buffer = std::malloc(size ? size : 1);
  if (!buffer) return false;
  bool found = false;
  if (ShellEnumClasses(buffer, &size)) {
    for (auto* record = size ? static_cast<ShellClassRecord*>(buffer) : nullptr; record && !found; record = record->next)
      found = InList(record->className, classList);
  }
  std::free(buffer);
  return found;
}

std::uint32_t PurgeTemplates(bool deleteMode, const char* const* classList) {
  PurgeScan scan{deleteMode, classList, 0};
  VisitKeyNames(kShellTemplatesApp, ScanTemplateKey, &scan);
  return scan.count;
}
