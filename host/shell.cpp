/*
 * Offers the desktop shell's operations as plain functions on C strings and handles. Each one
 * passes host::Perform its name, its arguments and a lambda that does the work on the shared
 * desktop object. Required pointers are tested inside the lambda, so a null ends as false or
 * handle 0 without reaching the desktop.
 */
#include "host/shell.h"

#include <cstring>

#include "arvos/host.h"
#include "host/boundary.h"

namespace {

arvos::Shell& Desktop() { return arvos::TheHost().Desktop(); }

// Counts one record for each class plus both names with their closing NULs: class OvTime in module
// OVANI takes a record and 7 + 6 bytes. It must agree with what Pack writes, since it is the only
// check on the buffer's size.
std::size_t PackedSize(const std::vector<arvos::ShellClass>& classes) {
  std::size_t size = classes.size() * sizeof(ShellClassRecord);
  for (const auto& c : classes) size += c.name.size() + 1 + c.module.size() + 1;
  return size;
}

// Records first, then the names they point to.
void Pack(const std::vector<arvos::ShellClass>& classes, void* buffer) {
  auto* records = static_cast<ShellClassRecord*>(buffer);
  // The names start right after the last record, and put moves this position on past each copied
  // NUL.
  char* text = reinterpret_cast<char*>(records + classes.size());
  auto put = [&text](const std::string& s) {
    std::memcpy(text, s.c_str(), s.size() + 1);
    const char* start = text;
    text += s.size() + 1;
    return start;
  };
  for (std::size_t i = 0; i < classes.size(); ++i) {
    // The links and names point into the caller's buffer, so the list holds only while that buffer
    // stays in place; a null link ends it.
    records[i].next = i + 1 < classes.size() ? &records[i + 1] : nullptr;
    records[i].className = put(classes[i].name);
    records[i].moduleName = put(classes[i].module);
  }
}

}  // namespace

bool ShellRegisterClass(const char* className, const char* module) {
  return host::Perform<bool>("ShellRegisterClass", {className, module}, [&] {
    return className && module && Desktop().RegisterClass(className, module);
  });
}

bool ShellDeregisterClass(const char* className) {
  return host::Perform<bool>("ShellDeregisterClass", {className},
                             [&] { return className && Desktop().DeregisterClass(className); });
}

// Meant to be called twice: a null buffer returns true and stores the size needed, then a buffer
// of that size receives the list. The set of classes can grow in between, so the second call can
// still return false, with the new size stored.
bool ShellEnumClasses(void* buffer, std::uint32_t* size) {
  return host::Perform<bool>("ShellEnumClasses", {buffer ? "buffer" : nullptr, size ? *size : 0u}, [&] {
    if (!size) return false;
    auto classes = Desktop().Classes();
    std::size_t needed = PackedSize(classes);
    bool fits = !buffer || needed <= *size;
    // With no classes the buffer is left untouched and the size becomes 0, so a caller has to look
    // at the size before reading a first record.
    if (buffer && fits && !classes.empty()) Pack(classes, buffer);
    *size = static_cast<std::uint32_t>(needed);
    return fits;
  });
}

ObjectHandle ShellCreateObject(const char* className, const char* title, const char* setup, const char* location,
                               std::uint32_t option) {
  return host::Perform<ObjectHandle>("ShellCreateObject", {className, title, setup, location, option}, [&] {
    if (!className || !location) return ObjectHandle{0};
    // Any option other than kUpdateIfExists is treated as a request to fail when the object
    // exists.
    auto mode = option == kUpdateIfExists ? arvos::CreateMode::kUpdateIfExists : arvos::CreateMode::kFailIfExists;
    return Desktop().CreateObject(className, title, setup ? setup : "", location, mode);
  });
}

bool ShellSetObjectData(ObjectHandle object, const char* setup) {
  // A null setup is refused here, whereas ShellCreateObject takes it as an empty one.
  return host::Perform<bool>("ShellSetObjectData", {object, setup},
                             [&] { return setup && Desktop().SetObjectData(object, setup); });
}

ObjectHandle ShellQueryObject(const char* objectId) {
  return host::Perform<ObjectHandle>("ShellQueryObject", {objectId},
                                     [&] { return objectId ? Desktop().QueryObject(objectId) : ObjectHandle{0}; });
}

bool ShellDestroyObject(ObjectHandle object) {
  return host::Perform<bool>("ShellDestroyObject", {object}, [&] { return Desktop().DestroyObject(object); });
}
