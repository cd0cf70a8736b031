// `arvos shell ...`, run as a real process on the fixture's host root after this process has
// made classes and objects there: the exact JSON of classes and objects, the tree's nesting,
// and bad use.
#include <sstream>
#include <string>
#include <vector>

#include <iconv.h>

#include <map>

#include <nlohmann/json.hpp>

#include "boundary/profile.h"
#include "boundary/shell.h"
#include "tests/support/arvos_command.h"
#include "tests/support/shell_support.h"

namespace {

using Words = std::vector<std::string>;
using Json = nlohmann::ordered_json;

// The command's JSON output; a failure (and null) when it is not JSON.
Json Parsed(const std::string& text) {
  Json json = Json::parse(text, nullptr, false);
  if (json.is_discarded()) {
    ADD_FAILURE() << "not JSON: " << text;
    return nullptr;
  }
  return json;
}

// UTF-8 text back in code page 850, as the host stores it; "(not in code page 850)" when a
// character has no byte there.
std::string ToCodePage850(const std::string& utf8) {
  iconv_t cd = ::iconv_open("CP850", "UTF-8");
  if (cd == reinterpret_cast<iconv_t>(-1)) return "(no converter)";
  std::string out(utf8.size(), '\0');
  char* in = const_cast<char*>(utf8.data());
  char* at = out.data();
  std::size_t inLeft = utf8.size(), outLeft = out.size();
  bool ok = ::iconv(cd, &in, &inLeft, &at, &outLeft) != static_cast<std::size_t>(-1);
  ::iconv_close(cd);
  if (!ok) return "(not in code page 850)";
  out.resize(out.size() - outLeft);
  return out;
}

using testing_support::Outcome;

class ArvosShellCommand : public testing_support::OvaniHost {
 protected:
  // Runs `arvos WORDS...` with this process's environment, so on the fixture's ARVOS_ROOT.
  static Outcome Run(const Words& words) { return testing_support::RunArvos(words); }

  static ObjectHandle Create(const char* className, const char* title, const char* setup, const char* location) {
    return ShellCreateObject(className, title, setup, location, kFailIfExists);
  }
};

TEST_F(ArvosShellCommand, ClassesJsonOnAFreshHost) {
  Outcome r = Run({"shell", "classes", "--json"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(Parsed(r.out), Json::parse(R"([{"name": "DSFolder", "module": ""}])"));
  EXPECT_EQ(r.err, "");
}

TEST_F(ArvosShellCommand, ClassesJsonShowsModulesAsRegistered) {
  InstallOvani("OVANI/OVANI.DLL");
  ASSERT_TRUE(ShellRegisterClass("OvPlace", "OVANI"));
  ASSERT_TRUE(ShellRegisterClass("OvAlarm", "C:\\OVANI\\OVANI.DLL"));
  Outcome r = Run({"shell", "classes", "--json"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(Parsed(r.out), Json::parse(R"([
      {"name": "DSFolder", "module": ""},
      {"name": "OvPlace", "module": "OVANI"},
      {"name": "OvAlarm", "module": "C:\\OVANI\\OVANI.DLL"}])"));
}

// Desktop > "Ovani\r\nFolder" <OVANI_FOLDER> > "Sub" (whose id was taken away) > "Home" (open),
// and an empty folder "Empty" on the desktop.
class ArvosShellCommandWithObjects : public ArvosShellCommand {
 protected:
  void SetUp() override {
    ArvosShellCommand::SetUp();
    ASSERT_TRUE(ShellRegisterClass("OvPlace", "OVANI"));
    folder_ = Create("DSFolder", "Ovani\r\nFolder", "OBJECTID=<OVANI_FOLDER>", "<DS_DESKTOP>");
    sub_ = Create("DSFolder", "Sub", "OBJECTID=<SUB>", "<OVANI_FOLDER>");
    place_ = Create("OvPlace", "Home", "OBJECTID=<HOME>;NOTE=say \"hi\" \\;OPEN=DEFAULT", "<SUB>");
    empty_ = Create("DSFolder", "Empty", "", "<DS_DESKTOP>");
    for (ObjectHandle h : {folder_, sub_, place_, empty_}) ASSERT_NE(h, 0u);
    ASSERT_TRUE(ShellSetObjectData(sub_, "OBJECTID="));
    ASSERT_TRUE(Desktop().Object(sub_)->objectId.empty());
  }

  ObjectHandle folder_ = 0, sub_ = 0, place_ = 0, empty_ = 0;
};

TEST_F(ArvosShellCommandWithObjects, ObjectsJson) {
  Outcome r = Run({"shell", "objects", "--json"});
  EXPECT_EQ(r.status, 0) << r.err;
  auto object = [](ObjectHandle handle, const char* className, const char* title, Json objectId, Json location,
                   const char* setup, bool open) {
    return Json{{"handle", handle}, {"class", className}, {"title", title}, {"objectId", objectId},
                {"location", location}, {"setup", setup}, {"open", open}};
  };
  const Json want = {
      object(65536, "DSFolder", "Desktop", "<DS_DESKTOP>", nullptr, "OBJECTID=<DS_DESKTOP>", false),
      object(folder_, "DSFolder", "Ovani\r\nFolder", "<OVANI_FOLDER>", "<DS_DESKTOP>", "OBJECTID=<OVANI_FOLDER>", false),
      object(sub_, "DSFolder", "Sub", nullptr, "<OVANI_FOLDER>", "OBJECTID=", false),
      // A folder without an object id is named by its handle.
      object(place_, "OvPlace", "Home", "<HOME>", sub_, "OBJECTID=<HOME>;NOTE=say \"hi\" \\", true),
      object(empty_, "DSFolder", "Empty", nullptr, "<DS_DESKTOP>", "", false),
  };
  EXPECT_EQ(Parsed(r.out), want);
  EXPECT_EQ(r.err, "");
}

// Each JSON output read back with a JSON parser gives exactly the stored text: one terminating
// zero left out, the bytes above 127 read in code page 850, and nothing else changed.
TEST_F(ArvosShellCommand, JsonTextsReadBackAsStored) {
  struct Case {
    const char* name;
    std::string stored;   // without its terminating zero
    std::string unicode;  // as UTF-8
  };
  const Case cases[] = {
      {"line break", "Medical\r\nAppointment", "Medical\r\nAppointment"},
      {"quote", "say \"hi\"", "say \"hi\""},
      {"backslash", "C:\\OVANI\\", "C:\\OVANI\\"},
      {"an escape written out", "a\\x0Db", "a\\x0Db"},
      {"control characters", "\x01\t\x1F\x7F", "\x01\t\x1F\x7F"},
      {"bytes above 127", "caf\x82 \x80\x9C\xB0\xDB\xD5\xFF", "caf\u00E9 \u00C7\u00A3\u2591\u2588\u0131\u00A0"},
      {"empty", "", ""},
  };
  std::map<std::string, ObjectHandle> titled;
  for (const Case& c : cases) {
    std::string value = c.stored + '\0';
    ASSERT_TRUE(ProfileWriteData(UserProfile, "Values", c.name, value.data(), static_cast<std::uint32_t>(value.size())));
    if (c.stored.empty()) continue;  // an empty key is left out of lists; an empty title takes the class's
    ASSERT_TRUE(ProfileWriteData(UserProfile, "Keys", c.stored.c_str(), "k", 2));
    titled[c.name] = Create("DSFolder", c.stored.c_str(), "", "<DS_DESKTOP>");
    ASSERT_NE(titled[c.name], 0u);
  }
  // Every byte but zero, and a zero inside a value (only the last one ends the text).
  std::string every;
  for (int b = 1; b < 256; ++b) every += static_cast<char>(b);
  const std::string inner("ab\0c\0", 5);
  ASSERT_TRUE(ProfileWriteData(UserProfile, "Values", "every byte", every.data(), static_cast<std::uint32_t>(every.size())));
  ASSERT_TRUE(ProfileWriteData(UserProfile, "Values", "inner zero", inner.data(), static_cast<std::uint32_t>(inner.size())));

  Json profile = Parsed(Run({"profile", "dump", "--json"}).out);
  Json objects = Parsed(Run({"shell", "objects", "--json"}).out);
  std::map<ObjectHandle, std::string> titles;
  for (const Json& o : objects) titles[o.value("handle", 0u)] = o.value("title", "");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(profile["Values"][c.name].is_string());
    std::string value = profile["Values"][c.name].get<std::string>();
    EXPECT_EQ(value, c.unicode);
    EXPECT_EQ(ToCodePage850(value), c.stored);
    if (c.stored.empty()) continue;
    EXPECT_TRUE(profile["Keys"].contains(c.unicode));
    EXPECT_EQ(titles[titled[c.name]], c.unicode);
  }
  EXPECT_EQ(ToCodePage850(profile["Values"]["every byte"].get<std::string>()), every);
  EXPECT_EQ(profile["Values"]["inner zero"], std::string("ab\0c", 4));
}

TEST_F(ArvosShellCommandWithObjects, TreeShowsNestingByIndentation) {
  Outcome r = Run({"shell", "tree"});
  EXPECT_EQ(r.status, 0) << r.err;
  std::vector<std::string> lines;
  std::istringstream in(r.out);
  for (std::string line; std::getline(in, line);) lines.push_back(line);

  struct Line {
    std::size_t depth;
    std::string title, objectId, className;
    ObjectHandle handle;
  };
  const std::vector<Line> want{
      {0, "Desktop", "<DS_DESKTOP>", "DSFolder", arvos::Shell::kDesktop},
      {1, "Ovani", "<OVANI_FOLDER>", "DSFolder", folder_},
      {2, "Sub", "", "DSFolder", sub_},
      {3, "Home", "<HOME>", "OvPlace", place_},
      {1, "Empty", "", "DSFolder", empty_},
  };
  ASSERT_EQ(lines.size(), want.size()) << r.out;
  for (std::size_t i = 0; i < want.size(); ++i) {
    SCOPED_TRACE(lines[i]);
    const Line& w = want[i];
    EXPECT_EQ(lines[i].find_first_not_of(' '), w.depth * 2) << "indentation";
    EXPECT_EQ(lines[i].compare(w.depth * 2, w.title.size(), w.title), 0) << "title";
    if (!w.objectId.empty()) {
      EXPECT_NE(lines[i].find(w.objectId), std::string::npos) << "object id";
    }
    EXPECT_NE(lines[i].find(w.className), std::string::npos) << "class";
    EXPECT_NE(lines[i].find(std::to_string(w.handle)), std::string::npos) << "handle";
  }
  // A title's line break stays inside its line.
  EXPECT_EQ(lines[1].find('\r'), std::string::npos);
}

// Plain output puts no byte of a stored id or title raw on the terminal: control bytes and
// bytes above 127 show as \xHH, as the rest of plain output does.
TEST_F(ArvosShellCommand, PlainOutputEscapesIdsAndTitles) {
  const std::string hostile = "\x1B]0:pwned\x07\x1B[2J\x9B";
  const std::string escaped = "\\x1B]0:pwned\\x07\\x1B[2J\\x9B";
  const std::string setup = "OBJECTID=<" + hostile + ">";
  ASSERT_NE(Create("DSFolder", hostile.c_str(), setup.c_str(), "<DS_DESKTOP>"), 0u);
  for (const Words& words : {Words{"shell", "objects"}, Words{"shell", "tree"}}) {
    SCOPED_TRACE(words[1]);
    Outcome r = Run(words);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find("<" + escaped + ">"), std::string::npos) << r.out;
    for (char byte : r.out)
      EXPECT_TRUE(byte == '\n' || byte == '\t' || (byte >= 0x20 && byte < 0x7f)) << "raw byte " << int(byte);
  }
}

// Sets an object's folder by hand, as only a damaged database has it.
void SetLocation(ObjectHandle handle, ObjectHandle location) {
  std::string sql = "UPDATE shell_objects SET location = " + std::to_string(location) +
                    " WHERE handle = " + std::to_string(handle);
  ASSERT_TRUE(arvos::TheHost().Db().Exec(sql.c_str()));
}

// Objects the desktop does not lead to (folders inside each other) are named, and the tree of
// the rest is still shown.
TEST_F(ArvosShellCommand, TreeNamesObjectsInALoopOfFolders) {
  ObjectHandle a = Create("DSFolder", "A", "", "<DS_DESKTOP>");
  ObjectHandle b = Create("DSFolder", "B", "", "<DS_DESKTOP>");
  ObjectHandle kept = Create("DSFolder", "Kept", "", "<DS_DESKTOP>");
  SetLocation(a, b);
  SetLocation(b, a);
  Outcome r = Run({"shell", "tree"});
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.out.find("Kept  [DSFolder " + std::to_string(kept) + "]"), std::string::npos) << r.out;
  EXPECT_NE(r.err.find("objects " + std::to_string(a) + ", " + std::to_string(b) + " lie in no folder"),
            std::string::npos)
      << r.err;
}

// A chain of folders far deeper than a recursion could walk.
TEST_F(ArvosShellCommand, TreeOfAVeryDeepChainOfFolders) {
  constexpr int kDepth = 60000;
  ObjectHandle top = Create("DSFolder", "Top", "", "<DS_DESKTOP>");
  std::string sql = "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < " +
                    std::to_string(kDepth) +
                    ") INSERT INTO shell_objects (handle, class, title, object_id, location, setup, open) "
                    "SELECT " + std::to_string(top) + " + i, CAST('DSFolder' AS BLOB), CAST('Deep' AS BLOB), NULL, " +
                    std::to_string(top) + " + i - 1, X'', 0 FROM n";
  ASSERT_TRUE(arvos::TheHost().Db().Exec(sql.c_str()));
  Outcome r = Run({"shell", "tree"});
  EXPECT_EQ(r.status, 0) << r.err;
  std::size_t lines = 0;
  for (char c : r.out) lines += c == '\n';
  EXPECT_EQ(lines, kDepth + 2u);
  // The deepest line is indented no further than a shallow one, and says its depth.
  EXPECT_NE(r.out.find("(depth " + std::to_string(kDepth + 1) + ") Deep"), std::string::npos);
  EXPECT_LT(r.out.size(), 200u * (kDepth + 2));
}

TEST_F(ArvosShellCommand, BadUse) {
  const Words cases[] = {
      {"shell"},
      {"shell", "windows"},
      {"shell", "classes", "--xml"},
      {"shell", "classes", "--json", "--json"},
      {"shell", "objects", "json"},
      {"shell", "tree", "--json"},
  };
  for (const Words& words : cases) {
    std::string shown;
    for (const std::string& w : words) shown += " " + w;
    SCOPED_TRACE("arvos" + shown);
    Outcome r = Run(words);
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.out, "");
    EXPECT_NE(r.err, "");
  }
}

}  // namespace
