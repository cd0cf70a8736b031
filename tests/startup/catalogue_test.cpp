// The message catalogue and placeholder formatting, in process: expansion case by case, the
// destination bounded at every size with guard bytes behind it, the load tables read in their
// order through the host (no run's trace is compared that early), every slot holding its own
// id's text, the missing-text and the caption formatted once.
#include "installer/common/texts.h"

#include <gtest/gtest.h>

#include <cstring>
#include <regex>
#include <string>
#include <vector>

#include "arvos/display/display.h"
#include "arvos/window/resources.h"
#include "installer/common/state.h"
#include "boundary/host.h"
#include "installer/resources/resources.h"
#include "installer/startup/single_installation.h"
#include "tests/support/sequence.h"
#include "tests/support/temp_host.h"

namespace {

// ---------------------------------------------------------------------------------------------
// ExpandPlaceholders

std::string Expand(const std::string& pattern, const std::vector<const char*>& arguments, std::size_t size = 4096) {
  std::vector<char> buffer(size);
  ExpandPlaceholderArray(buffer.data(), buffer.size(), pattern.c_str(), arguments.data(), arguments.size());
  return buffer.data();
}

struct ExpandCase {
  const char* name;
  const char* pattern;
  std::vector<const char*> arguments;
  const char* expected;
};

const ExpandCase kExpandCases[] = {
    {"no placeholder, copied whatever the arguments", "Ovani - Installation", {"x", "y"}, "Ovani - Installation"},
    {"empty template", "", {"x"}, ""},
    {"two percent signs give one", "100%% sure", {}, "100% sure"},
    {"percent percent digit is a percent and the digit", "%%0", {"x"}, "%0"},
    {"percent before a non-digit stays", "50% off, %a", {"x"}, "50% off, %a"},
    {"percent at the very end stays", "100%", {"x"}, "100%"},
    {"an argument holding placeholders is inserted as it is", "<%0>", {"%0%1%%", "no"}, "<%0%1%%>"},
    {"one return code for both placeholders", "code %0, HELP SYS%1", {"2", "2"}, "code 2, HELP SYS2"},
    {"placeholders in any order and repeated", "%2-%0-%1-%0", {"a", "b", "c"}, "c-a-b-a"},
    {"adjacent placeholders", "%0%1", {"ab", "cd"}, "abcd"},
    {"only one digit is read", "%12", {"a", "b"}, "b2"},
    {"a placeholder without its argument gives nothing", "[%3]", {"a"}, "[]"},
    {"an absent argument gives nothing", "[%0]", {nullptr}, "[]"},
    {"an argument no placeholder names is ignored", "%1", {"unused", "used"}, "used"},
    {"the tenth argument", "%9%0", {"0", "1", "2", "3", "4", "5", "6", "7", "8", "9"}, "90"},
    {"carriage returns and quotes are copied", "A.\r\r'%0'\r\"%0\"", {"x"}, "A.\r\r'x'\r\"x\""},
    {"an empty argument", "(%0)", {""}, "()"},
};

TEST(ExpandPlaceholders, ReplacesPlaceholdersCaseByCase) {
  for (const ExpandCase& c : kExpandCases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Expand(c.pattern, c.arguments), c.expected);
  }
}

TEST(ExpandPlaceholders, LeavesTemplateAndArgumentsUnchanged) {
  char pattern[] = "%0 and %%, %1";
  char first[] = "%1";
  char second[] = "b";
  const char* arguments[] = {first, second};
  char buffer[64];
  ExpandPlaceholderArray(buffer, sizeof buffer, pattern, arguments, 2);
  EXPECT_STREQ(buffer, "%1 and %, b");
  EXPECT_STREQ(pattern, "%0 and %%, %1");
  EXPECT_STREQ(first, "%1");
  EXPECT_STREQ(second, "b");
}

TEST(ExpandPlaceholders, ListedArgumentsCountAsPassed) {
  char buffer[64];
  char* end = ExpandPlaceholders(buffer, sizeof buffer, "%0|%1|%2", "a", "b");
  EXPECT_STREQ(buffer, "a|b|");
  EXPECT_EQ(end, buffer + std::strlen(buffer));
  ExpandPlaceholders(buffer, sizeof buffer, "[%0]");
  EXPECT_STREQ(buffer, "[]");
}

// At every destination size from 0 to past the whole text: the text is the expansion's
// beginning, cut only at its end, terminated inside the destination; the cut flag says whether
// anything was left out; the result points at the terminator; nothing is written past `size`.
TEST(ExpandPlaceholders, StaysWithinTheDestinationAtEverySize) {
  const char* pattern = "%0 x%%y %1\r\r%2 end%";
  const std::vector<const char*> arguments = {"first argument", "", "C:\\LONG\\PATH"};
  const std::string whole = Expand(pattern, arguments);
  ASSERT_EQ(whole, "first argument x%y \r\rC:\\LONG\\PATH end%");
  constexpr std::size_t kGuard = 16;
  constexpr char kGuardByte = '\xA5';
  for (std::size_t size = 0; size <= whole.size() + 2; ++size) {
    SCOPED_TRACE("destination of " + std::to_string(size) + " bytes");
    std::vector<char> buffer(size + kGuard, kGuardByte);
    bool cut = false;
    char* end = ExpandPlaceholderArray(buffer.data(), size, pattern, arguments.data(), arguments.size(), &cut);
    for (std::size_t i = size; i < buffer.size(); ++i) ASSERT_EQ(buffer[i], kGuardByte) << "written at " << i;
    if (size == 0) {
      EXPECT_EQ(end, buffer.data());
      continue;
    }
    std::size_t kept = std::min(whole.size(), size - 1);
    EXPECT_EQ(std::string(buffer.data()), whole.substr(0, kept));
    EXPECT_EQ(end, buffer.data() + kept);
    EXPECT_EQ(cut, whole.size() > size - 1);
  }
}

// ---------------------------------------------------------------------------------------------
// The catalogue

// The order in which the two tables load their texts: progress first, then general.
const std::uint32_t kLoadOrder[] = {
    1024, 1025, 1026, 1027, 1028, 1029, 1030, 1031, 1032, 1033, 1034, 1035, 1036,  //
    256,  257,  258,  259,  260,  261,  262,  266,  263,  265,  264,  268,  272,
    273,  274,  275,  276,  271,  277,  278,  270,  269,  267,
};

// The program's own resources, as the program hands them over when it starts, whatever table a
// test before this one handed over.
class MessageCatalogueTest : public testing_support::TempHost {
 protected:
  void SetUp() override {
    TempHost::SetUp();
    arvos::window::SetProgramResources(&ProgramResources);
  }
};

TEST_F(MessageCatalogueTest, TablesLoadTheirIdsInOrderThroughTheHost) {
  EnableTrace();
  LoadCatalogue(ProgressTable);
  LoadCatalogue(GeneralTable);
  // Own resources, the id, the 1024-byte load buffer.
  testing_support::Steps loads;
  for (auto id : kLoadOrder) loads.push_back({"StringLoad", {"0", std::to_string(id), "1024"}, "*", "main"});
  EXPECT_TRUE(testing_support::SameSteps(testing_support::OfOp(Trace(), "StringLoad"), loads));
}

// Each slot holds its own id's text, never a neighbour's: the texts come from the program's
// resources by id, and the one stored empty holds the missing-text.
TEST_F(MessageCatalogueTest, EverySlotHoldsItsOwnIdsText) {
  LoadCatalogue(ProgressTable);
  LoadCatalogue(GeneralTable);
  LoadCatalogue(SafeguardTable);
  std::vector<std::uint32_t> ids(std::begin(kLoadOrder), std::end(kLoadOrder));
  for (std::uint32_t i = 0; i < kSafeguardTextCount; ++i) ids.push_back(kFirstSafeguardText + i);
  for (std::uint32_t id : ids) {
    SCOPED_TRACE("message " + std::to_string(id));
    char stored[kLoadBufferSize];
    StringLoad(0, id, sizeof stored, stored);
    if (id == kTextLeftEmpty) EXPECT_STREQ(CatalogueText(id), "MRI 269 missing");
    else EXPECT_STREQ(CatalogueText(id), stored);
  }
  EXPECT_STREQ(CatalogueText(kFirstProgressText + kProgressTextCount), "") << "an id beyond the catalogue";
  EXPECT_STREQ(CatalogueText(kFirstSafeguardText + kSafeguardTextCount), "") << "an id beyond the catalogue";
}

// The safeguards' texts are catalogue messages like the Part's own: a string table that words
// one of them otherwise (a translation) is what the installer then shows.
class CatalogueTranslation : public testing_support::TempHost {
 protected:
  void TearDown() override {
    arvos::display::EndDisplay();
    arvos::window::SetProgramResources(&ProgramResources);
    TempHost::TearDown();
  }
};

TEST_F(CatalogueTranslation, ATranslatedSafeguardTextIsShownInItsPlace) {
  testing_support::Watchdog watchdog(60);
  std::vector<arvos::window::StringResource> strings(ProgramResources.strings,
                                                     ProgramResources.strings + ProgramResources.stringCount);
  for (auto& string : strings)
    if (string.id == kTextAnotherInstallation) string.text = "Une autre installation de %0 est en cours.";
  arvos::window::ResourceTable translated = ProgramResources;
  translated.strings = strings.data();
  translated.stringCount = strings.size();
  arvos::window::SetProgramResources(&translated);
  LoadCatalogue(ProgressTable);
  LoadCatalogue(GeneralTable);
  LoadCatalogue(SafeguardTable);

  SetSetting("ARVOS_FAULTS", "InstallLockAcquire=32");  // another installer holds the lock
  EnableTrace();
  AnchorHandle anchor = WindowInitialize(0);
  QueueHandle queue = QueueCreate(anchor, 0);
  ASSERT_NE(queue, 0u);
  EXPECT_FALSE(OnlyInstallation());
  QueueDestroy(queue);
  WindowTerminate(anchor);

  std::vector<std::string> boxes;
  for (const auto& row : Trace())
    if (row.op == "MessageBox" && row.args.size() > 1) boxes.push_back(row.args[1]);
  EXPECT_EQ(boxes, std::vector<std::string>{"Une autre installation de Ovani est en cours."});
}

TEST_F(MessageCatalogueTest, MissingOrEmptyTextBecomesTheMissingText) {
  const char* unknown = nullptr;
  const char* empty = nullptr;
  const char* present = nullptr;
  const CatalogueEntry table[] = {{9999, &unknown}, {kTextLeftEmpty, &empty}, {kTextProductName, &present}, {0, nullptr}};
  LoadCatalogue(table);
  EXPECT_STREQ(unknown, "MRI 9999 missing");
  EXPECT_STREQ(empty, "MRI 269 missing");
  EXPECT_STREQ(present, "Ovani");
}

TEST_F(MessageCatalogueTest, CaptionIsFormattedOnceWithTheBuildDate) {
  LoadCatalogue(GeneralTable);
  ASSERT_STREQ(CatalogueText(kTextInstallerCaption), "Ovani - Installation (%0)");
  FormatInstallerCaption();
  const std::string caption = std::string("Ovani - Installation (") + kBuildDate + ")";
  EXPECT_EQ(CatalogueText(kTextInstallerCaption), caption);
  // Nothing is left to fill: formatting again changes nothing.
  FormatInstallerCaption();
  EXPECT_EQ(CatalogueText(kTextInstallerCaption), caption);
}

TEST(MessageCatalogueBuild, DateAndTimeHaveTheirShownForms) {
  EXPECT_TRUE(std::regex_match(kBuildDate, std::regex("(Jan|Feb|Mar|Apr|May|Jun|Jul|Aug|Sep|Oct|Nov|Dec) "
                                                      "( [1-9]|[1-3][0-9]) [0-9]{4}")))
      << kBuildDate;
  EXPECT_TRUE(std::regex_match(kBuildTime, std::regex("([01][0-9]|2[0-3]):[0-5][0-9]:[0-5][0-9]"))) << kBuildTime;
}

}  // namespace
