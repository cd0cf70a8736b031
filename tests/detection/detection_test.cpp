// Installed-state detection against the real host: which profile entries, classes and
// template keys tell that the product is there, the order in which they are probed and that
// the first hit ends the search; the template scan in counting and in delete mode; and the
// reading of key-name lists, template keys and decimal handles, at their limits.
#include "installer/detection/detection.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "arvos/host.h"
#include "boundary/profile.h"
#include "boundary/shell.h"
#include "installer/common/catalogue.h"
#include "tests/support/sequence.h"
#include "tests/support/temp_host.h"

namespace {

// The same file SetUp writes through DriveC, here in the form the shell is given.
constexpr const char* kModulePath = "C:\\ARVOS\\DLL\\OVANI.DLL";
constexpr const char* kLocationApp = kShellLocationApp;
constexpr const char* kTemplatesApp = kShellTemplatesApp;

// A host root of its own with the product module in the system DLL folder, not registered.
class DetectionTest : public testing_support::TempHost {
 protected:
  // The base comes first because DriveC needs the root it makes.
  void SetUp() override {
    TempHost::SetUp();
    WriteFile(DriveC("ARVOS/DLL/OVANI.DLL"), ReadFile(OVANI_MODULE));
  }

  // Starts the next case of a table on a new, empty host root.
  void Fresh() {
    // Each early TearDown is matched by a SetUp, so the one that runs after the test finds a host
    // to take down as usual.
    TearDown();
    SetUp();
  }

  static void Register(const char* className) {
    // A failed ASSERT leaves only this function; the calling test goes on with the class missing.
    ASSERT_TRUE(ShellRegisterClass(className, kModulePath)) << className;
  }

  // An event on the desktop that is not a template: the shell records no template key for it.
  static ObjectHandle MakeEvent(const std::string& title) {
    // With kFailIfExists a second event of the same title is not made, so tests that need several
    // give each its own title. On failure the caller gets 0 back, as ASSERT cannot be used in a
    // function that returns a value.
    ObjectHandle handle = ShellCreateObject("OvEvent", title.c_str(), "", kShellDesktopId, kFailIfExists);
    EXPECT_NE(handle, 0u) << title;
    return handle;
  }

  static bool ObjectExists(ObjectHandle handle) { return arvos::TheHost().Desktop().Object(handle).has_value(); }

  // Only the answer counts, not the size, so a key with an empty value exists too.
  static bool KeyExists(const char* app, const std::string& key) {
    std::uint32_t size = 0;
    return ProfileQuerySize(UserProfile, app, key.c_str(), &size);
  }

  static std::vector<std::string> KeyNames(const char* app) {
    return arvos::TheHost().UserProfile().KeyNames(app);
  }

  // The whole user profile and every shell object, as one text to compare.
  static std::string Snapshot() {
    // Taken before and after a call, two equal texts show that the call neither wrote, deleted nor
    // moved a key, nor touched an object. An empty value and an absent one read differently here.
    arvos::Host& host = arvos::TheHost();
    std::string text;
    for (const std::string& app : host.UserProfile().Applications())
      for (const std::string& key : host.UserProfile().KeyNames(app))
        text += app + " | " + key + " = " + host.UserProfile().ReadValue(app, key).value_or("(absent)") + "\n";
    for (const arvos::ShellObject& o : host.Desktop().Objects())
      text += std::to_string(o.handle) + " " + o.className + " " + o.title + " in " + std::to_string(o.location) +
              " [" + arvos::FormatSetup(o.setup) + "]\n";
    return text;
  }
};

// ---- IsInstalled and AnyClassRegistered --------------------------------------------------

enum class Prepare { kNothing, kText, kEmptyValue, kClass };

// What `app` and `key` mean depends on `prepare`: a class needs only `app`, and kNothing neither.
struct StateCase {
  const char* name;
  Prepare prepare;
  const char* app;  // for kClass: the class to register
  const char* key;
  bool installed;
};

// The first two applications count as soon as they hold a key, whatever its name. Of the shell's
// location ids only five count, in exact case, and only with a value that is not empty: an empty
// one is present, but of size 0. The to-do calendar and the address book ids alone do not make the
// product installed.
const StateCase kStateCases[] = {
    {"fresh host", Prepare::kNothing, nullptr, nullptr, false},
    {"a place handle", Prepare::kText, kPlaceHandlesApp, "10001", true},
    {"a product default", Prepare::kText, kDefaultsApp, "Version", true},
    {"places folder id", Prepare::kText, kLocationApp, "<OVANI_PLACESFOLDER>", true},
    {"events folder id", Prepare::kText, kLocationApp, "<OVANI_EVENTSFOLDER>", true},
    {"calendar id", Prepare::kText, kLocationApp, "<OVANI_CALENDAR>", true},
    {"install folder id", Prepare::kText, kLocationApp, "<OVANI_INSTALLFOLDER>", true},
    {"alarm id", Prepare::kText, kLocationApp, "<OVANI_ALARM>", true},
    {"calendar id with an empty value", Prepare::kEmptyValue, kLocationApp, "<OVANI_CALENDAR>", false},
    {"alarm id with an empty value", Prepare::kEmptyValue, kLocationApp, "<OVANI_ALARM>", false},
    {"only the to-do calendar id", Prepare::kText, kLocationApp, "<OVANI_CALENDARTODO>", false},
    {"only the address book id", Prepare::kText, kLocationApp, "<OVANI_ADDRESSBOOK>", false},
    {"calendar id in other case", Prepare::kText, kLocationApp, "<ovani_calendar>", false},
    {"an application named like the product's", Prepare::kText, "Ovani", "Version", false},
    {"first product class registered", Prepare::kClass, "OvCalendar", nullptr, true},
    {"last product class registered", Prepare::kClass, "OvPerson", nullptr, true},
    {"a product template key", Prepare::kText, kTemplatesApp, "OvEvent:123", true},
    {"a template key of another class", Prepare::kText, kTemplatesApp, "DSFolder:123", false},
};

void PrepareState(const StateCase& c) {
  switch (c.prepare) {
    case Prepare::kNothing: break;
    // One value serves all names, so the cases differ only in where it is written.
    case Prepare::kText: ASSERT_TRUE(ProfileWriteString(UserProfile, c.app, c.key, "65537")); break;
    // The pointer must not be null, for that would delete the key. Writing an empty text would not
    // do either: it stores its zero and has size 1.
    case Prepare::kEmptyValue: ASSERT_TRUE(ProfileWriteData(UserProfile, c.app, c.key, "", 0)); break;
    case Prepare::kClass: ASSERT_TRUE(ShellRegisterClass(c.app, kModulePath)) << c.app; break;
  }
}

TEST_F(DetectionTest, IsInstalledByProfileState) {
  for (const StateCase& c : kStateCases) {
    SCOPED_TRACE(c.name);
    // Without a new host the entries of a case that is installed would make the later ones
    // installed too.
    Fresh();
    PrepareState(c);
    // Taken after the preparation, so only what IsInstalled itself changes can make a difference.
    std::string before = Snapshot();
    EXPECT_EQ(IsInstalled(), c.installed);
    EXPECT_EQ(Snapshot(), before) << "detection changed the host";
  }
}

TEST_F(DetectionTest, ClassNamesCompareByteForByte) {
  Register("OvCalendar");
  // A list ends with a null pointer, not a count. DSFolder is found without being registered here,
  // as the host brings it along.
  const char* const folder[] = {"DSFolder", nullptr};
  const char* const folderLower[] = {"dsfolder", nullptr};
  const char* const calendar[] = {"OvCalendar", nullptr};
  const char* const calendarUpper[] = {"OVCALENDAR", nullptr};
  const char* const prefix[] = {"OvCal", nullptr};
  // Tried together with the prefix above, so a comparison cut to the length of either name would
  // be noticed.
  const char* const longer[] = {"OvCalendarX", nullptr};
  const char* const empty[] = {nullptr};
  const char* const several[] = {"Other", "ovcalendar", "OvCalendar", nullptr};
  struct Case {
    const char* name;
    const char* const* list;
    bool registered;
  };
  const Case cases[] = {
      {"built-in folder class", folder, true},
      {"folder class in other case", folderLower, false},
      {"registered product class", calendar, true},
      {"product class in other case", calendarUpper, false},
      {"prefix of a registered name", prefix, false},
      {"registered name as a prefix", longer, false},
      {"empty list", empty, false},
      {"match after misses", several, true},
      {"the product's list", ProductClassList, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(AnyClassRegistered(c.list), c.registered);
  }
}

TEST_F(DetectionTest, DeregisteredClassIsNoLongerFound) {
  Register("OvTime");
  ASSERT_TRUE(AnyClassRegistered(ProductClassList));
  ASSERT_TRUE(ShellDeregisterClass("OvTime"));
  EXPECT_FALSE(AnyClassRegistered(ProductClassList));
  // Nothing else that registering might leave behind may count as installed.
  EXPECT_FALSE(IsInstalled());
}

// A failed enumeration finds nothing; the buffer it did not fill is never read.
TEST_F(DetectionTest, FailedClassEnumerationFindsNothing) {
  // Both lists would match if the enumeration worked, so a false answer can only come from the
  // fault.
  Register("OvCalendar");
  const char* const folder[] = {"DSFolder", nullptr};
  // The enumeration takes two calls, one for the size and one to fill a buffer. The first rule
  // already fails the size call; the second fails only the call that has a buffer, after a size
  // was answered.
  for (const char* rule : {"ShellEnumClasses=0", "ShellEnumClasses:buffer=0"}) {
    SCOPED_TRACE(rule);
    SetSetting("ARVOS_FAULTS", rule);
    EXPECT_FALSE(AnyClassRegistered(folder));
    EXPECT_FALSE(AnyClassRegistered(ProductClassList));
  }
}

// ---- The order of the probes ---------------------------------------------------------------

using testing_support::Step;
using testing_support::Steps;

// A null key, which asks about the whole application, appears in the trace as "-".
Step Size(const char* app, const char* key, bool found) {
  return {"ProfileQuerySize", {app, key ? key : "-"}, found ? "1" : "0"};
}
// The classes are read in two steps: a call without a buffer and with size 0 learns the size
// needed, the next one fills a buffer.
const Step kEnumSize = {"ShellEnumClasses", {"-", "0"}, "1"};
const Step kEnumFill = {"ShellEnumClasses", {"buffer", "*"}, "1"};
// Reading the list takes a null key and a null default. No result is given here, as the count
// depends on the keys.
const Step kTemplateList = {"ProfileQueryString", {kTemplatesApp, "-", "-", "*"}};

// The order is place handles, defaults, the five location ids, the registered classes and last the
// template keys. With nothing found that makes 2 + 5 + 2 + 1 = 10 calls. The template list is read
// only if its size query finds one, and then as a count that deletes nothing. A probe added, moved
// or left out in IsInstalled must be changed here too.
TEST_F(DetectionTest, ProbesInOrderAndStopsAtTheFirstHit) {
  struct Case {
    const char* name;
    // Serves only to prepare the host; the result compared is the `installed` of this table.
    StateCase state;
    bool installed;
    Steps steps;
  };
  const Case cases[] = {
      {"nothing found: every probe",
       {"", Prepare::kNothing, nullptr, nullptr, false},
       false,
       {Size(kPlaceHandlesApp, nullptr, false), Size(kDefaultsApp, nullptr, false),
        Size(kLocationApp, "<OVANI_PLACESFOLDER>", false), Size(kLocationApp, "<OVANI_EVENTSFOLDER>", false),
        Size(kLocationApp, "<OVANI_CALENDAR>", false), Size(kLocationApp, "<OVANI_INSTALLFOLDER>", false),
        Size(kLocationApp, "<OVANI_ALARM>", false), kEnumSize, kEnumFill, Size(kTemplatesApp, nullptr, false)}},
      {"place handles: the first probe",
       {"", Prepare::kText, kPlaceHandlesApp, "10001", true},
       true,
       {Size(kPlaceHandlesApp, nullptr, true)}},
      {"defaults: the second probe",
       {"", Prepare::kText, kDefaultsApp, "Version", true},
       true,
       {Size(kPlaceHandlesApp, nullptr, false), Size(kDefaultsApp, nullptr, true)}},
      {"calendar id: the third id",
       {"", Prepare::kText, kLocationApp, "<OVANI_CALENDAR>", true},
       true,
       {Size(kPlaceHandlesApp, nullptr, false), Size(kDefaultsApp, nullptr, false),
        Size(kLocationApp, "<OVANI_PLACESFOLDER>", false), Size(kLocationApp, "<OVANI_EVENTSFOLDER>", false),
        Size(kLocationApp, "<OVANI_CALENDAR>", true)}},
      {"alarm id: the last id",
       {"", Prepare::kText, kLocationApp, "<OVANI_ALARM>", true},
       true,
       {Size(kPlaceHandlesApp, nullptr, false), Size(kDefaultsApp, nullptr, false),
        Size(kLocationApp, "<OVANI_PLACESFOLDER>", false), Size(kLocationApp, "<OVANI_EVENTSFOLDER>", false),
        Size(kLocationApp, "<OVANI_CALENDAR>", false), Size(kLocationApp, "<OVANI_INSTALLFOLDER>", false),
        Size(kLocationApp, "<OVANI_ALARM>", true)}},
      {"registered class: no template probe",
       {"", Prepare::kClass, "OvAddressBook", nullptr, true},
       true,
       {Size(kPlaceHandlesApp, nullptr, false), Size(kDefaultsApp, nullptr, false),
        Size(kLocationApp, "<OVANI_PLACESFOLDER>", false), Size(kLocationApp, "<OVANI_EVENTSFOLDER>", false),
        Size(kLocationApp, "<OVANI_CALENDAR>", false), Size(kLocationApp, "<OVANI_INSTALLFOLDER>", false),
        Size(kLocationApp, "<OVANI_ALARM>", false), kEnumSize, kEnumFill}},
      {"template key: the list is read and nothing written",
       {"", Prepare::kText, kTemplatesApp, "OvEvent:123", true},
       true,
       {Size(kPlaceHandlesApp, nullptr, false), Size(kDefaultsApp, nullptr, false),
        Size(kLocationApp, "<OVANI_PLACESFOLDER>", false), Size(kLocationApp, "<OVANI_EVENTSFOLDER>", false),
        Size(kLocationApp, "<OVANI_CALENDAR>", false), Size(kLocationApp, "<OVANI_INSTALLFOLDER>", false),
        Size(kLocationApp, "<OVANI_ALARM>", false), kEnumSize, kEnumFill, Size(kTemplatesApp, nullptr, true),
        kTemplateList}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Fresh();
    PrepareState(c.state);
    // Switched on after the preparation, so the writes and registrations made for the case are not
    // among the steps.
    EnableTrace();
    EXPECT_EQ(IsInstalled(), c.installed);
    EXPECT_TRUE(testing_support::SameSteps(Trace(), c.steps));
  }
}

// ---- PurgeTemplates ----------------------------------------------------------------------

// A template key by hand; "{h}" stands for the handle of a real object made for the case.
struct TemplateCase {
  const char* name;
  std::string key;
  // A counted key is also the one delete mode removes, whether or not it names an object.
  bool counted;
  bool destroys;  // the key names the object, which delete mode destroys
};

// The long keys turn on a work copy that keeps 511 characters. After 504 separators "OvEventX"
// would end at 512 and be cut to "OvEvent", so a class that touches the end of the copy while the
// key goes on is not believed. After 503 the class ends at 510 and the separator still fits: it
// counts, but the handle is lost and nothing is destroyed. A key of exactly 511 characters is
// whole, so its class counts.
const TemplateCase kTemplateCases[] = {
    {"class and handle", "OvEvent:{h}", true, true},
    {"another product class", "OvAddressBook:{h}", true, true},
    {"longer class name", "OvEventX:{h}", false, false},
    {"class in other case", "ovevent:{h}", false, false},
    {"class of another product", "DSFolder:{h}", false, false},
    {"leading separator", ":OvEvent:{h}", true, true},
    {"doubled separator", "OvEvent::{h}", true, true},
    {"no handle", "OvEvent", true, false},
    {"handle followed by letters", "OvEvent:{h}abc", true, true},
    {"a third token", "OvEvent:{h}:9", true, true},
    {"separators only", ":::", false, false},
    {"class cut off by the work copy", std::string(504, ':') + "OvEventX:{h}", false, false},
    {"class reaching the work copy's end", std::string(504, ':') + "OvEvent:{h}", false, false},
    {"class ending just before the work copy's end", std::string(503, ':') + "OvEvent:{h}", true, false},
    {"class filling a name as long as the work copy", std::string(504, ':') + "OvEvent", true, false},
    {"shorter than a product class", "OvEven:{h}", false, false},
    {"long key, class and handle whole", "OvEvent:{h}:" + std::string(600, 'x'), true, true},
};

std::string KeyFor(const TemplateCase& c, ObjectHandle handle) {
  std::string key = c.key;
  // The handle's number of digits does not matter to the long cases, as their limits lie before
  // it. A key without the mark is used as it stands.
  if (auto at = key.find("{h}"); at != std::string::npos) key.replace(at, 3, std::to_string(handle));
  return key;
}

TEST_F(DetectionTest, TemplateKeysCountedAndPurgedOneByOne) {
  for (const TemplateCase& c : kTemplateCases) {
    SCOPED_TRACE(c.name);
    Fresh();
    Register("OvEvent");
    ObjectHandle event = MakeEvent("Probe");
    std::string key = KeyFor(c, event);
    // The value holds the handle for every key, also for the one without a handle in its name.
    // That case expects the object to stay, so the handle must come from the name and not from the
    // value.
    ASSERT_TRUE(ProfileWriteString(UserProfile, kTemplatesApp, key.c_str(), std::to_string(event).c_str()));

    std::string before = Snapshot();
    std::uint32_t expected = c.counted ? 1 : 0;
    EXPECT_EQ(PurgeTemplates(false, ProductClassList), expected);
    // Counting again must give the same number, since counting uses nothing up.
    EXPECT_EQ(PurgeTemplates(false, ProductClassList), expected);
    EXPECT_EQ(Snapshot(), before) << "counting changed the host";

    // Delete mode returns the number counting gave, also for keys whose handle is missing and
    // whose object stays.
    EXPECT_EQ(PurgeTemplates(true, ProductClassList), expected);
    EXPECT_EQ(ObjectExists(event), !c.destroys);
    // The key goes exactly when it was counted. Not every removed key takes an object with it, so
    // the two are checked apart.
    EXPECT_EQ(KeyExists(kTemplatesApp, key), !c.counted);
    EXPECT_EQ(PurgeTemplates(false, ProductClassList), 0u);
  }
}

// All keys in one list: deleting while walking it passes over none, and the keys that stay
// keep their order.
TEST_F(DetectionTest, DeleteModeRemovesExactlyTheCountedKeys) {
  Register("OvEvent");
  std::vector<std::string> keys, kept;
  std::vector<ObjectHandle> events;
  std::uint32_t counted = 0;
  for (const TemplateCase& c : kTemplateCases) {
    // The case's name makes the title different each time, as a second event called the same would
    // be refused.
    ObjectHandle event = MakeEvent(std::string("Probe ") + c.name);
    std::string key = KeyFor(c, event);
    ASSERT_TRUE(ProfileWriteString(UserProfile, kTemplatesApp, key.c_str(), std::to_string(event).c_str()));
    events.push_back(event);
    keys.push_back(key);
    // `kept` collects the keys in the order they were written, which is the order the list must
    // still have after the purge.
    if (c.counted) ++counted;
    else kept.push_back(key);
  }
  std::string before = Snapshot();
  // The five keys of more than 500 characters bring the list to over 2600 bytes, so it must be
  // read whole and not through a small fixed buffer.
  EXPECT_EQ(PurgeTemplates(false, ProductClassList), counted);
  EXPECT_EQ(PurgeTemplates(false, ProductClassList), counted);
  EXPECT_EQ(Snapshot(), before);

  EXPECT_EQ(PurgeTemplates(true, ProductClassList), counted);
  EXPECT_EQ(KeyNames(kTemplatesApp), kept);
  // events[i] belongs to kTemplateCases[i], since the loop above made one event for each case in
  // turn.
  for (std::size_t i = 0; i < std::size(kTemplateCases); ++i)
    EXPECT_EQ(ObjectExists(events[i]), !kTemplateCases[i].destroys) << kTemplateCases[i].name;
}

// Templates made through the shell, which records their keys itself: the product's go, a
// folder template and an ordinary event stay.
TEST_F(DetectionTest, ShellMadeTemplatesOfTheProductArePurged) {
  Register("OvEvent");
  Register("OvPlace");
  // The three templates of the product are written with and without a closing semicolon and with
  // another setting after TEMPLATE, so each form must lead the shell to record a key.
  ObjectHandle lunch = ShellCreateObject("OvEvent", "Lunch", "TEMPLATE=YES;STARTTIME=12:00", kShellDesktopId, kFailIfExists);
  ObjectHandle call = ShellCreateObject("OvEvent", "Call", "TEMPLATE=YES;", kShellDesktopId, kFailIfExists);
  ObjectHandle place = ShellCreateObject("OvPlace", "Spot", "TEMPLATE=YES", kShellDesktopId, kFailIfExists);
  ObjectHandle folder = ShellCreateObject("DSFolder", "Stack", "TEMPLATE=YES", kShellDesktopId, kFailIfExists);
  ObjectHandle ordinary = ShellCreateObject("OvEvent", "Dentist", "STARTTIME=8:00", kShellDesktopId, kFailIfExists);
  for (ObjectHandle handle : {lunch, call, place, folder, ordinary}) ASSERT_NE(handle, 0u);
  // Fixes the form of the key the shell writes, class, colon and decimal handle, which is what
  // PurgeTemplates takes apart.
  ASSERT_TRUE(KeyExists(kTemplatesApp, "OvEvent:" + std::to_string(lunch)));

  std::string before = Snapshot();
  // Lunch, Call and Spot. The folder template has a key too, but its class is not in the list, and
  // the ordinary event has no key at all.
  EXPECT_EQ(PurgeTemplates(false, ProductClassList), 3u);
  EXPECT_EQ(Snapshot(), before);

  EXPECT_EQ(PurgeTemplates(true, ProductClassList), 3u);
  for (ObjectHandle gone : {lunch, call, place}) EXPECT_FALSE(ObjectExists(gone)) << gone;
  EXPECT_TRUE(ObjectExists(folder));
  EXPECT_TRUE(ObjectExists(ordinary));
  EXPECT_EQ(KeyNames(kTemplatesApp), std::vector<std::string>{"DSFolder:" + std::to_string(folder)});
  EXPECT_EQ(PurgeTemplates(false, ProductClassList), 0u);
}

TEST_F(DetectionTest, NoTemplateListCountsNothing) {
  ASSERT_FALSE(KeyExists(kTemplatesApp, "OvEvent:1"));
  std::string before = Snapshot();
  EXPECT_EQ(PurgeTemplates(false, ProductClassList), 0u);
  // Delete mode with nothing to delete must not leave an empty application or anything else
  // behind.
  EXPECT_EQ(PurgeTemplates(true, ProductClassList), 0u);
  EXPECT_EQ(Snapshot(), before);
}

// ---- Reading names and handles -----------------------------------------------------------

TEST(DetectionText, ReadDecimalHandle) {
  struct Case {
    const char* text;
    ObjectHandle handle;
  };
  // Leading blanks and one plus sign are passed over, and reading stops at the first character
  // that is not a digit. 0 stands for no handle, and also for a number beyond 32 bits: 4294967296
  // gives 0, not the largest handle, which could belong to another object.
  const Case cases[] = {
      {"123", 123},       {"  42x", 42},        {"+7", 7},         {"", 0},
      {"abc", 0},         {"4294967295", 4294967295u}, {"4294967296", 0}, {"99999999999999999999999", 0},
      {"\t\n 9", 9},      {"0009", 9},          {"+", 0},          {"+-5", 0},
      {"12 34", 12},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string("\"") + c.text + "\"");
    EXPECT_EQ(ReadDecimalHandle(c.text), c.handle);
  }
}

// The context is the vector the test passed to WalkKeyNames; the name is copied into it as a
// string.
void CollectName(const char* name, void* context) { static_cast<std::vector<std::string>*>(context)->push_back(name); }

TEST(DetectionText, WalkKeyNamesStopsAtTheEndOrTheClosingName) {
  using namespace std::string_literals;
  struct Case {
    const char* name;
    std::string list;
    std::uint32_t length;
    std::vector<std::string> visited;
  };
  // A name is visited only if its own zero lies within the length. In "a", "bc" the zero of "bc"
  // is the fifth byte: length 4 visits "a" alone, length 5 both, although the closing name is
  // beyond it. An empty name ends the walk even if more names follow.
  const Case cases[] = {
      {"closed list", "a\0bc\0\0"s, 7, {"a", "bc"}},
      {"empty list", "\0"s, 1, {}},
      {"no bytes", "a\0\0"s, 0, {}},
      {"empty name closes the list", "a\0\0bc\0\0"s, 8, {"a"}},
      {"last name not closed", "a\0bc"s, 4, {"a"}},
      {"length ends inside a name", "a\0bc\0\0"s, 4, {"a"}},
      {"length ends after a name without the closing name", "a\0bc\0\0"s, 5, {"a", "bc"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::string> visited;
    WalkKeyNames(c.list.data(), c.length, CollectName, &visited);
    EXPECT_EQ(visited, c.visited);
  }
}

// A token that runs into the end of the work copy while the key continues cannot be known to be
// whole and is dropped: the class becomes empty, the handle 0. The answer is still true as long as
// there was a token, so callers have to compare the class and not rely on the result alone.
TEST(DetectionText, ReadTemplateKeySplitsClassAndHandle) {
  // Leading zeros lengthen the handle without changing it. "OvEvent:" and the zeros take 508
  // characters, so "123" ends at 511 and is read, while the 4 of "1234" falls outside and the
  // answer is 0 rather than a wrong 123.
  const std::string zeros(500, '0');
  struct Case {
    const char* name;
    std::string key;
    bool ok;
    std::string classToken;
    ObjectHandle handle;
  };
  const Case cases[] = {
      {"class and handle", "OvEvent:123", true, "OvEvent", 123},
      {"class only", "OvEvent", true, "OvEvent", 0},
      {"handle not a number", "OvEvent:abc", true, "OvEvent", 0},
      {"separators only", ":::", false, "", 0},
      {"empty name", "", false, "", 0},
      {"600 characters, handle near the start", "OvEvent:123:" + std::string(588, 'x'), true, "OvEvent", 123},
      {"511 characters, handle at the very end", "OvEvent:" + zeros + "123", true, "OvEvent", 123},
      {"512 characters, last digit beyond the work copy", "OvEvent:" + zeros + "1234", true, "OvEvent", 0},
      {"600 characters, handle ends before character 510", "OvEvent:" + zeros + "12:" + std::string(89, 'x'), true,
       "OvEvent", 12},
      {"600 characters, handle runs into character 511", "OvEvent:" + zeros + "1234" + std::string(88, 'x'), true,
       "OvEvent", 0},
      {"511 characters, class at the very end", std::string(504, ':') + "OvEvent", true, "OvEvent", 0},
      {"class ends just before the work copy's end", std::string(503, ':') + "OvEvent:5" + std::string(80, 'x'), true,
       "OvEvent", 0},
      {"class runs into the end of the work copy", std::string(504, ':') + "OvEventX:5", true, "", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    char classToken[kTemplateKeyWorkSize];
    // Neither 0 nor a handle of the table, so the handle must be set to 0 even when the key is
    // refused.
    ObjectHandle handle = 99;
    EXPECT_EQ(ReadTemplateKey(c.key.c_str(), classToken, sizeof classToken, &handle), c.ok);
    // For a refused key the content of the token is not promised.
    if (c.ok) {
      EXPECT_EQ(std::string(classToken), c.classToken);
    }
    EXPECT_EQ(handle, c.handle);
  }
}

// A class token longer than the caller's room gives an empty token, within the room.
TEST(DetectionText, ReadTemplateKeyStaysWithinTheClassTokenSize) {
  // Fills the buffer beforehand, so that a byte written beyond the room given can be found.
  constexpr char kGuard = 0x5A;
  struct Case {
    std::size_t size;
    const char* classToken;
  };
  // "OvEvent" and its zero need exactly 8 bytes. With 7 the token is empty rather than "OvEven",
  // since a shortened name could pass for another class. With size 0 there is no room even for a
  // zero, so there is no text to compare.
  const Case cases[] = {{8, "OvEvent"}, {7, ""}, {1, ""}, {0, nullptr}};
  for (const Case& c : cases) {
    SCOPED_TRACE("size " + std::to_string(c.size));
    char buffer[16];
    std::memset(buffer, kGuard, sizeof buffer);
    ObjectHandle handle = 0;
    EXPECT_TRUE(ReadTemplateKey("OvEvent:5", buffer, c.size, &handle));
    if (c.classToken) {
      EXPECT_STREQ(buffer, c.classToken);
    }
    // Starts at the size given, so for size 0 the whole buffer must be untouched.
    for (std::size_t i = c.size; i < sizeof buffer; ++i) ASSERT_EQ(buffer[i], kGuard) << "written past at " << i;
  }
}

}  // namespace
