// A user profile that the installer finds in a bad state: a damaged profile.db, 100 000 template
// keys, and template and place keys that are malformed (no separator, no digits, handles cut
// off or beyond 32 bits, empty names). The installer reports a damaged database through the
// host and leaves it alone; detection stays right and finishes; the uninstall destroys only
// the objects that well-formed keys name and deletes the keys it is meant to.
#include <sqlite3.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "arvos/host.h"
#include "boundary/profile.h"
#include "boundary/shell.h"
#include "installer/common/catalogue.h"
#include "installer/detection/detection.h"
#include "tests/support/setup_program.h"

namespace {

using namespace testing_support;

constexpr const char* kTemplatesApp = "ZL_Deskscape:Templates";

class E2eBadInputProfile : public SetupProgram {
 protected:
  std::string Database() const { return host_ + "/profile.db"; }

  // The worker's boxes as "TEXT = ANSWER".
  static std::vector<std::string> WorkerBoxes(const Outcome& run) {
    std::vector<std::string> boxes;
    for (const TraceRow& row : OfOp(WorkerRows(run.trace), "MessageBox"))
      boxes.push_back(row.args[1] + " = " + row.result);
    return boxes;
  }

  static std::vector<std::string> KeyNames(const char* app) { return arvos::TheHost().UserProfile().KeyNames(app); }

  static bool ObjectExists(ObjectHandle handle) { return arvos::TheHost().Desktop().Object(handle).has_value(); }

  // A folder on the desktop that a key may name.
  static ObjectHandle Victim(const std::string& name) {
    ObjectHandle handle = ShellCreateObject("DSFolder", ("Victim " + name).c_str(), "", kShellDesktopId, kFailIfExists);
    EXPECT_NE(handle, 0u) << name;
    return handle;
  }

  // Template keys `prefix` + n for `count` numbers from `first`, inserted into the host's own
  // database in one transaction through one prepared statement: a fraction of a second, where
  // one synced write per key would take minutes.
  static void WriteTemplateKeys(const std::string& prefix, std::uint64_t first, int count) {
    arvos::Database& db = arvos::TheHost().Db();
    arvos::Transaction all(db);
    ASSERT_TRUE(all.Ok());
    sqlite3_stmt* raw = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(db.Handle(), "INSERT INTO profile (app, key, value) VALUES (?1, ?2, ?3)", -1, &raw,
                                 nullptr),
              SQLITE_OK);
    std::unique_ptr<sqlite3_stmt, int (*)(sqlite3_stmt*)> insert(raw, sqlite3_finalize);
    const std::string app = kTemplatesApp;
    for (int i = 0; i < count; ++i) {
      const std::string handle = std::to_string(first + static_cast<std::uint64_t>(i));
      const std::string key = prefix + handle, value = handle + '\0';
      sqlite3_bind_blob(raw, 1, app.data(), static_cast<int>(app.size()), SQLITE_STATIC);
      sqlite3_bind_blob(raw, 2, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
      sqlite3_bind_blob(raw, 3, value.data(), static_cast<int>(value.size()), SQLITE_STATIC);
      ASSERT_EQ(sqlite3_step(raw), SQLITE_DONE) << key;
      sqlite3_reset(raw);
    }
    ASSERT_TRUE(all.Commit());
  }
};

// ---- A damaged profile.db ------------------------------------------------------------------

std::string RandomBytes(std::size_t size) {
  std::string bytes(size, '\0');
  unsigned seed = 4711;
  for (char& byte : bytes) byte = static_cast<char>((seed = seed * 1103515245 + 12345) >> 16);
  return bytes;
}

// The host reports the damaged database once, naming it, and every profile and shell operation
// fails: the first registration fails, its question is answered No by default, and the
// installation stops. The file keeps its bytes.
TEST_F(E2eBadInputProfile, DamagedDatabaseIsReportedByNameAndLeftAlone) {
  for (int i = 0; i < 200; ++i)
    ASSERT_TRUE(arvos::TheHost().UserProfile().Write("Bulk", "key " + std::to_string(i), std::string(500, 'v')));
  arvos::ResetHost();
  const std::string real = ReadFile(Database());
  ASSERT_GT(real.size(), 16384u);

  struct Damage {
    const char* name;
    std::string bytes;
  };
  const Damage damages[] = {
      {"text", "This is where the profile was.\n"},
      {"random bytes", RandomBytes(32 << 10)},
      {"a real database cut in half", real.substr(0, real.size() / 2)},
      {"a real database cut inside its header", real.substr(0, 60)},
  };
  for (const Damage& d : damages) {
    SCOPED_TRACE(d.name);
    FreshHost();
    WriteFile(Database(), d.bytes);
    Outcome run = RunSetup({"/USELIBPATH"});

    const Lines& lines = run.transcript;
    auto report = FindLine(lines, Containing("arvos: the profile database " + Database() + " is damaged"));
    EXPECT_TRUE(report) << run.err;
    EXPECT_FALSE(FindLine(lines, Containing("is damaged"), report ? *report + 1 : 0)) << "reported more than once:\n"
                                                                                      << run.err;
    EXPECT_EQ(WorkerBoxes(run), std::vector<std::string>{"Unable to register Calendar class.  Continue? = NO"});
    EXPECT_EQ(LastStatus(run), "Installation did not succeed.");
    EXPECT_TRUE(FindLine(lines, Containing("dialog 6000 \"Ovani - Installation\" dismissed (2)"))) << run.err;
    EXPECT_TRUE(ReadFile(Database()) == d.bytes) << "the damaged database was changed";
  }
}

// ---- 100 000 template keys -----------------------------------------------------------------

constexpr int kManyKeys = 100000;

// Detection walks the whole list: one product key after 100 000 others is found, counted and
// purged alone; 100 000 product keys are all counted.
TEST_F(E2eBadInputProfile, HundredThousandTemplateKeysAreScannedToTheEnd) {
  WriteTemplateKeys("DSFolder:", 1000000000, kManyKeys);
  EXPECT_FALSE(IsInstalled());
  EXPECT_EQ(PurgeTemplates(false, ProductClassList), 0u);

  ObjectHandle victim = Victim("of the last key");
  const std::string key = "OvEvent:" + std::to_string(victim);
  ASSERT_TRUE(ProfileWriteString(UserProfile, kTemplatesApp, key.c_str(), "x"));
  EXPECT_TRUE(IsInstalled());
  EXPECT_EQ(PurgeTemplates(false, ProductClassList), 1u);
  EXPECT_EQ(PurgeTemplates(true, ProductClassList), 1u);
  EXPECT_FALSE(ObjectExists(victim));
  std::vector<std::string> left = KeyNames(kTemplatesApp);
  EXPECT_EQ(left.size(), static_cast<std::size_t>(kManyKeys));
  EXPECT_EQ(std::find(left.begin(), left.end(), key), left.end());
  EXPECT_FALSE(IsInstalled());

  WriteTemplateKeys("OvEvent:", 2000000000, kManyKeys);
  EXPECT_TRUE(IsInstalled());
  EXPECT_EQ(PurgeTemplates(false, ProductClassList), static_cast<std::uint32_t>(kManyKeys));
}

// The real installer among 100 000 foreign template keys: it installs, the uninstall purges
// the product's sixteen templates and none of the others, and the button says so.
TEST_F(E2eBadInputProfile, InstallerAmongHundredThousandForeignTemplates) {
  WriteTemplateKeys("DSFolder:", 1000000000, kManyKeys);
  Outcome install = RunSetup({"/USELIBPATH"});
  EXPECT_EQ(LastStatus(install), "Successfully installed.");
  EXPECT_EQ(KeyNames(kTemplatesApp).size(), static_cast<std::size_t>(kManyKeys) + 16);

  Outcome uninstall = RunSetup({}, {{"ARVOS_ANSWERS", "press:1001;yes;no"}});
  EXPECT_EQ(OfOp(ThreadRows(uninstall.trace, "main"), "ShellDestroyObject").size(), 16u + 10 + 7);
  std::vector<std::string> left = KeyNames(kTemplatesApp);
  EXPECT_EQ(left.size(), static_cast<std::size_t>(kManyKeys));
  EXPECT_TRUE(std::all_of(left.begin(), left.end(), [](const std::string& k) { return k.starts_with("DSFolder:"); }));
  EXPECT_EQ(arvos::TheHost().Desktop().Objects().size(), 1u);
  EXPECT_EQ(InstallButton(uninstall), "~Install");
}

// ---- Malformed template and place keys -----------------------------------------------------

// A key that may name a victim of its own: "{h}" stands for the victim's handle in decimal,
// "{h+2^32}" for it plus 2 to the 32nd, "{X}" for it in hexadecimal, "{X8}" for that in eight
// digits.
struct KeyCase {
  const char* name;
  std::string key;
  bool destroys;  // the victim goes
  bool deleted;   // the key goes (place keys all go, with their application)
};

const std::string kZeros498(498, '0');
const std::string kZeros600(600, '0');

// Each list starts with an empty name: it must hide none of the names after it.
const KeyCase kTemplateKeys[] = {
    {"an empty name", "", false, false},
    {"class and handle", "OvEvent:{h}", true, true},
    {"no separator", "OvEvent{h}", false, false},
    {"a handle that is not digits", "OvEvent:x{h}", false, true},
    {"blanks and a sign before the handle", "OvEvent: +{h}", true, true},
    {"a handle beyond 32 bits that would wrap to the victim", "OvEvent:{h+2^32}", false, true},
    {"a handle whose last digits the 511-character limit cuts off", "OvEvent:" + kZeros498 + "{h}99", false, true},
    {"an empty class", ":{h}", false, false},
    {"the class alone", "OvEvent", false, true},
};

const KeyCase kPlaceKeys[] = {
    {"an empty name", "", false, true},
    {"the handle in hexadecimal", "{X}", true, true},
    {"a handle beyond 32 bits", "1{X8}", false, true},
    {"a handle beyond 32 bits after 0x", "0x1{X8}", false, true},
    {"600 leading zeros: still the same number", kZeros600 + "{X}", true, true},
    {"the handle in decimal, read as another number", "{h}", false, true},
    {"0x alone", "0x", false, true},
    {"a sign alone", "-", false, true},
};

std::string KeyFor(std::string key, ObjectHandle handle) {
  char hex[16], hex8[16];
  std::snprintf(hex, sizeof hex, "%X", static_cast<unsigned>(handle));
  std::snprintf(hex8, sizeof hex8, "%08X", static_cast<unsigned>(handle));
  const std::pair<std::string, std::string> fields[] = {
      {"{h+2^32}", std::to_string(std::uint64_t{handle} + (std::uint64_t{1} << 32))},
      {"{h}", std::to_string(handle)},
      {"{X8}", hex8},
      {"{X}", hex},
  };
  for (const auto& [name, value] : fields)
    if (auto at = key.find(name); at != std::string::npos) key.replace(at, name.size(), value);
  return key;
}

TEST_F(E2eBadInputProfile, UninstallActsOnlyOnWellFormedKeys) {
  struct Written {
    const KeyCase* c;
    ObjectHandle victim;
    std::string key;
  };
  std::vector<Written> templates, places;
  for (const KeyCase& c : kTemplateKeys) {
    ObjectHandle victim = Victim(std::string("template ") + c.name);
    templates.push_back({&c, victim, KeyFor(c.key, victim)});
    ASSERT_TRUE(ProfileWriteString(UserProfile, kTemplatesApp, templates.back().key.c_str(), "x")) << c.name;
  }
  ASSERT_EQ(templates[6].key.size(), 8u + 498 + 5 + 2) << "the cut must fall inside the handle";
  for (const KeyCase& c : kPlaceKeys) {
    ObjectHandle victim = Victim(std::string("place ") + c.name);
    places.push_back({&c, victim, KeyFor(c.key, victim)});
    ASSERT_TRUE(ProfileWriteString(UserProfile, kPlaceHandlesApp, places.back().key.c_str(), "x")) << c.name;
  }
  Outcome run = RunSetup({}, {{"ARVOS_ANSWERS", "press:1001;yes;no"}});
  EXPECT_EQ(LastStatus(run), "(none)");  // no install worker ran

  for (const Written& w : templates) {
    SCOPED_TRACE(std::string("template key: ") + w.c->name);
    EXPECT_EQ(ObjectExists(w.victim), !w.c->destroys);
    std::vector<std::string> keys = KeyNames(kTemplatesApp);
    EXPECT_EQ(std::find(keys.begin(), keys.end(), w.key) == keys.end(), w.c->deleted);
  }
  for (const Written& w : places) {
    SCOPED_TRACE(std::string("place key: ") + w.c->name);
    EXPECT_EQ(ObjectExists(w.victim), !w.c->destroys);
  }
  std::uint32_t size = 0;
  EXPECT_FALSE(ProfileQuerySize(UserProfile, kPlaceHandlesApp, nullptr, &size));
}

}  // namespace
