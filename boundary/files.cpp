/*
 * Checks pointers and sizes, then hands the work to the host's drives and modules, reached through
 * arvos::TheHost(). Every function wraps its work in a lambda for boundary::Perform, so a matching
 * fault rule returns its number with neither the checks nor the host call run. Output buffers are
 * written inside the lambda, so a faulted call leaves them untouched.
 */
#include "boundary/files.h"

#include <optional>
#include <string>

#include "arvos/files.h"
#include "arvos/host.h"
#include "boundary/boundary.h"
#include "boundary/bounded.h"

namespace {

// Keeps a null pointer apart from an empty text: null becomes nullopt, while "" stays a present
// value.
std::optional<std::string_view> Optional(const char* text) {
  return text ? std::optional<std::string_view>(text) : std::nullopt;
}

}  // namespace

ReturnCode FileCopy(const char* source, const char* target, std::uint32_t options) {
  return boundary::Perform<ReturnCode>("FileCopy", {source, target, options}, [&] {
    if (!source || !target) return arvos::code::kInvalidParameter;
    // Any option value other than kCopyReplace, even an unknown one, selects the mode that refuses
    // to overwrite.
    auto mode = options == kCopyReplace ? arvos::CopyMode::kReplace : arvos::CopyMode::kFailIfExists;
    return arvos::FileCopy(arvos::TheHost().Drives(), source, target, mode);
  });
}

ReturnCode FileDelete(const char* path) {
  return boundary::Perform<ReturnCode>("FileDelete", {path}, [&] {
    if (!path) return arvos::code::kInvalidParameter;
    return arvos::FileDelete(arvos::TheHost().Drives(), path);
  });
}

bool FileCanRead(const char* path) {
  return boundary::Perform<bool>("FileCanRead", {path}, [&] {
    return path && arvos::FileCanRead(arvos::TheHost().Drives(), path);
  });
}

ReturnCode PathQualify(const char* path, std::uint32_t size, char* buffer) {
  return boundary::Perform<ReturnCode>("PathQualify", {path, size}, [&] {
    if (!path || !buffer || size == 0) return arvos::code::kInvalidParameter;
    buffer[0] = '\0';
    auto full = arvos::TheHost().Drives().Qualify(path);
    if (!full) return arvos::code::kPathNotFound;
    // The terminating zero needs a byte too: a 10-character path fits in 11 bytes but overflows
    // 10, and the buffer then keeps the empty text set above.
    if (full->size() >= size) return arvos::code::kBufferOverflow;
    boundary::CopyText(*full, buffer, size);
    return arvos::code::kOk;
  });
}

ReturnCode ModuleLoad(char* failName, std::uint32_t failNameSize, const char* moduleName, ModuleHandle* module) {
  // Cleared before Perform, so the handle reads 0 even when a fault rule skips the load.
  if (module) *module = 0;
  return boundary::Perform<ReturnCode>("ModuleLoad", {moduleName}, [&] {
    if (!moduleName || !module) return arvos::code::kInvalidParameter;
    std::string failed;
    ReturnCode rc = arvos::TheHost().Modules().Load(moduleName, module, &failed);
    // CopyText ignores a null or zero-sized buffer, so failName is optional; a long name is cut to
    // fit.
    if (rc != arvos::code::kOk) boundary::CopyText(failed, failName, failNameSize);
    return rc;
  });
}

ReturnCode ModuleQueryFileName(ModuleHandle module, std::uint32_t size, char* buffer) {
  return boundary::Perform<ReturnCode>("ModuleQueryFileName", {module, size}, [&] {
    if (!buffer || size == 0) return arvos::code::kInvalidParameter;
    buffer[0] = '\0';
    std::string path;
    ReturnCode rc = arvos::TheHost().Modules().QueryFileName(module, &path);
    if (rc != arvos::code::kOk) return rc;
    // A path cut short would name another file: give nothing instead.
    if (path.size() >= size) return arvos::code::kBufferOverflow;
    boundary::CopyText(path, buffer, size);
    return arvos::code::kOk;
  });
}

ReturnCode ModuleFree(ModuleHandle module) {
  return boundary::Perform<ReturnCode>("ModuleFree", {module}, [&] { return arvos::TheHost().Modules().Free(module); });
}

ReturnCode ModuleReplace(const char* moduleFile, const char* newModule, const char* backupFile) {
  return boundary::Perform<ReturnCode>("ModuleReplace", {moduleFile, newModule, backupFile}, [&] {
    // Only the module file is required; the other two may be null and reach the host as absent.
    if (!moduleFile) return arvos::code::kInvalidParameter;
    return arvos::TheHost().Modules().Replace(moduleFile, Optional(newModule), Optional(backupFile));
  });
}
