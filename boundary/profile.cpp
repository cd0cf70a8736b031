#include "boundary/profile.h"

#include <charconv>
#include <climits>
#include <cstring>
#include <string>

#include "arvos/host.h"
#include "boundary/boundary.h"
#include "boundary/bounded.h"

namespace {

arvos::Profile* Store(ProfileHandle profile) {
  return profile == UserProfile ? &arvos::TheHost().UserProfile() : nullptr;
}

// The application's key names, as many whole ones as fit, then the closing NUL, so the list a
// caller walks is always closed; 0 when the application has no keys. The names go straight
// from the database into the buffer: a long list is never held twice. An empty name would
// read as the closing NUL and hide every name after it: it is left out.
std::uint32_t WriteNameList(arvos::Profile& store, std::string_view app, char* buffer, std::uint32_t size) {
  std::uint32_t used = 0;
  std::size_t names = store.VisitKeyNames(app, [&](std::string_view name) {
    if (name.empty()) return true;
    if (used + name.size() + 2 > size) return false;
    std::memcpy(buffer + used, name.data(), name.size());
    used += static_cast<std::uint32_t>(name.size());
    buffer[used++] = '\0';
    return true;
  });
  if (names == 0) return 0;
  buffer[used++] = '\0';
  return used;
}

// A stored text without the terminating zero it was written with.
std::string_view AsText(const std::string& value) {
  std::string_view text(value);
  if (!text.empty() && text.back() == '\0') text.remove_suffix(1);
  return text;
}

// The decimal integer at the start of a value (blanks, an optional sign, digits), clamped.
std::optional<std::int32_t> ReadDecimal(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  bool negative = !text.empty() && text.front() == '-';
  if (!text.empty() && (text.front() == '-' || text.front() == '+')) text.remove_prefix(1);
  std::int64_t value = 0;
  std::size_t digits = 0;
  while (digits < text.size() && text[digits] >= '0' && text[digits] <= '9') {
    value = std::min<std::int64_t>(value * 10 + (text[digits] - '0'), std::int64_t{INT32_MAX} + 1);
    ++digits;
  }
  if (digits == 0) return std::nullopt;
  value = negative ? -value : std::min<std::int64_t>(value, INT32_MAX);
  return static_cast<std::int32_t>(value);
}

}  // namespace

bool ProfileQuerySize(ProfileHandle profile, const char* app, const char* key, std::uint32_t* size) {
  if (size) *size = 0;
  return boundary::Perform<bool>("ProfileQuerySize", {app, key}, [&] {
    arvos::Profile* store = Store(profile);
    if (!store || !app || !size) return false;
    std::string keyText = key ? key : "";
    auto found = store->QuerySize(app, key ? &keyText : nullptr);
    if (found) *size = *found;
    return found.has_value();
  });
}

std::uint32_t ProfileQueryString(ProfileHandle profile, const char* app, const char* key,
                                 const char* defaultText, char* buffer, std::uint32_t size) {
  return boundary::Perform<std::uint32_t>("ProfileQueryString", {app, key, defaultText, size}, [&]() -> std::uint32_t {
    arvos::Profile* store = Store(profile);
    if (!store || !app || !buffer || size == 0) return 0;
    if (!key) return WriteNameList(*store, app, buffer, size);
    if (auto value = store->ReadValue(app, key)) return boundary::CopyText(AsText(*value), buffer, size);
    return defaultText ? boundary::CopyText(defaultText, buffer, size) : 0;
  });
}

std::int32_t ProfileQueryInt(ProfileHandle profile, const char* app, const char* key, std::int32_t defaultValue) {
  return boundary::Perform<std::int32_t>("ProfileQueryInt", {app, key, defaultValue}, [&] {
    arvos::Profile* store = Store(profile);
    if (!store || !app || !key) return defaultValue;
    auto value = store->ReadValue(app, key);
    auto number = value ? ReadDecimal(AsText(*value)) : std::nullopt;
    return number.value_or(defaultValue);
  });
}

bool ProfileWriteData(ProfileHandle profile, const char* app, const char* key, const void* data,
                      std::uint32_t length) {
  boundary::TraceArg traced =
      data ? boundary::TraceArg(std::string_view(static_cast<const char*>(data), length)) : boundary::TraceArg::Absent();
  return boundary::Perform<bool>("ProfileWriteData", {app, key, traced, length}, [&] {
    arvos::Profile* store = Store(profile);
    if (!store || !app) return false;
    if (!key) return store->DeleteApplication(app);
    if (!data) return store->DeleteKey(app, key);
    return store->Write(app, key, std::string_view(static_cast<const char*>(data), length));
  });
}

bool ProfileWriteString(ProfileHandle profile, const char* app, const char* key, const char* text) {
  return boundary::Perform<bool>("ProfileWriteString", {app, key, text}, [&] {
    arvos::Profile* store = Store(profile);
    if (!store || !app) return false;
    if (!key) return store->DeleteApplication(app);
    if (!text) return store->DeleteKey(app, key);
    return store->Write(app, key, std::string_view(text, std::strlen(text) + 1));
  });
}
