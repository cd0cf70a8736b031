// The desktop shell on a real host root: the built-in desktop, class registration from modules
// and its enumeration through the boundary, object creation and update, setup data, templates,
// destruction of folders with what they hold, and persistence across a host restart.
#include "arvos/shell.h"

#include <cstddef>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "arvos/database.h"
#include "arvos/host.h"
#include "boundary/shell.h"
#include "tests/support/sqlite_file.h"
#include "tests/support/shell_support.h"

namespace {

namespace fs = std::filesystem;

using arvos::CreateMode;
using arvos::Shell;
using arvos::ShellClass;
using arvos::SetupPairs;
using testing_support::DecimalValue;

// Serves both as the location argument when something is created on the desktop and as the
// desktop's own key under kLocation.
constexpr const char* kDesktopId = "<DS_DESKTOP>";
// Profile application with one key per object id; its value is the object's handle in the form
// DecimalValue gives.
constexpr const char* kLocation = "ZL_Deskscape:Location";
// Profile application whose keys are "class:handle", such as "OvPlace:7", with the handle again as
// the value.
constexpr const char* kTemplates = "ZL_Deskscape:Templates";
// Holds one key for each living OvPlace object. The module's hooks keep it, not the shell, so its
// key count tells whether those hooks ran.
constexpr const char* kPlaceHandles = "Ovani:PlaceHandles";

// What Classes() gives when nothing is registered. The folder class has no module, hence the empty
// second field.
std::vector<ShellClass> BuiltIn() { return {{"DSFolder", ""}}; }

// Key names come in insertion order, so comparing this list checks which ids are recorded and also
// that no record was deleted and written again, which would move it to the end.
std::vector<std::string> LocationKeys() { return arvos::TheHost().UserProfile().KeyNames(kLocation); }

// --- The desktop and class registration ---

class ShellClasses : public testing_support::OvaniHost {};

// The desktop must be found three ways that agree: by its fixed handle, by its id through the
// boundary, and in the profile. Its location is 0, the handle of no object, since it lies in no
// folder.
TEST_F(ShellClasses, AFreshHostHasTheDesktopAndTheFolderClass) {
  EXPECT_EQ(Desktop().Classes(), BuiltIn());
  auto desktop = Desktop().Object(Shell::kDesktop);
  ASSERT_TRUE(desktop);
  EXPECT_EQ(desktop->className, "DSFolder");
  EXPECT_EQ(desktop->objectId, kDesktopId);
  EXPECT_EQ(desktop->location, 0u);
  EXPECT_EQ(ShellQueryObject(kDesktopId), Shell::kDesktop);
  EXPECT_EQ(Value(kLocation, kDesktopId), DecimalValue(Shell::kDesktop));
  EXPECT_EQ(Desktop().Objects().size(), 1u);
}

TEST_F(ShellClasses, RegistersFromAPathOrABareNameAlongLibpath) {
  // A copy in the DLL folder would let the bare name resolve in the row that expects it to fail,
  // so each row starts with only the file it installs itself.
  fs::remove(DriveC("ARVOS/DLL/OVANI.DLL"));
  struct Case {
    const char* name;
    const char* file;    // where OVANI.DLL lies, inside drive C
    const char* module;  // as registered
    bool registers;
  };
  const Case cases[] = {
      {"full path in the DLL folder", "ARVOS/DLL/OVANI.DLL", "C:\\ARVOS\\DLL\\OVANI.DLL", true},
      {"bare name along LIBPATH", "ARVOS/DLL/OVANI.DLL", "OVANI", true},
      {"full path off LIBPATH", "OVANI/OVANI.DLL", "C:\\OVANI\\OVANI.DLL", true},
      {"bare name of a module off LIBPATH", "OVANI/OVANI.DLL", "OVANI", false},
      {"full path of a missing file", "OVANI/OVANI.DLL", "C:\\OVANI\\OTHER.DLL", false},
  };
  // Each row installs its file, registers, tries the class out and undoes all of it, so that the
  // next row starts from the built-in classes and no module file.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string file = InstallOvani(c.file);
    EXPECT_EQ(ShellRegisterClass("OvPlace", c.module), c.registers);
    if (c.registers) {
      // The module is listed exactly as it was given, a bare name or a full path, not as the file
      // it was found in.
      EXPECT_EQ(Desktop().Classes(), (std::vector<ShellClass>{{"DSFolder", ""}, {"OvPlace", c.module}}));
      // The class works: an object gets made and the module's hook runs.
      ObjectHandle place = ShellCreateObject("OvPlace", "Home", "", kDesktopId, kFailIfExists);
      EXPECT_NE(place, 0u);
      // The object has to go before the next row: creation with kFailIfExists would refuse a
      // second "Home" of the same class on the desktop.
      EXPECT_TRUE(ShellDestroyObject(place));
      EXPECT_TRUE(ShellDeregisterClass("OvPlace"));
    }
    // Stands outside the branch so that it checks both cases: the deregistration took the class
    // away, or the refused registration left nothing behind.
    EXPECT_EQ(Desktop().Classes(), BuiltIn());
    fs::remove(file);
  }
}

// The rows fail at different stages: bad arguments, a file that does not load, a module without
// the class interface, and a module that lacks the class asked for. None of them may leave a row
// in the class list.
TEST_F(ShellClasses, RefusesWhatCannotBeRegistered) {
  WriteFile(DriveC("OVANI/NOTSO.DLL"), "this is a text file, not a shared object\n");
  WriteFile(DriveC("OVANI/SAMPLE.DLL"), ReadFile(SAMPLE_MODULE_1));  // loads, but holds no classes
  struct Case {
    const char* name;
    const char* className;
    const char* module;
  };
  const Case cases[] = {
      {"a class the module lacks", "NoSuchClass", "C:\\ARVOS\\DLL\\OVANI.DLL"},
      {"class names compare exactly", "ovplace", "OVANI"},
      {"a file that is not a shared object", "OvPlace", "C:\\OVANI\\NOTSO.DLL"},
      {"a shared object without the class interface", "OvPlace", "C:\\OVANI\\SAMPLE.DLL"},
      {"the built-in folder class", "DSFolder", "OVANI"},
      {"an empty class name", "", "OVANI"},
      {"an empty module name", "OvPlace", ""},
      {"no class name", nullptr, "OVANI"},
      {"no module name", "OvPlace", nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_FALSE(ShellRegisterClass(c.className, c.module));
    // Checked after every row, so a registration left behind is reported for the row that caused
    // it.
    EXPECT_EQ(Desktop().Classes(), BuiltIn());
  }
  // The class that was refused above cannot be used for an object either; 0 is the answer for no
  // object.
  EXPECT_EQ(ShellCreateObject("NoSuchClass", "x", "", kDesktopId, kFailIfExists), 0u);
}

TEST_F(ShellClasses, RegisteringAgainReplacesTheModuleInItsPlace) {
  // A second copy off LIBPATH, so that the same class can be registered first by bare name and
  // then by a full path to another file.
  InstallOvani("OVANI/OVANI.DLL");
  WriteFile(DriveC("OVANI/NOTSO.DLL"), "not a module");
  ASSERT_TRUE(Desktop().RegisterClass("OvPlace", "OVANI"));
  ASSERT_TRUE(Desktop().RegisterClass("OvAlarm", "OVANI"));

  EXPECT_TRUE(Desktop().RegisterClass("OvPlace", "C:\\OVANI\\OVANI.DLL"));
  // OvPlace stays between DSFolder and OvAlarm with its new module. Deregistering and registering
  // it again would have put it last.
  EXPECT_EQ(Desktop().Classes(),
            (std::vector<ShellClass>{{"DSFolder", ""}, {"OvPlace", "C:\\OVANI\\OVANI.DLL"}, {"OvAlarm", "OVANI"}}));
  EXPECT_NE(Desktop().CreateObject("OvPlace", "Home", "", kDesktopId, CreateMode::kFailIfExists), 0u);

  // A replacement that fails leaves the registration as it was.
  EXPECT_FALSE(Desktop().RegisterClass("OvPlace", "C:\\OVANI\\NOTSO.DLL"));
  // Index 1 is OvPlace's place in the list; it must still name the module that worked, not the
  // text file that was refused.
  EXPECT_EQ(Desktop().Classes()[1], (ShellClass{"OvPlace", "C:\\OVANI\\OVANI.DLL"}));
  // The title is another one because "Home" already exists on the desktop and kFailIfExists would
  // refuse it for that reason alone.
  EXPECT_NE(Desktop().CreateObject("OvPlace", "Work", "", kDesktopId, CreateMode::kFailIfExists), 0u);
}

// The classes are usually measured, measured again and listed; whatever changed in between, by
// this connection, another one, or a transaction rolled back, the measure and the list are the
// database's.
TEST_F(ShellClasses, ListAfterTheMeasureShowsWhatChangedInBetween) {
  InstallOvani("OVANI/OVANI.DLL");
  // Fetched before the table is built, because the row with another connection opens this same
  // file by its path.
  const std::string database = arvos::TheHost().Db().Path();
  struct Case {
    const char* what;
    std::function<void()> change;
    std::vector<ShellClass> expected;
    // When set, the measure is taken while an uncommitted registration is visible, and that
    // registration is then rolled back. A remembered measure would be wrong afterwards.
    bool measureInRolledBackRegistration = false;
  };
  const Case cases[] = {
      {"nothing", [] {}, {{"DSFolder", ""}, {"OvPlace", "OVANI"}}},
      {"a registration here", [this] { ASSERT_TRUE(Desktop().RegisterClass("OvAlarm", "OVANI")); },
       {{"DSFolder", ""}, {"OvPlace", "OVANI"}, {"OvAlarm", "OVANI"}}},
      {"a deregistration here", [this] { ASSERT_TRUE(Desktop().DeregisterClass("OvPlace")); }, {{"DSFolder", ""}}},
      {"a registration by another connection",
       [&database] {
         // This insert goes past the shell, so nothing in this process is told of it. The names
         // are cast to blobs because SQLite never treats a text value as equal to a blob.
         testing_support::QueryFile(database,
                                    "INSERT INTO shell_classes (name, module) VALUES (CAST('OvTime' AS BLOB), "
                                    "CAST('OVANI' AS BLOB)) RETURNING 1");
       },
       {{"DSFolder", ""}, {"OvPlace", "OVANI"}, {"OvTime", "OVANI"}}},
      {"a measure inside a registration that is rolled back", [] {}, {{"DSFolder", ""}, {"OvPlace", "OVANI"}}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Brings every row back to the built-in class alone, whatever the row before left registered.
    // DSFolder is skipped because the shell refuses to deregister it, which would fail the
    // assertion.
    for (const ShellClass& registered : Desktop().Classes()) {
      if (registered.name != "DSFolder") {
        ASSERT_TRUE(Desktop().DeregisterClass(registered.name));
      }
    }
    ASSERT_TRUE(Desktop().RegisterClass("OvPlace", "OVANI"));
    if (c.measureInRolledBackRegistration) {
      // Goes out of scope at the end of this block without a Commit, so OvEvent is rolled back.
      // Inside the block the count is 3: DSFolder, OvPlace and OvEvent. After it the count must be
      // 2 again.
      arvos::Transaction outer(arvos::TheHost().Db());
      ASSERT_TRUE(Desktop().RegisterClass("OvEvent", "OVANI"));
      EXPECT_EQ(Desktop().MeasureClasses().count, 3u);
    } else {
      EXPECT_EQ(Desktop().MeasureClasses().count, 2u);
    }
    // A failed ASSERT inside one of these lambdas returns from the lambda only, so the two checks
    // below still run and report as well.
    c.change();
    // The second measure comes before the list, in the order a caller would use to size a buffer
    // and then fill it; both must show the state after the change.
    EXPECT_EQ(Desktop().MeasureClasses().count, c.expected.size());
    EXPECT_EQ(Desktop().Classes(), c.expected);
  }
}

// Deregistering stops new objects of the class but leaves the existing one complete: its class
// name, its id record and the ability to destroy it.
TEST_F(ShellClasses, DeregistrationLeavesTheObjects) {
  ASSERT_TRUE(ShellRegisterClass("OvPlace", "OVANI"));
  ObjectHandle place = ShellCreateObject("OvPlace", "Home", "OBJECTID=<HOME>", kDesktopId, kFailIfExists);
  ASSERT_NE(place, 0u);

  EXPECT_TRUE(ShellDeregisterClass("OvPlace"));
  EXPECT_EQ(Desktop().Classes(), BuiltIn());
  auto kept = Desktop().Object(place);
  ASSERT_TRUE(kept);
  EXPECT_EQ(kept->className, "OvPlace");
  EXPECT_EQ(ShellQueryObject("<HOME>"), place);
  // Another title than the object kept, so the refusal can only come from the missing class.
  EXPECT_EQ(ShellCreateObject("OvPlace", "Work", "", kDesktopId, kFailIfExists), 0u);

  // The second attempt has nothing left to remove, and the folder class cannot be removed at all.
  // Both answer false and leave the list as it was.
  EXPECT_FALSE(ShellDeregisterClass("OvPlace"));
  EXPECT_FALSE(ShellDeregisterClass("DSFolder"));
  EXPECT_FALSE(ShellDeregisterClass(nullptr));
  EXPECT_EQ(Desktop().Classes(), BuiltIn());
  // An object of a class no longer registered can still go.
  EXPECT_TRUE(ShellDestroyObject(place));
  EXPECT_EQ(ShellQueryObject("<HOME>"), 0u);
}

// The chain of records ShellEnumClasses leaves in a buffer, read back.
std::vector<ShellClass> ReadChain(const void* buffer, std::uint32_t size) {
  const char* begin = static_cast<const char*>(buffer);
  // The range is half open: a pointer just past the last byte does not count as inside.
  auto inside = [&](const void* p) {
    return static_cast<const char*>(p) >= begin && static_cast<const char*>(p) < begin + size;
  };
  std::vector<ShellClass> classes;
  // The chain ends at a null next. That pointer is followed only after the current record was
  // found to lie in the buffer.
  for (auto* r = static_cast<const ShellClassRecord*>(buffer); r; r = r->next) {
    // The order matters: inside(r) is tested first, so the fields of a record outside the buffer
    // are not read.
    EXPECT_TRUE(inside(r) && inside(r->className) && inside(r->moduleName)) << "a record points out of the buffer";
    // The limit ends the walk if the records form a circle. The test registers far fewer classes,
    // and at most 17 records are collected before the loop stops.
    if (!inside(r) || classes.size() > 16) break;
    classes.push_back({r->className, r->moduleName});
  }
  return classes;
}

// Follows the calling sequence a client uses: ask for the size with a null buffer, allocate, then
// call again. The registered names differ in length, so the strings take varying room behind the
// records.
TEST_F(ShellClasses, EnumerationFillsABufferWithAChainOfRecords) {
  InstallOvani("OVANI/OVANI.DLL");
  ASSERT_TRUE(ShellRegisterClass("OvPlace", "OVANI"));
  ASSERT_TRUE(ShellRegisterClass("OvCalendar", "C:\\OVANI\\OVANI.DLL"));
  const std::vector<ShellClass> want{{"DSFolder", ""}, {"OvPlace", "OVANI"}, {"OvCalendar", "C:\\OVANI\\OVANI.DLL"}};

  // Starts at 0 to show that the size query succeeds without any room offered and writes the bytes
  // needed into this variable.
  std::uint32_t needed = 0;
  ASSERT_TRUE(ShellEnumClasses(nullptr, &needed));
  // Only a lower bound: the names and modules need room on top of the three records.
  ASSERT_GE(needed, 3 * sizeof(ShellClassRecord));
  // A plain char buffer need not be aligned for records that hold pointers, so the storage is made
  // of max_align_t. The division rounds down and the 1 makes up for it: with 32-byte units, 100
  // bytes give 3 + 1 units, or 128 bytes.
  std::vector<std::max_align_t> storage(needed / sizeof(std::max_align_t) + 1);

  // The size is both input and output, so a copy goes in and the first answer stays available for
  // comparison.
  std::uint32_t size = needed;
  ASSERT_TRUE(ShellEnumClasses(storage.data(), &size));
  EXPECT_EQ(size, needed);
  EXPECT_EQ(ReadChain(storage.data(), size), want);

  // One byte too few is the tightest failing case. The call must refuse and still write back the
  // full size, so that the caller can allocate again and retry.
  size = needed - 1;
  EXPECT_FALSE(ShellEnumClasses(storage.data(), &size));
  EXPECT_EQ(size, needed);

  EXPECT_FALSE(ShellEnumClasses(storage.data(), nullptr));
}

// --- Creating objects ---

class ShellObjects : public testing_support::OvaniHost {
 protected:
  // The base class has to prepare the host before a class can be registered on it. A failed ASSERT
  // here keeps gtest from running the test body.
  void SetUp() override {
    OvaniHost::SetUp();
    for (const char* name : {"OvPlace", "OvCalendar"}) ASSERT_TRUE(Desktop().RegisterClass(name, "OVANI"));
  }

  // Most tests create on the desktop and expect a new object, so those are the defaults; a test
  // for updates passes the option itself.
  static ObjectHandle Create(const char* className, const char* title, const char* setup,
                             const char* location = kDesktopId, std::uint32_t option = kFailIfExists) {
    return ShellCreateObject(className, title, setup, location, option);
  }

  // A missing object gives a marker pair instead of an empty list. Otherwise it would look the
  // same as an object that exists with an empty setup.
  static SetupPairs Setup(ObjectHandle handle) {
    auto o = Desktop().Object(handle);
    return o ? o->setup : SetupPairs{{"(no object)", ""}};
  }
};

TEST_F(ShellObjects, CreationRefusals) {
  // Gives the table an id that exists but belongs to a place, for the row whose location is not a
  // folder.
  ASSERT_NE(Create("OvPlace", "Home", "OBJECTID=<HOME>"), 0u);
  struct Case {
    const char* name;
    const char* className;
    const char* setup;
    const char* location;
  };
  const Case cases[] = {
      {"unregistered class", "OvTime", "OBJECTID=<NEW>", kDesktopId},
      {"no class", nullptr, "OBJECTID=<NEW>", kDesktopId},
      {"missing location", "DSFolder", "OBJECTID=<NEW>", "<NO_SUCH_FOLDER>"},
      {"no location", "DSFolder", "OBJECTID=<NEW>", nullptr},
      {"empty location", "DSFolder", "OBJECTID=<NEW>", ""},
      {"a location that is not a folder", "DSFolder", "OBJECTID=<NEW>", "<HOME>"},
      {"malformed setup: a part without =", "OvPlace", "OBJECTID=<NEW>;JUNK", kDesktopId},
      {"malformed setup: an empty key", "DSFolder", "OBJECTID=<NEW>;=x", kDesktopId},
  };
  // Both are taken before the loop and compared after every row. All rows carry OBJECTID=<NEW>, so
  // a creation that stopped halfway would show either as an extra object or as an extra id in the
  // profile.
  auto before = Desktop().Objects().size();
  auto keys = LocationKeys();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Create(c.className, "New", c.setup, c.location), 0u);
    EXPECT_EQ(Desktop().Objects().size(), before);
    EXPECT_EQ(LocationKeys(), keys);
  }
}

// A title is passed apart from the setup string, so ";" and "=" in it separate nothing. A null
// title takes the default of the class, "Place" from the module's class and "Folder" from the
// built-in one.
TEST_F(ShellObjects, TitlesAreKeptByteForByte) {
  struct Case {
    const char* name;
    const char* className;
    const char* title;
    std::string want;
  };
  const Case cases[] = {
      {"line break", "OvPlace", "Ovani\r\nPlaces", "Ovani\r\nPlaces"},
      {"blanks at the ends", "OvPlace", "  Home  ", "  Home  "},
      {"setup characters", "DSFolder", "a;b=c:<d>", "a;b=c:<d>"},
      {"bytes above ASCII", "DSFolder", "Caf\xe9 \xff", "Caf\xe9 \xff"},
      {"no title: the class's default", "OvPlace", nullptr, "Place"},
      {"no title for a folder", "DSFolder", nullptr, "Folder"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The objects of earlier rows stay on the desktop. This works because no two rows share both
    // class and title, which kFailIfExists would refuse.
    ObjectHandle handle = Create(c.className, c.title, "");
    ASSERT_NE(handle, 0u);
    EXPECT_EQ(Desktop().Object(handle)->title, c.want);
  }
}

TEST_F(ShellObjects, AnObjectIdIsRecordedInTheSameTransaction) {
  auto keys = LocationKeys();
  // Made after the first read of the profile and right before the creation, so that it sees the
  // work of that one call.
  testing_support::CommitCounter commits;
  ObjectHandle folder = Create("DSFolder", "Ovani", "OBJECTID=<OVANI_FOLDER>");
  ASSERT_NE(folder, 0u);
  // A single commit covers the object and its id record, so a failure in between cannot leave one
  // without the other.
  EXPECT_EQ(commits.Commits(), 1);
  EXPECT_EQ(Value(kLocation, "<OVANI_FOLDER>"), DecimalValue(folder));
  EXPECT_EQ(ShellQueryObject("<OVANI_FOLDER>"), folder);
  EXPECT_EQ(Desktop().Object(folder)->objectId, "<OVANI_FOLDER>");

  // Inside a folder found by its id; without an id nothing more is recorded.
  ObjectHandle place = Create("OvPlace", "Home", "ICON=4", "<OVANI_FOLDER>");
  ASSERT_NE(place, 0u);
  EXPECT_EQ(Desktop().Object(place)->location, folder);
  // Only the folder's id is expected after the keys a fresh host has; the place created without an
  // id must not appear.
  keys.push_back("<OVANI_FOLDER>");
  EXPECT_EQ(LocationKeys(), keys);
}

// With an OBJECTID in the setup the id alone decides whether the object exists. Title and location
// given with it do not take part in the search.
TEST_F(ShellObjects, UpdateIfExistsFindsAnObjectByItsId) {
  ObjectHandle folder = Create("DSFolder", "Other", "OBJECTID=<OTHER>");
  ObjectHandle calendar = Create("OvCalendar", "Old", "OBJECTID=<OVANI_CAL>;A=1;B=2");
  ASSERT_NE(folder, 0u);
  ASSERT_NE(calendar, 0u);
  auto count = Desktop().Objects().size();

  // Refused although the title "New" is free, because the id is taken. The next check shows that
  // neither the title nor A=x got through.
  EXPECT_EQ(Create("OvCalendar", "New", "OBJECTID=<OVANI_CAL>;A=x", kDesktopId, kFailIfExists), 0u);
  EXPECT_EQ(Desktop().Object(calendar)->title, "Old");

  // Found by id even when named with another title and location.
  EXPECT_EQ(Create("OvCalendar", "New\r\n", "B=20;OBJECTID=<OVANI_CAL>;C=3", "<OTHER>", kUpdateIfExists), calendar);
  auto updated = Desktop().Object(calendar);
  EXPECT_EQ(updated->title, "New\r\n");
  // The update B=20, OBJECTID, C=3 is merged into OBJECTID, A, B: B changes in its place, A stays
  // although the update does not name it, and C is added last.
  EXPECT_EQ(updated->setup, (SetupPairs{{"OBJECTID", "<OVANI_CAL>"}, {"A", "1"}, {"B", "20"}, {"C", "3"}}));
  EXPECT_EQ(Desktop().Objects().size(), count);
  EXPECT_EQ(Value(kLocation, "<OVANI_CAL>"), DecimalValue(calendar));
}

TEST_F(ShellObjects, UpdateIfExistsWithoutAnIdMatchesClassTitleAndLocation) {
  ObjectHandle sub = Create("DSFolder", "Sub", "OBJECTID=<SUB>");
  ObjectHandle home = Create("OvPlace", "Home", "A=1", "<SUB>");
  ASSERT_NE(sub, 0u);
  ASSERT_NE(home, 0u);

  // Without an id, the same class, title and location together make a match: one option refuses
  // it, the other merges the setup and answers the existing handle.
  EXPECT_EQ(Create("OvPlace", "Home", "B=2", "<SUB>", kFailIfExists), 0u);
  EXPECT_EQ(Create("OvPlace", "Home", "B=2", "<SUB>", kUpdateIfExists), home);
  EXPECT_EQ(Setup(home), (SetupPairs{{"A", "1"}, {"B", "2"}}));

  struct Case {
    const char* name;
    const char* className;
    const char* title;
    const char* location;
  };
  // Each row differs from the existing object in just one of the three parts, so each shows that
  // this part is needed for a match.
  const Case cases[] = {
      {"another title", "OvPlace", "Work", "<SUB>"},
      {"a title differing in case", "OvPlace", "HOME", "<SUB>"},
      {"another location", "OvPlace", "Home", kDesktopId},
      {"another class", "OvCalendar", "Home", "<SUB>"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto count = Desktop().Objects().size();
    // With nothing matching, kUpdateIfExists creates a new object instead of failing, so the
    // handle is new and the count goes up by one.
    ObjectHandle made = Create(c.className, c.title, "C=3", c.location, kUpdateIfExists);
    EXPECT_NE(made, 0u);
    EXPECT_NE(made, home);
    EXPECT_EQ(Desktop().Objects().size(), count + 1);
  }
  // None of the C=3 setups above may have reached the object they nearly matched.
  EXPECT_EQ(Setup(home), (SetupPairs{{"A", "1"}, {"B", "2"}}));
}

TEST_F(ShellObjects, TemplatesAreRecordedAsClassColonDecimalHandle) {
  // TEMPLATE=NO counts as no template, so this object must be missing from the key list checked
  // below.
  ObjectHandle plain = Create("OvPlace", "Plain", "TEMPLATE=NO");
  ObjectHandle place = Create("OvPlace", "Place template", "TEMPLATE=YES");
  ASSERT_NE(place, 0u);
  std::string key = "OvPlace:" + std::to_string(place);
  EXPECT_EQ(arvos::TheHost().UserProfile().KeyNames(kTemplates), std::vector<std::string>{key});
  EXPECT_EQ(Value(kTemplates, key), DecimalValue(place));

  // A later setup can make a template of an object or stop it being one.
  EXPECT_TRUE(ShellSetObjectData(place, "TEMPLATE=NO"));
  // The record is removed, not set to another value: a key under this application means that the
  // object is a template now.
  EXPECT_EQ(Value(kTemplates, key), std::nullopt);
  EXPECT_TRUE(ShellSetObjectData(plain, "TEMPLATE=YES"));
  EXPECT_EQ(Value(kTemplates, "OvPlace:" + std::to_string(plain)), DecimalValue(plain));
}

TEST_F(ShellObjects, RecordsThatStillHoldKeepTheirPlaceInTheProfile) {
  // A starts as no template while B and C are templates, so the template records begin in the
  // order B, C.
  ObjectHandle a = Create("DSFolder", "A", "OBJECTID=<A>");
  ObjectHandle b = Create("DSFolder", "B", "OBJECTID=<B>;TEMPLATE=YES");
  ObjectHandle c = Create("DSFolder", "C", "OBJECTID=<C>;TEMPLATE=YES");
  for (ObjectHandle h : {a, b, c}) ASSERT_NE(h, 0u);
  auto templateKey = [](ObjectHandle h) { return "DSFolder:" + std::to_string(h); };

  // A becomes a template: its id record stays where it was.
  ASSERT_TRUE(ShellSetObjectData(a, "TEMPLATE=YES"));
  // Had the update deleted all of A's records and written them again, <A> would now stand last,
  // since a key written after a delete goes to the end.
  EXPECT_EQ(LocationKeys(), (std::vector<std::string>{kDesktopId, "<A>", "<B>", "<C>"}));
  // B gets a new id: its template record stays where it was.
  ASSERT_TRUE(ShellSetObjectData(b, "OBJECTID=<B2>"));
  // B keeps its first place although its id changed, and A comes last because it became a template
  // only after the other two were created.
  EXPECT_EQ(arvos::TheHost().UserProfile().KeyNames(kTemplates),
            (std::vector<std::string>{templateKey(b), templateKey(c), templateKey(a)}));
  // The new id is a new key and goes last; <B> is gone, and the records of the other objects have
  // not moved.
  EXPECT_EQ(LocationKeys(), (std::vector<std::string>{kDesktopId, "<A>", "<C>", "<B2>"}));
}

TEST_F(ShellObjects, SetObjectDataMergesPairsAndOpens) {
  ObjectHandle folder = Create("DSFolder", "Ovani", "OBJECTID=<OVANI_FOLDER>;A=1;B=2");
  ASSERT_NE(folder, 0u);
  // Establishes that the folder starts closed, so that the open state seen later comes from
  // OPEN=DEFAULT.
  EXPECT_FALSE(Desktop().Object(folder)->open);

  EXPECT_TRUE(ShellSetObjectData(folder, "B=3;C=4"));
  EXPECT_EQ(Setup(folder), (SetupPairs{{"OBJECTID", "<OVANI_FOLDER>"}, {"A", "1"}, {"B", "3"}, {"C", "4"}}));

  // OPEN=DEFAULT is an action, not data: it marks the object open and does not join the stored
  // pairs, which are compared again below.
  EXPECT_TRUE(ShellSetObjectData(folder, "OPEN=DEFAULT"));
  EXPECT_TRUE(Desktop().Object(folder)->open);
  EXPECT_EQ(Setup(folder), (SetupPairs{{"OBJECTID", "<OVANI_FOLDER>"}, {"A", "1"}, {"B", "3"}, {"C", "4"}}));

  // A new id moves the object's record in the profile.
  EXPECT_TRUE(ShellSetObjectData(folder, "OBJECTID=<RENAMED>"));
  EXPECT_EQ(ShellQueryObject("<OVANI_FOLDER>"), 0u);
  EXPECT_EQ(ShellQueryObject("<RENAMED>"), folder);
  EXPECT_EQ(Value(kLocation, "<OVANI_FOLDER>"), std::nullopt);
  EXPECT_EQ(Value(kLocation, "<RENAMED>"), DecimalValue(folder));

  // An id another object holds is refused, and the object's own record stays.
  EXPECT_FALSE(ShellSetObjectData(folder, "OBJECTID=<DS_DESKTOP>;A=2"));
  // The whole update is refused, not only the id. The A=2 given with it must not be stored either,
  // which the loop below confirms by still finding "1".
  EXPECT_EQ(ShellQueryObject("<RENAMED>"), folder);
  EXPECT_EQ(Value(kLocation, "<RENAMED>"), DecimalValue(folder));
  EXPECT_EQ(Value(kLocation, kDesktopId), DecimalValue(Shell::kDesktop));

  struct Case {
    const char* name;
    ObjectHandle handle;
    const char* setup;
  };
  const Case refusals[] = {
      {"no object", 0, "A=9"},
      {"unknown handle", 0xDEAD, "A=9"},
      {"malformed setup", folder, "A=9;JUNK"},
      {"no setup", folder, nullptr},
  };
  // Every refusal is checked against the folder's A, also for handles that are not the folder's.
  // The malformed row has a good pair first, so it shows that nothing is applied before the whole
  // text has parsed.
  for (const Case& c : refusals) {
    SCOPED_TRACE(c.name);
    EXPECT_FALSE(ShellSetObjectData(c.handle, c.setup));
    EXPECT_EQ(arvos::SetupValue(Setup(folder), "A"), "1");
  }
}

TEST_F(ShellObjects, OpenDefaultAtCreationOpensWithoutStoringThePair) {
  ObjectHandle place = Create("OvPlace", "Home", "ICON=4;OPEN=DEFAULT");
  ASSERT_NE(place, 0u);
  EXPECT_TRUE(Desktop().Object(place)->open);
  // ICON remains and OPEN does not, as when the pair comes in a later update.
  EXPECT_EQ(Setup(place), (SetupPairs{{"ICON", "4"}}));
}

// The answer is 0 for an unknown, an empty and a null id alike, so a caller has a single value to
// test for.
TEST_F(ShellObjects, QueryingAnUnknownIdAnswersZero) {
  EXPECT_EQ(ShellQueryObject("<NO_SUCH_OBJECT>"), 0u);
  EXPECT_EQ(ShellQueryObject(""), 0u);
  EXPECT_EQ(ShellQueryObject(nullptr), 0u);
}

// --- Destroying objects ---

TEST_F(ShellObjects, DestroyingAFolderDestroysAllItHolds) {
  // Outer holds Inner and Loose, and Inner holds Home; Sibling lies on the desktop beside them.
  // The destruction therefore has to go down two levels and stop at the edge of Outer.
  ObjectHandle outer = Create("DSFolder", "Outer", "OBJECTID=<OUTER>");
  ObjectHandle inner = Create("DSFolder", "Inner", "OBJECTID=<INNER>;TEMPLATE=YES", "<OUTER>");
  ObjectHandle place = Create("OvPlace", "Home", "OBJECTID=<HOME>", "<INNER>");
  ObjectHandle loose = Create("OvPlace", "Loose", "", "<OUTER>");
  ObjectHandle sibling = Create("OvPlace", "Sibling", "OBJECTID=<SIBLING>");
  for (ObjectHandle h : {outer, inner, place, loose, sibling}) ASSERT_NE(h, 0u);
  auto& profile = arvos::TheHost().UserProfile();
  // Home, Loose and Sibling, one key each. Two of them must go with the folder, which leaves one.
  ASSERT_EQ(profile.KeyNames(kPlaceHandles).size(), 3u);

  EXPECT_TRUE(ShellDestroyObject(outer));
  for (ObjectHandle h : {outer, inner, place, loose}) EXPECT_FALSE(Desktop().Object(h)) << h;
  EXPECT_TRUE(Desktop().Object(sibling));
  EXPECT_EQ(LocationKeys(), (std::vector<std::string>{kDesktopId, "<SIBLING>"}));
  // Inner was a template, so its record has to go although it was destroyed only as part of Outer.
  EXPECT_EQ(profile.KeyNames(kTemplates), std::vector<std::string>{});
  // The product's destroyed hook ran for the places held, and only for them.
  EXPECT_EQ(profile.KeyNames(kPlaceHandles).size(), 1u);

  // Handles are not given out again.
  ObjectHandle next = Create("DSFolder", "Next", "");
  // Sibling was created after the four objects destroyed, so a handle above Sibling's is not one
  // of those just freed.
  EXPECT_GT(next, sibling);
}

TEST_F(ShellObjects, DestroyRefusals) {
  ObjectHandle gone = Create("DSFolder", "Gone", "");
  // Destroying it once must work, so that the last row tests a handle that was valid before and
  // not one that never existed.
  ASSERT_TRUE(ShellDestroyObject(gone));
  struct Case {
    const char* name;
    ObjectHandle handle;
  };
  const Case cases[] = {
      {"the desktop", Shell::kDesktop},
      {"no object", 0},
      {"an unknown handle", 0xDEAD},
      {"an object destroyed already", gone},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_FALSE(ShellDestroyObject(c.handle));
  }
  // The refused attempt on the desktop must not have removed its id record on the way.
  EXPECT_EQ(ShellQueryObject(kDesktopId), Shell::kDesktop);
  EXPECT_EQ(Value(kLocation, kDesktopId), DecimalValue(Shell::kDesktop));
}

// Sets an object's folder by hand, as only a damaged database has it.
void SetLocation(ObjectHandle handle, ObjectHandle location) {
  // Writes to the table directly, because this is a state to be set up past the shell's own
  // operations.
  arvos::Database& db = arvos::TheHost().Db();
  std::string sql = "UPDATE shell_objects SET location = " + std::to_string(location) +
                    " WHERE handle = " + std::to_string(handle);
  // ASSERT needs a function that returns void. On failure it leaves this helper only, and the
  // calling test goes on.
  ASSERT_TRUE(db.Exec(sql.c_str()));
}

// Folders that hold themselves or each other are destroyed once each, with the loop said, and
// the rest of the shell stays as it was.
TEST_F(ShellObjects, DestroyingFoldersInALoopEndsAndSaysSo) {
  struct Case {
    const char* name;
    int size;  // folders in the loop, each inside the one before and the first inside the last
  };
  const Case cases[] = {{"a folder inside itself", 1}, {"two folders inside each other", 2}, {"a loop of five", 5}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<ObjectHandle> loop;
    // The folders are first made side by side on the desktop and linked afterwards, since a loop
    // cannot be built by creating each folder inside an existing one.
    for (int i = 0; i < c.size; ++i) loop.push_back(Create("DSFolder", ("Loop " + std::to_string(i)).c_str(), ""));
    ObjectHandle held = Create("OvPlace", "Held", "OBJECTID=<HELD>");
    ObjectHandle sibling = Create("OvPlace", "Sibling", "");
    for (ObjectHandle h : loop) ASSERT_NE(h, 0u);
    ASSERT_NE(held, 0u);
    ASSERT_NE(sibling, 0u);
    // With size 2, folder 1 goes into folder 0, and the step after this loop puts folder 0 into
    // folder 1. With size 1 this loop does nothing and the folder ends up inside itself.
    for (int i = 1; i < c.size; ++i) SetLocation(loop[i], loop[i - 1]);
    // An ordinary object in the last folder shows that the contents are still found and destroyed
    // when the folders around them form a loop.
    SetLocation(held, loop.back());
    SetLocation(loop.front(), loop.back());

    testing::internal::CaptureStderr();
    EXPECT_TRUE(ShellDestroyObject(loop.front()));
    std::string errors = testing::internal::GetCapturedStderr();
    // The destruction succeeds, so the message on stderr is the only sign that the data was
    // damaged.
    EXPECT_NE(errors.find("lies inside itself"), std::string::npos) << errors;
    for (ObjectHandle h : loop) EXPECT_FALSE(Desktop().Object(h)) << h;
    EXPECT_FALSE(Desktop().Object(held));
    EXPECT_EQ(ShellQueryObject("<HELD>"), 0u);
    EXPECT_TRUE(Desktop().Object(sibling));
    // Sibling survived and has to be removed here, or the next row could not create another one
    // with the same title. The other names, and the id <HELD>, are free again through the
    // destruction itself.
    EXPECT_TRUE(ShellDestroyObject(sibling));
  }
}

// A chain of folders far deeper than any thread's stack allows for a recursion.
TEST_F(ShellObjects, DestroyingAVeryDeepChainOfFolders) {
  constexpr int kDepth = 60000;
  ObjectHandle top = Create("DSFolder", "Top", "");
  ASSERT_NE(top, 0u);
  // The rows are inserted with one SQL statement, which spares 60000 separate creations and their
  // commits.
  arvos::Database& db = arvos::TheHost().Db();
  // Each row's folder is the row before it: handles follow one another.
  std::string sql = "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < " +
                    std::to_string(kDepth) +
                    ") INSERT INTO shell_objects (handle, class, title, object_id, location, setup, open) "
                    "SELECT " + std::to_string(top) + " + i, CAST('DSFolder' AS BLOB), CAST('Deep' AS BLOB), NULL, " +
                    std::to_string(top) + " + i - 1, X'', 0 FROM n";
  ASSERT_TRUE(db.Exec(sql.c_str()));
  // The 60000 rows plus Top and the desktop. It makes sure that the chain is really there before
  // its destruction is tested.
  ASSERT_EQ(Desktop().Objects().size(), kDepth + 2u);
  EXPECT_TRUE(ShellDestroyObject(top));
  // Only the desktop is left, so every row was reached through the chain from Top.
  EXPECT_EQ(Desktop().Objects().size(), 1u);
}

// The desktop belongs to the shell: no setup may take its id or change its title.
TEST_F(ShellObjects, TheDesktopCannotBeChanged) {
  // Neither another id nor an empty one is accepted, as either would take away the id by which the
  // desktop is found.
  EXPECT_FALSE(ShellSetObjectData(Shell::kDesktop, "OBJECTID=<MINE>"));
  EXPECT_FALSE(ShellSetObjectData(Shell::kDesktop, "OBJECTID="));
  // kUpdateIfExists would find the desktop by its id and give it the new title; it must answer 0
  // instead of the desktop's handle.
  EXPECT_EQ(ShellCreateObject("DSFolder", "Renamed", "OBJECTID=<DS_DESKTOP>", kDesktopId, kUpdateIfExists), 0u);
  EXPECT_EQ(ShellQueryObject(kDesktopId), Shell::kDesktop);
  EXPECT_EQ(arvos::TheHost().Desktop().Object(Shell::kDesktop)->title, "Desktop");
}

// --- Persistence ---

TEST_F(ShellObjects, ClassesAndObjectsOutliveTheHost) {
  // Holds what could get lost on the way to the file: a line break in the title, an id and the
  // open state.
  ObjectHandle folder = Create("DSFolder", "Ovani\r\nFolder", "OBJECTID=<OVANI_FOLDER>;OPEN=DEFAULT");
  ObjectHandle place = Create("OvPlace", "Home", "ICON=4", "<OVANI_FOLDER>");
  ASSERT_NE(place, 0u);
  // Both lists are read before the reset, since the expected values have to come from the old
  // host.
  auto classes = Desktop().Classes();
  auto objects = Desktop().Objects();

  // Ends the host but not its files: the next use makes a new one on the same root, which has only
  // the database to go by.
  arvos::ResetHost();
  EXPECT_EQ(Desktop().Classes(), classes);
  auto again = Desktop().Objects();
  // Has to stop the test on a mismatch, because the loop uses one index for both lists.
  ASSERT_EQ(again.size(), objects.size());
  for (std::size_t i = 0; i < again.size(); ++i) {
    SCOPED_TRACE(again[i].handle);
    EXPECT_EQ(again[i].handle, objects[i].handle);
    EXPECT_EQ(again[i].className, objects[i].className);
    EXPECT_EQ(again[i].title, objects[i].title);
    EXPECT_EQ(again[i].objectId, objects[i].objectId);
    EXPECT_EQ(again[i].location, objects[i].location);
    EXPECT_EQ(again[i].setup, objects[i].setup);
    EXPECT_EQ(again[i].open, objects[i].open);
  }
  EXPECT_EQ(ShellQueryObject("<OVANI_FOLDER>"), folder);

  // The new host loads the class's module when it first needs it: the hook still runs.
  ASSERT_EQ(arvos::TheHost().UserProfile().KeyNames(kPlaceHandles).size(), 1u);
  // Destroying the folder takes the place inside it along. The key under kPlaceHandles goes away
  // only if the new host found the module from the stored registration and ran its hook.
  EXPECT_TRUE(ShellDestroyObject(folder));
  EXPECT_EQ(arvos::TheHost().UserProfile().KeyNames(kPlaceHandles).size(), 0u);
  // The class registration also works for new objects, without registering the class again after
  // the restart.
  EXPECT_NE(Create("OvPlace", "Work", ""), 0u);
}

}  // namespace
