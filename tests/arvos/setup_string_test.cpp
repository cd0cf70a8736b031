// Setup strings: what the parser accepts and refuses, and how a merge keeps the order of the
// pairs an object already has.
#include "arvos/setup_string.h"

#include <gtest/gtest.h>

#include <optional>
#include <string_view>

namespace {

using arvos::SetupPairs;

// Each row compares the whole optional list, so order and repeated keys count as well. A
// well-formed text without pairs gives an empty list, while one bad part anywhere makes the whole
// result nullopt: "A=1;=2;" does not yield its good first pair.
TEST(SetupString, Parse) {
  struct Case {
    const char* name;
    std::string_view text;
    std::optional<SetupPairs> want;  // nullopt: malformed
  };
  const Case cases[] = {
      {"empty text", "", SetupPairs{}},
      {"one pair", "ICON=4", SetupPairs{{"ICON", "4"}}},
      {"final ; optional", "A=1;B=2;", SetupPairs{{"A", "1"}, {"B", "2"}}},
      {"without final ;", "A=1;B=2", SetupPairs{{"A", "1"}, {"B", "2"}}},
      {"blanks kept in values", "TITLE= My  Place ;X=y", SetupPairs{{"TITLE", " My  Place "}, {"X", "y"}}},
      {"colons and backslashes", "EXENAME=C:\\OVANI\\OVANI.EXE;STARTUPDIR=C:",
       SetupPairs{{"EXENAME", "C:\\OVANI\\OVANI.EXE"}, {"STARTUPDIR", "C:"}}},
      {"only the first = splits", "PARAMETERS=a=b==c", SetupPairs{{"PARAMETERS", "a=b==c"}}},
      {"object ids", "OBJECTID=<OVANI_FOLDER>;LOCATION=<DS_DESKTOP>",
       SetupPairs{{"OBJECTID", "<OVANI_FOLDER>"}, {"LOCATION", "<DS_DESKTOP>"}}},
      {"empty value", "A=;B=2", SetupPairs{{"A", ""}, {"B", "2"}}},
      {";; passed over", ";;A=1;;;B=2;;", SetupPairs{{"A", "1"}, {"B", "2"}}},
      {"only semicolons", ";;;", SetupPairs{}},
      {"a repeated key stays twice, in order", "A=1;A=2", SetupPairs{{"A", "1"}, {"A", "2"}}},
      {"part without =", "A=1;JUNK;B=2", std::nullopt},
      {"text without =", "JUNK", std::nullopt},
      {"a blank part is not empty", "A=1; ;B=2", std::nullopt},
      {"empty key", "=1", std::nullopt},
      {"empty key after a good pair", "A=1;=2;", std::nullopt},
  };
  // The row's name goes into the trace because a failed comparison of pair lists would not tell
  // which text was parsed.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(arvos::ParseSetup(c.text), c.want);
  }
}

// The title's value holds an "=" and blanks at both ends, so the round trip relies on the parser
// splitting at the first "=" and trimming nothing. No semicolon follows the last pair, and an
// empty value still gets its "=".
TEST(SetupString, FormatParsesBackToTheSamePairs) {
  const SetupPairs pairs{{"OBJECTID", "<OVANI_FOLDER>"}, {"TITLE", " a=b: c "}, {"EMPTY", ""}};
  std::string text = arvos::FormatSetup(pairs);
  EXPECT_EQ(text, "OBJECTID=<OVANI_FOLDER>;TITLE= a=b: c ;EMPTY=");
  EXPECT_EQ(arvos::ParseSetup(text), pairs);
  EXPECT_EQ(arvos::FormatSetup({}), "");
}

// In the first row C=30, D=4, A=10 are merged into A, B, C: A and C change where they stand, B is
// untouched and D goes last, whatever the order of the update.
TEST(SetupString, MergeReplacesInPlaceAndAppendsNewKeys) {
  struct Case {
    const char* name;
    SetupPairs pairs, update, want;
  };
  const Case cases[] = {
      {"replaced where they stand, new ones at the end",
       {{"A", "1"}, {"B", "2"}, {"C", "3"}},
       {{"C", "30"}, {"D", "4"}, {"A", "10"}},
       {{"A", "10"}, {"B", "2"}, {"C", "30"}, {"D", "4"}}},
      {"nothing to merge", {{"A", "1"}}, {}, {{"A", "1"}}},
      {"into nothing, in the update's order", {}, {{"B", "2"}, {"A", "1"}}, {{"B", "2"}, {"A", "1"}}},
      {"a key new to the object given twice is added once, last value", {{"A", "1"}}, {{"D", "4"}, {"D", "5"}},
       {{"A", "1"}, {"D", "5"}}},
      {"an empty value replaces too", {{"A", "1"}}, {{"A", ""}}, {{"A", ""}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // MergeSetup changes its first argument, and the table is const, so each row works on a copy.
    SetupPairs pairs = c.pairs;
    arvos::MergeSetup(pairs, c.update);
    EXPECT_EQ(pairs, c.want);
  }
}

// With A given as "1" and then "2" the first one answers. B shows that an empty value is not a
// missing key, and "a" that keys compare by exact case.
TEST(SetupString, ValueIsTheFirstOfAKey) {
  const SetupPairs pairs{{"A", "1"}, {"B", ""}, {"A", "2"}};
  EXPECT_EQ(arvos::SetupValue(pairs, "A"), "1");
  EXPECT_EQ(arvos::SetupValue(pairs, "B"), "");
  EXPECT_EQ(arvos::SetupValue(pairs, "a"), std::nullopt);
  EXPECT_EQ(arvos::SetupValue(pairs, "C"), std::nullopt);
}

}  // namespace
