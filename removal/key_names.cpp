// Reading the key names of the user profile's lists, and the template keys among them.
#include <cstring>

#include "removal/detection.h"

void WalkKeyNames(const char* list, std::uint32_t length, void (*visit)(const char* name, void* context),
                  void* context) {
  std::uint32_t position = 0;
  while (position < length && list[position] != '\0') {
    const void* end = std::memchr(list + position, '\0', length - position);
    if (!end) return;
    visit(list + position, context);
    position = static_cast<std::uint32_t>(static_cast<const char*>(end) - list) + 1;
  }
}

ObjectHandle ReadDecimalHandle(const char* text) {
  while (*text == ' ' || (*text >= '\t' && *text <= '\r')) ++text;
  bool negative = *text == '-';
  if (*text == '-' || *text == '+') ++text;
  std::uint64_t value = 0;
  bool digits = false;
  for (; *text >= '0' && *text <= '9'; ++text) {
    value = value * 10 + static_cast<std::uint64_t>(*text - '0');
    if (value > 0xFFFFFFFFu) return 0;
    digits = true;
  }
  if (!digits) return 0;
  return negative ? static_cast<ObjectHandle>(0u - static_cast<std::uint32_t>(value)) : static_cast<ObjectHandle>(value);
}

namespace {

// The next token (a run of characters other than ":") from *cursor, or null at the end.
char* NextToken(char** cursor) {
  char* start = *cursor;
  while (*start == ':') ++start;
  if (*start == '\0') return nullptr;
  char* end = start;
  while (*end != '\0' && *end != ':') ++end;
  *cursor = *end ? end + 1 : end;
  *end = '\0';
  return start;
}

// True when no character of a token of the work copy can have been cut off: the copy holds
// the whole name, or the token ends before the copy does.
bool WholeToken(const char* token, const char* workEnd, bool cut) {
  return !cut || token + std::strlen(token) < workEnd;
}

}  // namespace

bool ReadTemplateKey(const char* keyName, char* classToken, std::size_t classTokenSize, ObjectHandle* handle) {
  char work[kTemplateKeyWorkSize];
  std::size_t length = std::strlen(keyName);
  bool cut = length >= sizeof work;
  std::size_t kept = cut ? sizeof work - 1 : length;
  std::memcpy(work, keyName, kept);
  work[kept] = '\0';

  *handle = 0;
  char* cursor = work;
  char* first = NextToken(&cursor);
  // A cut class token might read as a class it is not ("OvEventX" cut to "OvEvent"): it
  // names no class, like one too long for the caller.
  if (!first || !WholeToken(first, work + kept, cut) || std::strlen(first) >= classTokenSize) {
    if (classTokenSize) classToken[0] = '\0';
    return first != nullptr;
  }
  std::memcpy(classToken, first, std::strlen(first) + 1);
  char* second = NextToken(&cursor);
  // A handle that runs into the end of the work copy may have lost digits: it names no object.
  if (second && WholeToken(second, work + kept, cut)) *handle = ReadDecimalHandle(second);
  return true;
}
