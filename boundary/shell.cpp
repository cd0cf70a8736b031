#include "boundary/shell.h"

#include <cstring>
#include <new>
#include <string_view>

#include "arvos/host.h"
#include "arvos/shell.h"
#include "boundary/boundary.h"

// The boundary's names are the shell's own.
static_assert(std::string_view(kShellDesktopId) == arvos::kDesktopId &&
              std::string_view(kShellFolderClass) == arvos::kFolderClass &&
              std::string_view(kShellLocationApp) == arvos::kLocationApp &&
              std::string_view(kShellTemplatesApp) == arvos::kTemplatesApp);

namespace {

arvos::Shell& Desktop() { return arvos::TheHost().Desktop(); }

// The most one class takes of the buffer: its record, the padding that aligns the record, and
// its name and module with their NULs.
constexpr std::size_t kClassShare = sizeof(ShellClassRecord) + alignof(ShellClassRecord) - 1 + 2;

std::size_t PackedSize(const arvos::Shell::ClassesExtent& extent) {
  return extent.count * kClassShare + extent.textBytes;
}

// Lays the chain into a buffer as the classes come from the database, with no list of them in
// between: each record followed by the texts it points to. The first record is the buffer's
// start, where the caller reads it; each later one is as far from it as a multiple of a
// record's alignment, so that all are aligned in a buffer that is.
class ChainWriter {
 public:
  ChainWriter(void* buffer, std::size_t size)
      : begin_(static_cast<char*>(buffer)), cursor_(begin_), end_(begin_ + size) {}

  // Appends a class; false, writing nothing, when it does not fit in what is left.
  bool Add(std::string_view name, std::string_view module) {
    std::size_t misalignment = static_cast<std::size_t>(cursor_ - begin_) % alignof(ShellClassRecord);
    std::size_t padding = misalignment ? alignof(ShellClassRecord) - misalignment : 0;
    std::size_t share = padding + sizeof(ShellClassRecord) + name.size() + 1 + module.size() + 1;
    if (share > static_cast<std::size_t>(end_ - cursor_)) return false;
    auto* record = new (cursor_ + padding) ShellClassRecord{nullptr, nullptr, nullptr};
    cursor_ = reinterpret_cast<char*>(record + 1);
    record->className = Put(name);
    record->moduleName = Put(module);
    if (last_) last_->next = record;
    last_ = record;
    return true;
  }

 private:
  const char* Put(std::string_view text) {
    char* start = cursor_;
    // An empty text may come with no data at all, which memcpy must not be handed.
    if (!text.empty()) std::memcpy(start, text.data(), text.size());
    start[text.size()] = '\0';
    cursor_ += text.size() + 1;
    return start;
  }

  char* begin_;
  char* cursor_;
  char* end_;
  ShellClassRecord* last_ = nullptr;
};

}  // namespace

bool ShellRegisterClass(const char* className, const char* module) {
  return boundary::Perform<bool>("ShellRegisterClass", {className, module}, [&] {
    return className && module && Desktop().RegisterClass(className, module);
  });
}

bool ShellDeregisterClass(const char* className) {
  return boundary::Perform<bool>("ShellDeregisterClass", {className},
                             [&] { return className && Desktop().DeregisterClass(className); });
}

bool ShellEnumClasses(void* buffer, std::uint32_t* size) {
  return boundary::Perform<bool>("ShellEnumClasses", {buffer ? "buffer" : nullptr, size ? *size : 0u}, [&] {
    if (!size) return false;
    std::size_t needed = PackedSize(Desktop().MeasureClasses());
    if (!buffer || needed > *size) {
      *size = static_cast<std::uint32_t>(needed);
      return !buffer;
    }
    ChainWriter chain(buffer, needed);
    bool whole = true;
    Desktop().VisitClasses([&](std::string_view name, std::string_view module) {
      whole = chain.Add(name, module);
      return whole;
    });
    // Another process may have registered a class since the measure: the caller learns the new size.
    *size = static_cast<std::uint32_t>(whole ? needed : PackedSize(Desktop().MeasureClasses()));
    return whole;
  });
}

ObjectHandle ShellCreateObject(const char* className, const char* title, const char* setup, const char* location,
                               std::uint32_t option) {
  return boundary::Perform<ObjectHandle>("ShellCreateObject", {className, title, setup, location, option}, [&] {
    if (!className || !location) return ObjectHandle{0};
    auto mode = option == kUpdateIfExists ? arvos::CreateMode::kUpdateIfExists : arvos::CreateMode::kFailIfExists;
    return Desktop().CreateObject(className, title, setup ? setup : "", location, mode);
  });
}

bool ShellSetObjectData(ObjectHandle object, const char* setup) {
  return boundary::Perform<bool>("ShellSetObjectData", {object, setup},
                             [&] { return setup && Desktop().SetObjectData(object, setup); });
}

ObjectHandle ShellQueryObject(const char* objectId) {
  return boundary::Perform<ObjectHandle>("ShellQueryObject", {objectId},
                                     [&] { return objectId ? Desktop().QueryObject(objectId) : ObjectHandle{0}; });
}

bool ShellDestroyObject(ObjectHandle object) {
  return boundary::Perform<bool>("ShellDestroyObject", {object}, [&] { return Desktop().DestroyObject(object); });
}
