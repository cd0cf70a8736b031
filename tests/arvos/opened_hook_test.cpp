// A class's opened hook: it runs once an opening has committed, outside the shell's
// transaction, with the pairs that opened the object; a module built for the first version of
// the class interface, whose descriptor ends before that hook, keeps working without it.
#include <functional>
#include <optional>
#include <string>

#include "arvos/shell.h"
#include "tests/support/shell_support.h"

namespace {

using arvos::CreateMode;
using arvos::ObjectHandle;
using testing_support::CommitCounter;

constexpr const char* kDesktopId = "<DS_DESKTOP>";
constexpr const char* kHooks = "Hooks";

std::string Text(const char* text) { return std::string(text) + '\0'; }

class OpenedHook : public testing_support::OvaniHost {
 protected:
  void Register(const char* module) {
    WriteFile(DriveC("APPS/HOOK.DLL"), ReadFile(module));
    ASSERT_TRUE(Desktop().RegisterClass("HkThing", "C:\\APPS\\HOOK.DLL"));
  }

  static ObjectHandle Create(const char* setup, CreateMode mode = CreateMode::kFailIfExists) {
    return Desktop().CreateObject("HkThing", "Thing", setup, kDesktopId, mode);
  }

  static std::optional<std::string> Told(const char* hook) { return Value(kHooks, hook); }
  static void Forget() { arvos::TheHost().UserProfile().DeleteApplication(kHooks); }
};

TEST_F(OpenedHook, RunsForEachWayAnObjectOpensAndNoOther) {
  Register(HOOK_MODULE_2);
  ObjectHandle thing = Create("");
  ObjectHandle folder = Desktop().CreateObject("DSFolder", "Folder", "", kDesktopId, CreateMode::kFailIfExists);
  ASSERT_NE(thing, 0u);
  ASSERT_NE(folder, 0u);
  struct Case {
    const char* name;
    std::function<bool()> act;
    std::optional<std::string> opened;  // the pairs the hook was told; none: it did not run
  };
  const Case cases[] = {
      {"opened", [&] { return Desktop().SetObjectData(thing, "OPEN=DEFAULT"); }, Text("OPEN=DEFAULT")},
      {"opened with other pairs", [&] { return Desktop().SetObjectData(thing, "A=1;OPEN=DEFAULT"); },
       Text("A=1;OPEN=DEFAULT")},
      {"created open", [] { return Create("B=2;OPEN=DEFAULT") == 0; }, std::nullopt},  // exists: refused
      {"updated open", [] { return Create("OPEN=DEFAULT", CreateMode::kUpdateIfExists) != 0; }, Text("OPEN=DEFAULT")},
      {"set up, not opened", [&] { return Desktop().SetObjectData(thing, "A=2"); }, std::nullopt},
      {"an unknown object", [] { return !Desktop().SetObjectData(0x7FFFFF, "OPEN=DEFAULT"); }, std::nullopt},
      {"a folder", [&] { return Desktop().SetObjectData(folder, "OPEN=DEFAULT"); }, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Forget();
    EXPECT_TRUE(c.act());
    EXPECT_EQ(Told("opened"), c.opened);
  }
  Forget();
  ObjectHandle made = Desktop().CreateObject("HkThing", "Other", "OPEN=DEFAULT", kDesktopId, CreateMode::kFailIfExists);
  ASSERT_NE(made, 0u);
  EXPECT_EQ(Told("created"), Text("OPEN=DEFAULT"));
  EXPECT_EQ(Told("opened"), Text("OPEN=DEFAULT")) << "created open";
}

// The setup hook's write joins the shell's transaction; the opened hook's, made after the
// commit, is a commit of its own.
TEST_F(OpenedHook, RunsAfterTheOpeningCommitted) {
  Register(HOOK_MODULE_2);
  ObjectHandle thing = Create("");
  ASSERT_NE(thing, 0u);
  CommitCounter commits;
  ASSERT_TRUE(Desktop().SetObjectData(thing, "OPEN=DEFAULT"));
  EXPECT_EQ(Told("setup"), Text("OPEN=DEFAULT"));
  EXPECT_EQ(Told("opened"), Text("OPEN=DEFAULT"));
  EXPECT_EQ(commits.Commits(), 2);
  EXPECT_TRUE(Desktop().Object(thing)->open);
}

TEST_F(OpenedHook, AFirstVersionModuleOpensWithoutIt) {
  Register(HOOK_MODULE_1);
  ObjectHandle thing = Create("OPEN=DEFAULT");
  ASSERT_NE(thing, 0u);
  EXPECT_EQ(Told("created"), Text("OPEN=DEFAULT"));
  ASSERT_TRUE(Desktop().SetObjectData(thing, "OPEN=DEFAULT"));
  EXPECT_EQ(Told("setup"), Text("OPEN=DEFAULT"));
  EXPECT_TRUE(Desktop().Object(thing)->open);
  EXPECT_EQ(Told("past the end"), std::nullopt) << "read past the descriptor";
  EXPECT_EQ(Told("opened"), std::nullopt);
}

}  // namespace
