// OVANI.DLL through the real shell: its classes register, its hooks write what the product
// writes to the user profile (inside the shell's transaction), and its icons answer.
#include <dlfcn.h>

#include <cstdio>
#include <string>
#include <vector>

#include "arvos/class_interface.h"
#include "boundary/shell.h"
#include "tests/support/shell_support.h"

namespace {

using testing_support::CommitCounter;

constexpr const char* kDesktopId = "<DS_DESKTOP>";
constexpr const char* kPlaceHandles = "Ovani:PlaceHandles";
constexpr const char* kDefaults = "Ovani:Defaults";

constexpr const char* kProductClasses[] = {"OvCalendar", "OvTransient", "OvEvent",       "OvPlace",
                                           "OvTime",     "OvAlarm",     "OvAddressBook", "OvPerson"};

// A handle as the product writes it: upper-case hexadecimal, no prefix.
std::string Hex(ObjectHandle handle) {
  // Room for eight hexadecimal digits and the terminator, the most a 32-bit value prints. A handle
  // 0x1000A becomes "1000A".
  char text[9];
  std::snprintf(text, sizeof text, "%X", handle);
  return text;
}

// The profile values compared with this hold their terminating zero as part of the data, so the
// expected string needs it too: "WEEK" is compared as five characters.
std::string Text(const char* text) { return std::string(text) + '\0'; }

// The order of the names counts, since callers compare the whole vector with handles listed in
// creation order.
std::vector<std::string> Keys(const char* app) { return arvos::TheHost().UserProfile().KeyNames(app); }

class ProductClasses : public testing_support::OvaniHost {
 protected:
  void SetUp() override {
    OvaniHost::SetUp();
    // The registration order is the order AllEightRegisterAndMakeObjects expects back. A failed
    // assertion here makes GoogleTest skip the test's body.
    for (const char* name : kProductClasses) ASSERT_TRUE(ShellRegisterClass(name, "OVANI")) << name;
  }

  // The result is 0 when no object was made, so tests check it before they use the handle.
  static ObjectHandle Create(const char* className, const char* title, const char* setup = "",
                             const char* location = kDesktopId) {
    return ShellCreateObject(className, title, setup, location, kFailIfExists);
  }
};

TEST_F(ProductClasses, AllEightRegisterAndMakeObjects) {
  // The folder class is there without being registered here, and its module name is empty.
  std::vector<arvos::ShellClass> want{{"DSFolder", ""}};
  for (const char* name : kProductClasses) want.push_back({name, "OVANI"});
  EXPECT_EQ(Desktop().Classes(), want);
  for (const char* name : kProductClasses) {
    SCOPED_TRACE(name);
    ObjectHandle handle = Create(name, nullptr);
    ASSERT_NE(handle, 0u);
    EXPECT_EQ(Desktop().Object(handle)->className, name);
  }
}

TEST_F(ProductClasses, PlacesRecordTheirHandlesInUpperCaseHex) {
  // Enough places that some handles have hexadecimal letters in them.
  std::vector<std::string> want;
  std::vector<ObjectHandle> places;
  for (int i = 0; i < 12; ++i) {
    ObjectHandle place = Create("OvPlace", ("Place " + std::to_string(i)).c_str());
    ASSERT_NE(place, 0u);
    places.push_back(place);
    want.push_back(Hex(place));
  }
  // Guards the test itself: with decimal digits alone, upper and lower case would look the same
  // and the comparison below would prove nothing about case.
  ASSERT_GT(places.back(), 0x10009u) << "no handle here has a letter in hexadecimal";
  EXPECT_EQ(Keys(kPlaceHandles), want);

  ASSERT_TRUE(ShellDestroyObject(places.back()));
  want.pop_back();
  EXPECT_EQ(Keys(kPlaceHandles), want);
}

// The tree is two levels deep: Home lies in the outer folder, Deep in the inner one. Destroying
// the outer folder must reach both, so three keys shrink to the one of the place on the desktop.
TEST_F(ProductClasses, PlacesInADestroyedFolderLoseTheirKeys) {
  ObjectHandle folder = Create("DSFolder", "Ovani", "OBJECTID=<OVANI_FOLDER>");
  ObjectHandle inner = Create("DSFolder", "Inner", "OBJECTID=<INNER>", "<OVANI_FOLDER>");
  ASSERT_NE(folder, 0u);
  ASSERT_NE(inner, 0u);
  ObjectHandle kept = Create("OvPlace", "Kept");
  ASSERT_NE(Create("OvPlace", "Home", "", "<OVANI_FOLDER>"), 0u);
  ASSERT_NE(Create("OvPlace", "Deep", "", "<INNER>"), 0u);
  ASSERT_EQ(Keys(kPlaceHandles).size(), 3u);

  ASSERT_TRUE(ShellDestroyObject(folder));
  EXPECT_EQ(Keys(kPlaceHandles), std::vector<std::string>{Hex(kept)});
}

TEST_F(ProductClasses, HookWritesJoinTheShellsTransaction) {
  CommitCounter commits;
  ObjectHandle place = Create("OvPlace", "Home", "OBJECTID=<HOME>");
  ASSERT_NE(place, 0u);
  // The hook's handle key and the shell's own location entry are both written by this one
  // creation. A hook that committed for itself would raise the count above 1.
  EXPECT_EQ(commits.Commits(), 1);
  EXPECT_TRUE(Value(kPlaceHandles, Hex(place)).has_value());
  EXPECT_TRUE(Value("ZL_Deskscape:Location", "<HOME>").has_value());
}

TEST_F(ProductClasses, TheCalendarKeepsItsSettings) {
  struct Case {
    const char* name;
    const char* setup;
    const char* view;
  };
  // Each name also serves as the calendar's title, which keeps the two objects distinct on the
  // same desktop.
  const Case cases[] = {
      {"a view asked for", "DEFAULTVIEW=WEEK;ICON=23", "WEEK"},
      {"the view by default", "ICON=23", "MONTH"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ObjectHandle calendar = Create("OvCalendar", c.name, c.setup);
    ASSERT_NE(calendar, 0u);
    // The key contains the handle, so each calendar has its own view entry and the second does not
    // overwrite the first.
    EXPECT_EQ(Value(kDefaults, "View." + Hex(calendar)), Text(c.view));
    EXPECT_TRUE(Value(kDefaults, "Version").has_value());
  }
}

TEST_F(ProductClasses, TheAlarmActsOnAShutdownRequest) {
  ObjectHandle alarm = Create("OvAlarm", "Alarm");
  ASSERT_NE(alarm, 0u);
  EXPECT_EQ(Value(kDefaults, "Alarm"), Text("RUNNING"));

  // The call succeeds for an ALARM value other than SHUTDOWN too, but the recorded state must stay
  // as it was.
  EXPECT_TRUE(ShellSetObjectData(alarm, "ALARM=SNOOZE"));
  EXPECT_EQ(Value(kDefaults, "Alarm"), Text("RUNNING"));

  // The request stands second in the string, so the hook has to find it behind an unrelated
  // setting.
  EXPECT_TRUE(ShellSetObjectData(alarm, "ICON=23;ALARM=SHUTDOWN"));
  EXPECT_EQ(Value(kDefaults, "Alarm"), Text("SHUTDOWN"));
}

// --- Icons, read straight from the module ---

class ProductIcons : public ::testing::Test {
 protected:
  void SetUp() override {
    module_ = ::dlopen(OVANI_MODULE, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(module_, nullptr) << ::dlerror();
    query_ = reinterpret_cast<ArvosQueryIconFunction>(::dlsym(module_, ARVOS_QUERY_ICON_SYMBOL));
    ASSERT_NE(query_, nullptr) << "OVANI.DLL does not export " << ARVOS_QUERY_ICON_SYMBOL;
  }
  void TearDown() override {
    // TearDown runs even when SetUp failed, so the module may never have been opened.
    if (module_) ::dlclose(module_);
  }

  void* module_ = nullptr;
  ArvosQueryIconFunction query_ = nullptr;
};

TEST_F(ProductIcons, EveryIconTheProductNamesIsAThirtyTwoPixelPicture) {
  for (std::uint32_t number : {1u, 4u, 8u, 9u, 10u, 11u, 12u, 13u, 14u, 15u, 16u, 17u, 18u, 19u, 20u, 23u}) {
    SCOPED_TRACE(number);
    const ArvosIcon* icon = query_(number);
    ASSERT_NE(icon, nullptr);
    EXPECT_EQ(icon->number, number);
    EXPECT_TRUE(icon->name && *icon->name);
    // These three assertions stop the test before the loop below, which reads 32 * 32 entries
    // through the pointer.
    ASSERT_EQ(icon->width, 32u);
    ASSERT_EQ(icon->height, 32u);
    ASSERT_NE(icon->pixels, nullptr);
    std::uint32_t drawn = 0;
    for (std::uint32_t i = 0; i < 32 * 32; ++i) {
      // A pixel is one of 16 colour numbers, 0 to 15, or the marker for a clear one.
      EXPECT_TRUE(icon->pixels[i] < 16 || icon->pixels[i] == ARVOS_ICON_CLEAR) << "pixel " << i;
      drawn += icon->pixels[i] != ARVOS_ICON_CLEAR;
    }
    // A picture, not a blank: a good part of the square is drawn.
    EXPECT_GT(drawn, 32u * 32u / 4);
  }
}

TEST_F(ProductIcons, UnknownNumbersAnswerNull) {
  // Takes in gaps between the numbers in use, such as 21 and 22 between 20 and 23, as well as both
  // ends of the range.
  for (std::uint32_t number : {0u, 2u, 5u, 7u, 21u, 22u, 24u, 0xFFFFFFFFu})
    EXPECT_EQ(query_(number), nullptr) << number;
}

}  // namespace
