/*
 * Checks how configuration text turns into a HostConfig: the defaults, ordinary settings, awkward
 * or repeated lines, and drive folders resolved against the host root. Each test hands ParseConfig
 * the text, a root and the file name to use in reports. Bad lines do not stop the parse, so the
 * tests look both at the resulting settings and at what was written to stderr.
 */
#include "arvos/config.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(Config, DefaultTextGivesDefaults) {
  arvos::HostConfig config = arvos::ParseConfig(arvos::DefaultConfigText(), "/r", "arvos.conf");
  EXPECT_EQ(config.versionMajor, 20u);
  EXPECT_EQ(config.versionMinor, 45u);
  EXPECT_EQ(config.libpath, std::vector<std::string>{"C:\\ARVOS\\DLL"});
  // Relative folders are joined to the root passed in, here "/r", while Z keeps its absolute "/".
  EXPECT_EQ(config.drives.at('C'), "/r/drive_c");
  EXPECT_EQ(config.drives.at('Z'), "/");
}

TEST(Config, ReadsDrivesVersionAndLibpathAndSkipsBadLines) {
  testing::internal::CaptureStderr();
  arvos::HostConfig config = arvos::ParseConfig(
      "version = 21.3\nlibpath = C:\\A; D:\\B ;\ndrive d = data\ndrive E = /srv/e\nnonsense\ndrive 7 = /x\n", "/r",
      "arvos.conf");
  std::string errors = testing::internal::GetCapturedStderr();
  EXPECT_EQ(config.versionMajor, 21u);
  EXPECT_EQ(config.versionMinor, 3u);
  // Blanks around each folder are trimmed, and the empty piece after the last semicolon adds no
  // entry.
  EXPECT_EQ(config.libpath, (std::vector<std::string>{"C:\\A", "D:\\B"}));
  // The lower-case "d" of the text is stored under 'D', and "data" becomes "/r/data".
  EXPECT_EQ(config.drives.at('D'), "/r/data");
  EXPECT_EQ(config.drives.at('E'), "/srv/e");
  EXPECT_EQ(config.drives.count('7'), 0u);
  EXPECT_NE(errors.find("arvos.conf:5"), std::string::npos) << errors;
  EXPECT_NE(errors.find("arvos.conf:6"), std::string::npos) << errors;
}

// Awkward files: what is reported (each expected text on stderr, and no raw byte outside
// printable ASCII) and the drive map that results.
TEST(Config, AwkwardFiles) {
  struct Case {
    const char* name;
    std::string text;
    std::vector<std::string> reports;  // empty: nothing reported
    char drive;
    std::string folder;
  };
  // The binary text is given its length, 17, because it holds a zero byte that would otherwise end
  // it. The 300 x's must come back as 80 and "...". C is mapped even when no line names it, so a
  // first line for C must not count as a repetition.
  const Case cases[] = {
      {"a byte-order mark before line 1", "\xEF\xBB\xBF" "drive D = /d\n", {}, 'D', "/d"},
      {"a byte-order mark before a comment", "\xEF\xBB\xBF# note\ndrive D = /d\n", {}, 'D', "/d"},
      {"binary content: escaped, never echoed",
       std::string("\x1b]0;pwned\x07\x1b[2J\x00\xff\n", 17) + "drive D = /d\n",
       {"arvos.conf:1: not understood, skipped: \\x1B]0;pwned\\x07\\x1B[2J\\x00\\xFF"}, 'D', "/d"},
      {"a long line is cut in the report", std::string(300, 'x') + "\n",
       {"skipped: " + std::string(80, 'x') + "...\n"}, 'C', "/r/drive_c"},
      {"a drive given twice: the later line wins", "drive D = /first\n# x\ndrive d = /second\n",
       {"arvos.conf:3: drive D given again (first on line 1); this line is used"}, 'D', "/second"},
      {"a drive given three times: each repetition names the one before",
       "drive D = /1\ndrive D = /2\ndrive D = /3\n",
       {"arvos.conf:2: drive D given again (first on line 1)", "arvos.conf:3: drive D given again (first on line 2)"},
       'D', "/3"},
      {"the default drive C given once is no repetition", "drive C = /c\n", {}, 'C', "/c"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Captured anew for each case, so a report from one cannot satisfy the next.
    testing::internal::CaptureStderr();
    arvos::HostConfig config = arvos::ParseConfig(c.text, "/r", "arvos.conf");
    std::string errors = testing::internal::GetCapturedStderr();
    if (c.reports.empty()) {
      EXPECT_EQ(errors, "");
    }
    for (const std::string& report : c.reports) EXPECT_NE(errors.find(report), std::string::npos) << errors;
    // Line ends are the one control character allowed. A byte from 0x80 up fails whether char is
    // signed or not: it is either negative or above 0x7e.
    for (char byte : errors)
      EXPECT_TRUE(byte == '\n' || (byte >= 0x20 && byte < 0x7f)) << "raw byte " << int(byte) << " in " << errors;
    // at() throws for a drive that is not mapped, so a missing drive fails the test as well.
    EXPECT_EQ(config.drives.at(c.drive), c.folder);
  }
}

// A relative drive folder lies inside the host root; one whose ".." lead out of it is refused
// with file and line, and the drive is not mapped.
TEST(Config, RelativeDrivesStayInsideTheRoot) {
  struct Case {
    const char* value;
    const char* root;
    bool kept;
  };
  // What counts is where the path ends, not whether it has "..": "../r/inside" leaves "/r" and
  // comes back, so it is kept. "../rx" ends in "/rx", which begins with the same letters as "/r"
  // but lies beside it, so comparing bare prefixes would be wrong. The root may also end in a
  // slash or be relative itself.
  const Case cases[] = {
      {"data", "/r", true},          {"a/../b", "/r", true},          {".", "/r", true},
      {"../r/inside", "/r", true},   {"../../outside", "/r", false},  {"..", "/r", false},
      {"a/../../x", "/r", false},    {"../rx", "/r", false},          {"data/../..", "/r/", false},
      {"../../outside", "host", false}, {"data", "host", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.value) + " in " + c.root);
    testing::internal::CaptureStderr();
    arvos::HostConfig config = arvos::ParseConfig(std::string("drive D = ") + c.value + "\n", c.root, "arvos.conf");
    std::string errors = testing::internal::GetCapturedStderr();
    // count() rather than at(), since a refused drive has no entry at all.
    EXPECT_EQ(config.drives.count('D'), c.kept ? 1u : 0u);
    if (c.kept) {
      EXPECT_EQ(errors, "");
    } else {
      EXPECT_NE(errors.find(std::string("arvos.conf:1: drive D = ") + c.value + " leaves the host root"), std::string::npos)
          << errors;
    }
  }
}

}  // namespace
