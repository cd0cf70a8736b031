// File and module services on Arvos paths.
#pragma once

#include "boundary/types.h"

// FileCopy options.
inline constexpr std::uint32_t kCopyFailIfExists = 0;
inline constexpr std::uint32_t kCopyReplace = 1;

// Copies a file; an interrupted copy never leaves a half file at the target.
ReturnCode FileCopy(const char* source, const char* target, std::uint32_t options);
ReturnCode FileDelete(const char* path);
// True when the file exists and can be opened for reading.
bool FileCanRead(const char* path);

// The full path ("X:\\...") of a full or relative one, taken against the current directory,
// with "." and ".." applied, into `buffer` of `size` bytes: 0; 3 when it names no mapped drive,
// climbs above a drive's root or grows too long; 111 when it does not fit (then the buffer is empty);
// 87 without a path or a buffer.
ReturnCode PathQualify(const char* path, std::uint32_t size, char* buffer);

// Loads a module by path, or by bare name along LIBPATH. On failure `failName` (when given,
// `failNameSize` bytes) receives the name of the module that could not be loaded.
ReturnCode ModuleLoad(char* failName, std::uint32_t failNameSize, const char* moduleName, ModuleHandle* module);
// The full path of a loaded module's file, into `buffer` of `size` bytes.
ReturnCode ModuleQueryFileName(ModuleHandle module, std::uint32_t size, char* buffer);
ReturnCode ModuleFree(ModuleHandle module);
// Installs `newModule` over the module file `moduleFile`, which may be loaded; with no new
// module, releases the host's hold on the file so that it can be deleted. `backupFile`, when
// given, receives a copy of the old file first.
ReturnCode ModuleReplace(const char* moduleFile, const char* newModule, const char* backupFile);
