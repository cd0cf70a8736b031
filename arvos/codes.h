// Return codes of the host's services: unsigned numbers, 0 meaning success.
#pragma once

#include <cstdint>

namespace arvos {

using ReturnCode = std::uint32_t;

namespace code {
inline constexpr ReturnCode kOk = 0;
inline constexpr ReturnCode kFileNotFound = 2;
inline constexpr ReturnCode kPathNotFound = 3;
inline constexpr ReturnCode kAccessDenied = 5;
inline constexpr ReturnCode kInvalidHandle = 6;
inline constexpr ReturnCode kSharingViolation = 32;
inline constexpr ReturnCode kLockViolation = 33;
inline constexpr ReturnCode kInvalidParameter = 87;
inline constexpr ReturnCode kBufferOverflow = 111;
inline constexpr ReturnCode kDiskFull = 112;
inline constexpr ReturnCode kBadModule = 193;
inline constexpr ReturnCode kModuleInUse = 296;
inline constexpr ReturnCode kTimeout = 640;
}  // namespace code

// The host code for a failed Linux call on a path that did resolve; `err` is an errno value.
ReturnCode CodeFromErrno(int err);

}  // namespace arvos
