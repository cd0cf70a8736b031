#include "installer/common/texts.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "installer/common/state.h"

MessageCatalogueRecord MessageCatalogue;

#define PROGRESS(id) {id, &MessageCatalogue.progress[(id) - kFirstProgressText]}
#define GENERAL(id) {id, &MessageCatalogue.general[(id) - kFirstGeneralText]}
#define SAFEGUARD(id) {id, &MessageCatalogue.safeguard[(id) - kFirstSafeguardText]}
#define FIXED(id) {id, &MessageCatalogue.fixed[(id) - kFirstFixedText]}

const CatalogueEntry ProgressTable[] = {
    PROGRESS(kTextRegisteringCalendar),
    PROGRESS(kTextAskCalendarClass),
    PROGRESS(kTextPreparingClasses),
    PROGRESS(kTextCreatingFolders),
    PROGRESS(kTextInstallFolderTitle),
    PROGRESS(kTextPlacesFolderTitle),
    PROGRESS(kTextEventsFolderTitle),
    PROGRESS(kTextRegisteringAlarmAndTime),
    PROGRESS(kTextAskTimeClass),
    PROGRESS(kTextAskAlarmClass),
    PROGRESS(kTextRegisteringPlace),
    PROGRESS(kTextAskPlaceClass),
    PROGRESS(kTextCreatingPlaces),
    {0, nullptr},
};

// In the order the general texts are loaded.
const CatalogueEntry GeneralTable[] = {
    GENERAL(kTextProgramException),
    GENERAL(kTextCopyFailed),
    GENERAL(kTextConfirmReinstall),
    GENERAL(kTextConfirmInstall),
    GENERAL(kTextAskDeleteFiles),
    GENERAL(kTextSourcesUnreadable),
    GENERAL(kTextUnsupportedVersion),
    GENERAL(kTextInstallerCaption),
    GENERAL(kTextProductName),
    GENERAL(kTextInvalidPath),
    GENERAL(kTextVersionLine),
    GENERAL(kTextCopyright),
    GENERAL(kTextCopying),
    GENERAL(kTextLoading),
    GENERAL(kTextModuleNotFound),
    GENERAL(kTextModuleCorrupted),
    GENERAL(kTextModuleLoadFailed),
    GENERAL(kTextInstalled),
    GENERAL(kTextInstalledWithErrors),
    GENERAL(kTextInstalledWithErrorCount),
    GENERAL(kTextInstallFailed),
    GENERAL(kTextLeftEmpty),
    GENERAL(kTextUninstalled),
    {0, nullptr},
};

const CatalogueEntry SafeguardTable[] = {
    SAFEGUARD(kTextAnotherInstallation),
    SAFEGUARD(kTextUninstallIncomplete),
    SAFEGUARD(kTextAskUninstallAgain),
    SAFEGUARD(kTextFilesLeft),
    SAFEGUARD(kTextFilesNotDeleted),
    SAFEGUARD(kTextFileInUse),
    SAFEGUARD(kTextFileNotDeleted),
    SAFEGUARD(kTextDirectoryEmpty),
    SAFEGUARD(kTextDirectoryNotFull),
    {0, nullptr},
};

const CatalogueEntry FixedTextTable[] = {
    FIXED(kTextStatusEvents),       FIXED(kTextAskEventClass),      FIXED(kTextStatusCalendar),
    FIXED(kTextAskCalendarClassAgain), FIXED(kTextAskCalendar),     FIXED(kTextStatusPerson),
    FIXED(kTextAskPerson),          FIXED(kTextStatusAddressBook),  FIXED(kTextStatusSucceeded),
    FIXED(kTextStatusWithErrors),   FIXED(kTextStatusFailed),       FIXED(kTextBoxSucceeded),
    FIXED(kTextBoxWithErrorCount),  FIXED(kTextConfirmUninstall),   FIXED(kTextDeletingAlarm),
    FIXED(kTextDeletingTemplates),  FIXED(kTextDeletingFolders),    FIXED(kTextDeletingPlaces),
    FIXED(kTextDeletingInstallFolder), FIXED(kTextDeregistering),   FIXED(kTextButtonInstall),
    FIXED(kTextButtonReinstall),    FIXED(kTextLicenceCaption),     FIXED(kTextLicenceNotice),
    {0, nullptr},
};

#undef PROGRESS
#undef GENERAL
#undef SAFEGUARD
#undef FIXED

namespace {

// What a slot holds when not even its own copy can be allocated: never an empty text.
constexpr const char* kNoMemoryText = "MRI missing";

const char** SlotOf(std::uint32_t id) {
  if (id >= kFirstProgressText && id < kFirstProgressText + kProgressTextCount)
    return &MessageCatalogue.progress[id - kFirstProgressText];
  if (id >= kFirstGeneralText && id < kFirstGeneralText + kGeneralTextCount)
    return &MessageCatalogue.general[id - kFirstGeneralText];
  if (id >= kFirstSafeguardText && id < kFirstSafeguardText + kSafeguardTextCount)
    return &MessageCatalogue.safeguard[id - kFirstSafeguardText];
  if (id >= kFirstFixedText && id < kFirstFixedText + kFixedTextCount)
    return &MessageCatalogue.fixed[id - kFirstFixedText];
  return nullptr;
}

// LoadCatalogue reuses one local buffer for all entries, so each slot needs a copy that outlives
// it.
const char* Copy(const char* text) {
  char* copy = strdup(text);
  return copy ? copy : kNoMemoryText;
}

}  // namespace

void LoadCatalogue(const CatalogueEntry* table) {
  char buffer[kLoadBufferSize];
  for (const CatalogueEntry* entry = table; entry->messageId != 0; ++entry) {
    if (StringLoad(0, entry->messageId, sizeof buffer, buffer) == 0)
      std::snprintf(buffer, sizeof buffer, "MRI %u missing", static_cast<unsigned>(entry->messageId));
    *entry->slot = Copy(buffer);
  }
}

const char* CatalogueText(std::uint32_t messageId) {
  const char** slot = SlotOf(messageId);
  return slot && *slot ? *slot : "";
}

void FormatInstallerCaption() {
  char buffer[kLoadBufferSize];
  // Expanded into a separate buffer because the pattern is the slot's present text. A second run
  // would take the expanded caption as its pattern, where a "%" left from "%%" could start a
  // placeholder.
  ExpandPlaceholders(buffer, sizeof buffer, CatalogueText(kTextInstallerCaption), kBuildDate);
  *SlotOf(kTextInstallerCaption) = Copy(buffer);
}

char* ExpandPlaceholderArray(char* destination, std::size_t size, const char* pattern, const char* const* arguments,
                             std::size_t argumentCount, bool* cut) {
  if (cut) *cut = false;
  if (!destination || size == 0) return destination;
  std::size_t used = 0;
  auto put = [&](const char* text, std::size_t length) {
    // used never passes size - 1, so room cannot wrap and the terminator fits. With size 4,
    // pattern "ab%0" and argument "xyz", used is 2 and room is 1: the result is "abx", cut is set,
    // and later pieces find no room.
    std::size_t room = size - 1 - used;
    if (length > room) {
      length = room;
      if (cut) *cut = true;
    }
    std::memcpy(destination + used, text, length);
    used += length;
  };
  for (const char* p = pattern ? pattern : ""; *p; ++p) {
    // At the pattern's last character p[1] is the terminator, so a final "%" is copied as it is.
    // Arguments are not scanned themselves: a "%1" inside a path stays.
    if (p[0] == '%' && p[1] >= '0' && p[1] <= '9') {
      auto index = static_cast<std::size_t>(p[1] - '0');
      const char* argument = index < argumentCount && arguments[index] ? arguments[index] : "";
      put(argument, std::strlen(argument));
      ++p;
    } else if (p[0] == '%' && p[1] == '%') {
      put("%", 1);
      ++p;
    } else {
      put(p, 1);
    }
  }
  destination[used] = '\0';
  return destination + used;
}
