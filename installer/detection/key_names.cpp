// Reading the key names of the user profile's lists, and the template keys among them.
#include <cstdlib>
#include <cstring>

#include "boundary/profile.h"
#include "installer/detection/detection.h"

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

bool VisitKeyNames(const char* app, void (*visit)(const char* name, void* context), void* context) {
  std::uint32_t size = 0;
  if (!ProfileQuerySize(UserProfile, app, nullptr, &size)) return false;
  if (char* list = static_cast<char*>(std::malloc(size ? size : 1))) {
    std::uint32_t length = ProfileQueryString(UserProfile, app, nullptr, nullptr, list, size);
    if (length > 0) WalkKeyNames(list, length, visit, context);
    std::free(list);
  }
  return true;
}

namespace {

int DigitValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return 99;
}

// Reads a number of base 10 or 16 as handles are written in key names: blanks skipped, an
// optional sign, in base 16 an optional "0x" before a digit, then digits up to the first other
// character. False, and *handle unchanged, for no digits or a number beyond 32 bits; a negative
// number wraps as the system's handles do.
bool ReadKeyNumber(const char* text, int base, ObjectHandle* handle) {
  while (*text == ' ' || (*text >= '\t' && *text <= '\r')) ++text;
  bool negative = *text == '-';
  if (*text == '-' || *text == '+') ++text;
  if (base == 16 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X') && DigitValue(text[2]) < 16) text += 2;
  std::uint64_t value = 0;
  const char* digits = text;
  for (; DigitValue(*text) < base; ++text) {
    value = value * static_cast<std::uint64_t>(base) + static_cast<std::uint64_t>(DigitValue(*text));
    if (value > 0xFFFFFFFFu) return false;
  }
  if (text == digits) return false;
  *handle = negative ? 0u - static_cast<std::uint32_t>(value) : static_cast<std::uint32_t>(value);
  return true;
}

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

ObjectHandle ReadDecimalHandle(const char* text) {
  ObjectHandle handle = 0;
  ReadKeyNumber(text, 10, &handle);
  return handle;
}

bool ReadHexHandle(const char* keyName, ObjectHandle* handle) { return ReadKeyNumber(keyName, 16, handle); }
