// The chain of class records ShellEnumClasses lays straight into the caller's buffer: whatever
// the lengths of the names, the first record is the buffer's start, every record is aligned,
// everything lies within the size answered, and the chain reads back as the registered classes
// in order.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "boundary/shell.h"
#include "tests/support/shell_support.h"

namespace {

using arvos::ShellClass;

class ClassChain : public testing_support::OvaniHost {};

// Names and modules of different lengths, so that the records after them fall on every
// alignment the texts can leave.
const std::vector<ShellClass> kRegistered = {
    {"OvPlace", "OVANI"},
    {"OvTime", "C:\\ARVOS\\DLL\\OVANI.DLL"},
    {"OvCalendar", "OVANI"},
    {"OvAddressBook", "c:\\arvos\\dll\\ovani.dll"},
    {"OvPerson", "C:\\ARVOS\\DLL\\OVANI.DLL"},
    {"OvEvent", "OVANI"},
};

// The chain read back; fails the test for a record or text outside [begin, begin + size) or a
// record that is not aligned.
std::vector<ShellClass> ReadChain(const char* begin, std::uint32_t size) {
  auto inside = [&](const void* p, std::size_t bytes) {
    auto* at = static_cast<const char*>(p);
    return at >= begin && at + bytes <= begin + size;
  };
  std::vector<ShellClass> classes;
  for (auto* r = reinterpret_cast<const ShellClassRecord*>(begin); r; r = r->next) {
    if (!inside(r, sizeof *r) || classes.size() > kRegistered.size() + 1) {
      ADD_FAILURE() << "a record lies outside the buffer";
      break;
    }
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(r) % alignof(ShellClassRecord), 0u) << "record " << classes.size();
    std::string name = r->className, module = r->moduleName;
    EXPECT_TRUE(inside(r->className, name.size() + 1) && inside(r->moduleName, module.size() + 1))
        << "the texts of record " << classes.size() << " lie outside the buffer";
    classes.push_back({name, module});
  }
  return classes;
}

TEST_F(ClassChain, FitsTheSizeAnsweredWithEveryRecordAligned) {
  std::vector<ShellClass> want{{"DSFolder", ""}};
  for (const ShellClass& c : kRegistered) {
    ASSERT_TRUE(ShellRegisterClass(c.name.c_str(), c.module.c_str())) << c.name;
    want.push_back(c);
  }
  std::uint32_t needed = 0;
  ASSERT_TRUE(ShellEnumClasses(nullptr, &needed));

  // Exactly as large as answered (and aligned, as an allocation is), so that a write past it is
  // caught under AddressSanitizer.
  auto buffer = std::make_unique<char[]>(needed);
  std::uint32_t size = needed;
  ASSERT_TRUE(ShellEnumClasses(buffer.get(), &size));
  EXPECT_EQ(size, needed);
  EXPECT_EQ(ReadChain(buffer.get(), needed), want);
}

}  // namespace
