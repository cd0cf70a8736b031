// The host's types as the installer sees them.
#pragma once

#include <cstdint>

using ReturnCode = std::uint32_t;   // 0 success, else the system's error number
using ModuleHandle = std::uint32_t;  // 0: no module
using ProfileHandle = std::uint32_t;
using EventHandle = std::uint32_t;
using ThreadId = std::uint32_t;      // 0: no thread

// The per-user settings store.
inline constexpr ProfileHandle UserProfile = 1;

// Return codes the installer tells apart.
inline constexpr ReturnCode kNoError = 0;
inline constexpr ReturnCode kErrorFileNotFound = 2;
inline constexpr ReturnCode kErrorPathNotFound = 3;
inline constexpr ReturnCode kErrorAccessDenied = 5;
inline constexpr ReturnCode kErrorSharingViolation = 32;
inline constexpr ReturnCode kErrorBadModule = 193;
inline constexpr ReturnCode kErrorModuleInUse = 296;
