// Checks of the rules a structure keeps, on in debug and sanitizer builds and compiled out of
// the others: ARVOS_CHECK_MODEL stops the process with the broken rule and the place.
#pragma once

#include <string>

#if !defined(NDEBUG) || defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define ARVOS_CHECKS 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
#define ARVOS_CHECKS 1
#endif
#endif
#ifndef ARVOS_CHECKS
#define ARVOS_CHECKS 0
#endif

namespace arvos {

// Writes the broken rule and where it was found to stderr and aborts.
[[noreturn]] void CheckFailed(const char* file, int line, const std::string& words);

}  // namespace arvos

// The window model's rules, after every change.
#define ARVOS_CHECK_MODEL(windows)                                                   \
  do {                                                                               \
    if (ARVOS_CHECKS) {                                                              \
      std::string broken = (windows).Broken();                                       \
      if (!broken.empty()) ::arvos::CheckFailed(__FILE__, __LINE__, broken);         \
    }                                                                                \
  } while (0)
