// The bash completions as bash runs them: the script `arvos --bash-completion` writes, whose
// names for a verb's words come from the fixture's host root through the command itself, and
// the installer's, which offers /USELIBPATH and folders.
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "boundary/shell.h"
#include "tests/support/arvos_command.h"
#include "tests/support/shell_support.h"

namespace {

using testing_support::Outcome;
using Words = std::vector<std::string>;

namespace fs = std::filesystem;

// The replies bash's completion function `function` in `script` gives for the command line
// `words` (the last one being completed), sorted, in `folder` as the current folder.
Words Replies(const std::string& script, const char* function, const Words& words, const std::string& folder,
              const testing_support::Settings& settings = {}) {
  Words argv{"/bin/bash", "-c",
             "cd \"$1\" && source \"$2\" && fn=$3 && shift 3 && COMP_WORDS=(\"$@\") && COMP_CWORD=$(($# - 1)) && "
             "$fn && printf '%s\\n' \"${COMPREPLY[@]}\"",
             "bash", folder, script, function};
  argv.insert(argv.end(), words.begin(), words.end());
  Outcome run = testing_support::RunProgram(argv, settings);
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.err, "");
  Words replies;
  std::istringstream lines(run.out);
  for (std::string line; std::getline(lines, line);)
    if (!line.empty()) replies.push_back(line);
  std::sort(replies.begin(), replies.end());
  return replies;
}

// On the desktop: the folder "Work" <WORK>, a template and an event. In the profile, beside
// what the shell keeps there: "My App" with two keys and a key holding a control byte, and
// "Café" with the key "Clé" (typed in UTF-8, stored in code page 850).
class ArvosCompletion : public testing_support::OvaniHost {
 protected:
  void SetUp() override {
    OvaniHost::SetUp();
    ASSERT_TRUE(ShellRegisterClass("OvEvent", "OVANI"));
    work_ = ShellCreateObject("DSFolder", "Work", "OBJECTID=<WORK>", "<DS_DESKTOP>", kFailIfExists);
    template_ = ShellCreateObject("OvEvent", "Lunch", "TEMPLATE=YES", "<WORK>", kFailIfExists);
    event_ = ShellCreateObject("OvEvent", "Dentist", "OBJECTID=<DENTIST>", "<DS_DESKTOP>", kFailIfExists);
    for (ObjectHandle h : {work_, template_, event_}) ASSERT_NE(h, 0u);
    for (const Words& set : {Words{"My App", "Key one", "1"}, Words{"My App", "Key2", "2"},
                             Words{"My App", "Bad\x01Key", "3"}, Words{"Café", "Clé", "4"}})
      ASSERT_EQ(testing_support::RunArvos({"profile", "set", set[0], set[1], set[2]}).status, 0) << set[0];
    Outcome written = testing_support::RunArvos({"--bash-completion"});
    ASSERT_EQ(written.status, 0) << written.err;
    script_ = WriteFile(root_ + "/arvos.bash", written.out);
  }

  Words Complete(Words words, const testing_support::Settings& settings = {}) const {
    words.insert(words.begin(), ARVOS_COMMAND);
    return Replies(script_, "_arvos", words, root_, settings);
  }

  static std::string N(ObjectHandle handle) { return std::to_string(handle); }

  std::string script_;
  ObjectHandle work_ = 0, template_ = 0, event_ = 0;
};

TEST_F(ArvosCompletion, OffersTheHostsNamesForEachWord) {
  struct Case {
    Words words;  // after the command; the last one is being completed
    Words replies;
  };
  const std::string desktop = N(arvos::Shell::kDesktop);
  const Case cases[] = {
      {{""}, {"--bash-completion", "--help", "--version", "desktop", "drives", "init", "path", "profile", "shell"}},
      {{"profile", "d"}, {"delete", "dump"}},
      {{"shell", "delete", "-"}, {"--help", "--json"}},
      // Applications and keys, quoted as a command line needs them.
      {{"profile", "get", "M"}, {"My\\ App"}},
      {{"profile", "list", "C"}, {"Café"}},
      {{"profile", "get", "My\\ App", ""}, {"Key\\ one", "Key2"}},
      {{"profile", "delete", "'My App'", "Key"}, {"Key\\ one", "Key2"}},
      {{"profile", "set", "\"My App\"", "K"}, {"Key\\ one", "Key2"}},
      {{"profile", "get", "Café", ""}, {"Clé"}},
      // A word that opened a quote of its own is completed inside it.
      {{"profile", "get", "'My A"}, {"My App"}},
      {{"profile", "get", "Nobody", ""}, {}},
      // Objects by id and handle; a folder's place takes folders only, --from templates only.
      {{"shell", "open", "\\<D"}, {"\\<DENTIST\\>", "\\<DS_DESKTOP\\>"}},
      {{"shell", "delete", "--json", "'<W"}, {"<WORK>"}},
      {{"shell", "move", N(event_), ""}, {"\\<DS_DESKTOP\\>", "\\<WORK\\>", desktop, N(work_)}},
      {{"shell", "create", "--from", ""}, {N(template_)}},
      {{"shell", "create", "--from", "=", ""}, {N(template_)}},
      {{"shell", "create", "--from", "="}, {N(template_)}},
      {{"shell", "create", "--from", N(template_), "\\<W"}, {"\\<WORK\\>"}},
      // Words that are no names of the host's.
      {{"path", ""}, {}},
      {{"profile", "set", "My\\ App", "Key2", ""}, {}},
  };
  for (const Case& c : cases) {
    std::string line;
    for (const std::string& word : c.words) line += " " + word;
    SCOPED_TRACE("arvos" + line);
    Words want = c.replies;
    std::sort(want.begin(), want.end());
    EXPECT_EQ(Complete(c.words), want);
  }
}

TEST_F(ArvosCompletion, AnObjectIsOfferedByItsIdAndItsHandle) {
  Words all = Complete({"shell", "delete", ""});
  for (const std::string& name : {std::string("\\<WORK\\>"), std::string("\\<DENTIST\\>"), N(work_), N(template_),
                                  N(event_), N(arvos::Shell::kDesktop)})
    EXPECT_NE(std::find(all.begin(), all.end(), name), all.end()) << name;
}

// A completion reads a host root and never makes, repairs or complains about one.
TEST_F(ArvosCompletion, AMissingOrRefusedRootGivesNoNamesAndIsLeftAsItIs) {
  const std::string missing = root_ + "/none";
  EXPECT_EQ(Complete({"profile", "get", ""}, {{"ARVOS_ROOT", missing}}), Words{});
  EXPECT_FALSE(fs::exists(missing));

  ASSERT_EQ(::chmod(root_.c_str(), 0770), 0);
  Outcome refused = testing_support::RunArvos({"--complete", "APP"});
  EXPECT_EQ(refused.status, 0);
  EXPECT_EQ(refused.out, "");
  EXPECT_EQ(refused.err, "");
  ASSERT_EQ(::chmod(root_.c_str(), 0700), 0);
}

TEST_F(ArvosCompletion, CompleteNamesItsWordsOrIsBadUse) {
  Outcome keys = testing_support::RunArvos({"--complete", "KEY", "Café"});
  EXPECT_EQ(keys.status, 0) << keys.err;
  EXPECT_EQ(keys.out, "Clé\n");
  for (const Words& bad : {Words{"--complete"}, Words{"--complete", "VALUE"}, Words{"--complete", "KEY", "A", "B"},
                           Words{"shell", "objects", "--complete", "APP"}}) {
    Outcome run = testing_support::RunArvos(bad);
    EXPECT_EQ(run.status, 2) << bad.back();
    EXPECT_EQ(run.out, "") << bad.back();
  }
}

// The installer's completion in a folder holding "dist" and "my folder".
class SetupCompletion : public testing_support::TempHost {
 protected:
  void SetUp() override {
    TempHost::SetUp();
    folder_ = root_ + "/work";
    fs::create_directories(folder_ + "/my folder/sub");
    fs::create_directories(folder_ + "/dist");
    WriteFile(folder_ + "/notes.txt", "not a folder");
  }

  Words Complete(Words words) const {
    words.insert(words.begin(), "ovani-setup");
    return Replies(OVANI_SOURCE_DIR "/packaging/ovani-setup.bash", "_ovani_setup", words, folder_);
  }

  std::string folder_;
};

TEST_F(SetupCompletion, OffersUseLibPathAndFolders) {
  struct Case {
    Words words;
    Words replies;
  };
  const Case cases[] = {
      {{""}, {"/USELIBPATH", "dist", "my folder"}},
      {{"/use"}, {"/USELIBPATH"}},
      {{"-"}, {"--help", "--version", "-h"}},
      {{"my"}, {"my folder"}},
      {{"my folder/"}, {"my folder/sub"}},
      // The help file's folder; /USELIBPATH is the first word's alone.
      {{"/USELIBPATH", ""}, {"dist", "my folder"}},
      {{"dist", "/USELIB"}, {}},
      {{"dist", "my"}, {"my folder"}},
      {{"dist", "dist", ""}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.words));
    Words want = c.replies;
    std::sort(want.begin(), want.end());
    EXPECT_EQ(Complete(c.words), want);
  }
}

}  // namespace
