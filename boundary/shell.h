// The desktop shell: classes and objects.
#pragma once

#include "boundary/types.h"

using ObjectHandle = std::uint32_t;  // 0: no object

// The shell's own names: the desktop's object id, its folder class, and the profile
// applications where it records each object with an id (by id) and each template (as
// "Class:handle").
inline constexpr const char* kShellDesktopId = "<DS_DESKTOP>";
inline constexpr const char* kShellFolderClass = "DSFolder";
inline constexpr const char* kShellLocationApp = "ZL_Deskscape:Location";
inline constexpr const char* kShellTemplatesApp = "ZL_Deskscape:Templates";

// ShellCreateObject options: what happens when the object exists already.
inline constexpr std::uint32_t kFailIfExists = 0;
inline constexpr std::uint32_t kUpdateIfExists = 2;

// One record of ShellEnumClasses's chain; names live in the same buffer.
struct ShellClassRecord {
  ShellClassRecord* next;  // null after the last
  const char* className;
  const char* moduleName;
};

bool ShellRegisterClass(const char* className, const char* module);
bool ShellDeregisterClass(const char* className);
// With no buffer: true and the size needed in *size. With a buffer of *size bytes: fills it
// with the chain of records; false (and the size needed) when it is too small.
bool ShellEnumClasses(void* buffer, std::uint32_t* size);
ObjectHandle ShellCreateObject(const char* className, const char* title, const char* setup, const char* location,
                               std::uint32_t option);
bool ShellSetObjectData(ObjectHandle object, const char* setup);
ObjectHandle ShellQueryObject(const char* objectId);
bool ShellDestroyObject(ObjectHandle object);
