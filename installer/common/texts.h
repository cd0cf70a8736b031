// The installer's texts by message id, loaded once at start-up from the program's string
// resources, and the positional placeholders ("%0" to "%9") filled into callers' buffers.
#pragma once

#include <cstddef>
#include <cstdint>

#include "installer/common/ids.h"

inline constexpr std::size_t kLoadBufferSize = 1024;

struct CatalogueEntry {
  std::uint32_t messageId;  // 0 ends a load table
  const char** slot;
};

// One slot per message id; empty until its table is loaded.
struct MessageCatalogueRecord {
  const char* progress[kProgressTextCount];
  const char* general[kGeneralTextCount];
  const char* safeguard[kSafeguardTextCount];
  const char* fixed[kFixedTextCount];
};
extern MessageCatalogueRecord MessageCatalogue;

extern const CatalogueEntry ProgressTable[];
extern const CatalogueEntry GeneralTable[];
extern const CatalogueEntry SafeguardTable[];  // loaded after the general table
extern const CatalogueEntry FixedTextTable[];  // the steps' own texts, loaded last

// Fills the slot of every entry of a table, in table order; a missing or empty text becomes
// "MRI <id> missing".
void LoadCatalogue(const CatalogueEntry* table);

// The text of a message id; "" for an id the catalogue does not hold or has not loaded.
const char* CatalogueText(std::uint32_t messageId);

// Replaces the caption's slot with its expansion by the build date (done once, at start).
void FormatInstallerCaption();

// Writes `pattern` into `destination` (`size` bytes) with "%d" replaced by argument d and
// "%%" by "%"; a "%" before anything else, or at the end, stays as it is; a placeholder
// without an argument gives nothing. The text is cut only at its end, to fit. Returns the
// position of the terminating zero. `cut`, when given, tells whether the text was cut.
char* ExpandPlaceholderArray(char* destination, std::size_t size, const char* pattern, const char* const* arguments,
                             std::size_t argumentCount, bool* cut = nullptr);

// The same with the arguments listed: ExpandPlaceholders(buffer, sizeof buffer, pattern, a0, a1).
template <typename... Arguments>
char* ExpandPlaceholders(char* destination, std::size_t size, const char* pattern, Arguments... arguments) {
  const char* list[] = {static_cast<const char*>(arguments)..., nullptr};
  return ExpandPlaceholderArray(destination, size, pattern, list, sizeof...(arguments));
}
