/*
 * Keeps the program's message texts in numbered slots and fills the placeholders in them. The
 * tables pair message ids with slots of the one shared record; LoadCatalogue walks a table and
 * stores a copy of each text, and CatalogueText reads a slot back by id. FormatInstallerCaption
 * replaces one slot with its expanded form, so the table holding the caption must be loaded first.
 */
#include "startup/catalogue.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "startup/state.h"

MessageCatalogueRecord MessageCatalogue;

// The slot index is the id less the first id of its group: 1036 is progress[12], 278 is
// general[22].
#define PROGRESS(id) {id, &MessageCatalogue.progress[(id) - 1024]}
#define GENERAL(id) {id, &MessageCatalogue.general[(id) - 256]}

const CatalogueEntry ProgressTable[] = {
    PROGRESS(1024), PROGRESS(1025), PROGRESS(1026), PROGRESS(1027), PROGRESS(1028), PROGRESS(1029), PROGRESS(1030),
    PROGRESS(1031), PROGRESS(1032), PROGRESS(1033), PROGRESS(1034), PROGRESS(1035), PROGRESS(1036), {0, nullptr},
};

// The order need not follow the ids, since each entry carries its own slot address; the entry with
// id 0 ends the walk.
const CatalogueEntry GeneralTable[] = {
    GENERAL(256), GENERAL(257), GENERAL(258), GENERAL(259), GENERAL(260), GENERAL(261), GENERAL(262), GENERAL(266),
    GENERAL(263), GENERAL(265), GENERAL(264), GENERAL(268), GENERAL(272), GENERAL(273), GENERAL(274), GENERAL(275),
    GENERAL(276), GENERAL(271), GENERAL(277), GENERAL(278), GENERAL(270), GENERAL(269), GENERAL(267), {0, nullptr},
};

#undef PROGRESS
#undef GENERAL

namespace {

// What a slot holds when not even its own copy can be allocated: never an empty text.
constexpr const char* kNoMemoryText = "MRI missing";

// The counts 13 and 23 must grow with the tables: an id past them gives null, even if a table
// lists it.
const char** SlotOf(std::uint32_t id) {
  if (id >= 1024 && id < 1024 + 13) return &MessageCatalogue.progress[id - 1024];
  if (id >= 256 && id < 256 + 23) return &MessageCatalogue.general[id - 256];
  return nullptr;
}

// The fallback is a literal, so a slot's text must not be freed or written to without telling the
// two apart.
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

// An unknown id or a slot not yet loaded gives an empty text, so the result is never null.
const char* CatalogueText(std::uint32_t messageId) {
  const char** slot = SlotOf(messageId);
  return slot && *slot ? *slot : "";
}

void FormatInstallerCaption() {
  char buffer[kLoadBufferSize];
  ExpandPlaceholders(buffer, sizeof buffer, CatalogueText(kMsgInstallerCaption), kBuildDate);
  *SlotOf(kMsgInstallerCaption) = Copy(buffer);
}

char* ExpandPlaceholderArray(char* destination, std::size_t size, const char* pattern, const char* const* arguments,
                             std::size_t argumentCount, bool* cut) {
  if (cut) *cut = false;
  if (!destination || size == 0) return destination;
  std::size_t used = 0;
  auto put = [&](const char* text, std::size_t length) {
    // One byte stays reserved for the terminator: size 8 with 5 used leaves room for 2.
    std::size_t room = size - 1 - used;
    if (length > room) {
      length = room;
      if (cut) *cut = true;
    }
    std::memcpy(destination + used, text, length);
    used += length;
  };
  for (const char* p = pattern ? pattern : ""; *p; ++p) {
    // One digit makes an index, so "%12" is argument 1 followed by "2"; a null argument or an
    // index past the count expands to nothing.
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
  // The result points at the terminator, so a caller can append there or subtract to get the
  // length.
  return destination + used;
}
