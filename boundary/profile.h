// The user profile: applications holding keys with values.
#pragma once

#include "boundary/types.h"

// True and the byte size of the key's value; with no key, the size of the application's
// key-name list (every name with its NUL, and one more NUL). False when absent.
bool ProfileQuerySize(ProfileHandle profile, const char* app, const char* key, std::uint32_t* size);
// With a key: its value as a zero-terminated text (the default when absent). With no key:
// the key-name list. Returns the number of bytes written, 0 on failure. A list that does not
// fit gets as many whole names as fit, then the closing NUL.
std::uint32_t ProfileQueryString(ProfileHandle profile, const char* app, const char* key,
                                 const char* defaultText, char* buffer, std::uint32_t size);
// The key's value read as a decimal integer; the default when the key is absent or not a number.
std::int32_t ProfileQueryInt(ProfileHandle profile, const char* app, const char* key, std::int32_t defaultValue);
// Writes `length` bytes of `data`; data none deletes the key, key none the whole application.
bool ProfileWriteData(ProfileHandle profile, const char* app, const char* key, const void* data,
                      std::uint32_t length);
// Writes a text with its terminating zero; text none deletes the key, key none the application.
bool ProfileWriteString(ProfileHandle profile, const char* app, const char* key, const char* text);
