// The arvos command, run as a real process on the fixture's host root: init and repair, path,
// the profile verbs, the exact JSON dump, help and bad use, and a damaged profile database.
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "arvos/config.h"
#include "arvos/host.h"
#include "arvos/root.h"
#include "boundary/host.h"
#include "tests/support/arvos_command.h"
#include "tests/support/lock_holder.h"
#include "tests/support/temp_host.h"

extern char** environ;

namespace {

using testing_support::Outcome;

namespace fs = std::filesystem;

using Words = std::vector<std::string>;

// What every host's profile holds from its start: the shell records the desktop's location.
const std::string kDesktopApp = "ZL_Deskscape:Location";
const std::string kDesktopPlain = "[ZL_Deskscape:Location]\n<DS_DESKTOP>=65536\n";
// Has neither the outer braces nor a final newline, so an expected dump can either close the
// object right after it or go on with a comma and more applications.
const std::string kDesktopJson = "  \"ZL_Deskscape:Location\": {\n    \"<DS_DESKTOP>\": \"65536\"\n  }";

// The command runs as a child process while this process has a host of its own, and both work on
// the root that ARVOS_ROOT names. A test can therefore write through one and check through the
// other. It calls ResetHost when it changes sides, so that this process's host does not go on with
// what it held before.
class CommandTest : public testing_support::TempHost {
 protected:
  // Runs `arvos WORDS...` in this process's environment (so with its ARVOS_ROOT), or with
  // ARVOS_ROOT set to `root` when one is given.
  static Outcome Run(const Words& words, const std::string& root = "") {
    testing_support::Settings settings;
    if (!root.empty()) settings["ARVOS_ROOT"] = root;
    return testing_support::RunArvos(words, settings);
  }

  // Joins the words with single spaces and no quotes, which is enough to name a step in a failure
  // message: the one word "new value" looks like two there.
  static std::string Shown(const Words& words) {
    std::string text = "arvos";
    for (const std::string& word : words) text += " " + word;
    return text;
  }
};

bool Contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// Stderr holds `part`; with no part, stderr is empty.
void ExpectErrors(const std::string& err, const char* part) {
  if (part) {
    EXPECT_TRUE(Contains(err, part)) << err;
  } else {
    EXPECT_EQ(err, "");
  }
}

TEST_F(CommandTest, InitCreatesTheRoot) {
  // Neither "new" nor "host" exists yet, so init has to make the whole chain of folders.
  std::string root = root_ + "/new/host";
  Outcome first = Run({"init"}, root);
  EXPECT_EQ(first.status, 0) << first.err;
  EXPECT_EQ(first.err, "");
  // The config and the library stub are compared with the host's own constants, so a change to
  // those texts needs no change here.
  EXPECT_EQ(ReadFile(root + "/arvos.conf"), arvos::DefaultConfigText());
  EXPECT_EQ(ReadFile(root + "/drive_c/ARVOS/DLL/ZLWIN.DLL"), arvos::kWindowLibraryStub);
  EXPECT_TRUE(fs::is_directory(root + "/drive_c/ARVOS/HELP"));
  EXPECT_TRUE(fs::is_regular_file(root + "/profile.db"));
  for (const char* item : {"/arvos.conf", "/drive_c/ARVOS/HELP", "/drive_c/ARVOS/DLL/ZLWIN.DLL"})
    EXPECT_TRUE(Contains(first.out, "created " + root + item + "\n")) << first.out;
  // Only the end is compared, because the "created" lines come before it and their order does not
  // matter in this test.
  EXPECT_TRUE(first.out.ends_with("host root " + root + " is ready\n")) << first.out;

  // The second run finds everything in place. Comparing its whole output shows that no "created"
  // line is printed for an item that was already there.
  Outcome again = Run({"init"}, root);
  EXPECT_EQ(again.status, 0);
  EXPECT_EQ(again.out, "host root " + root + " is ready (nothing was missing)\n");
}

// The repair has to tell a missing item from a changed one: the stub and the HELP folder are taken
// away and must come back, while the config is only edited and must keep its text.
TEST_F(CommandTest, InitRepairsWhatIsMissingAndKeepsAnEditedConfig) {
  ASSERT_EQ(Run({"init"}).status, 0);
  const std::string edited = "# mine\nversion = 21.0\ndrive C = drive_c\n";
  WriteFile(root_ + "/arvos.conf", edited);
  fs::remove(root_ + "/drive_c/ARVOS/DLL/ZLWIN.DLL");
  fs::remove_all(root_ + "/drive_c/ARVOS/HELP");

  Outcome repair = Run({"init"});
  EXPECT_EQ(repair.status, 0) << repair.err;
  // The whole output is compared, so the order counts: the folder is reported before the stub. The
  // edited config was there, so no line names it.
  EXPECT_EQ(repair.out, "created " + root_ + "/drive_c/ARVOS/HELP\n" +
                            "created " + root_ + "/drive_c/ARVOS/DLL/ZLWIN.DLL\n" +
                            "host root " + root_ + " is ready\n");
  EXPECT_EQ(ReadFile(root_ + "/drive_c/ARVOS/DLL/ZLWIN.DLL"), arvos::kWindowLibraryStub);
  EXPECT_TRUE(fs::is_directory(root_ + "/drive_c/ARVOS/HELP"));
  EXPECT_EQ(ReadFile(root_ + "/arvos.conf"), edited);
}

TEST_F(CommandTest, PathShowsTheLinuxPathWithItsCaseOnDisk) {
  struct Case {
    const char* arvosPath;
    int status;
    std::string out;
    const char* error;  // a part of stderr; null: stderr empty
  };
  ASSERT_EQ(Run({"init"}).status, 0);
  // Made directly on disk under its UTF-8 name, so that the lookup of C:\CAFÉ has a name outside
  // ASCII to match.
  fs::create_directories(root_ + "/drive_c/CAFÉ");
  // The rows that succeed check how a typed path is matched: c:\arvos\dll\zlwin.dll in small
  // letters gives drive_c/ARVOS/DLL/ZLWIN.DLL as the disk spells it, and forward slashes work like
  // backslashes. The Q: rows must end with status 1, print nothing on stdout and repeat the path
  // exactly as it was typed.
  const Case cases[] = {
      {"c:\\arvos\\dll\\zlwin.dll", 0, root_ + "/drive_c/ARVOS/DLL/ZLWIN.DLL\n", nullptr},
      {"C:\\CAFÉ", 0, root_ + "/drive_c/CAFÉ\n", nullptr},  // typed in UTF-8, like any argument
      {"C:/Arvos/Help", 0, root_ + "/drive_c/ARVOS/HELP\n", nullptr},
      {"Q:\\ARVOS\\DLL", 1, "", "'Q:\\ARVOS\\DLL' is not a valid Arvos path"},
      {"Q:\\CAFÉ", 1, "", "'Q:\\CAFÉ' is not a valid Arvos path"},  // named as typed
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.arvosPath);
    Outcome result = Run({"path", c.arvosPath});
    EXPECT_EQ(result.status, c.status);
    EXPECT_EQ(result.out, c.out);
    ExpectErrors(result.err, c.error);
  }
}

// Each step is a new process, so whatever it sees of an earlier step came through the database on
// disk. The steps build on one another: moving or removing a row changes what the later rows
// should expect.
TEST_F(CommandTest, ProfileVerbsInASession) {
  struct Step {
    Words words;
    int status;
    std::string out;
    const char* error;  // a part of stderr; null: stderr empty
  };
  // Applications and keys are listed in the order they were first written, after the desktop's own
  // entry. Case counts in names, so "app" does not find what "App" holds. Asking for something
  // absent has two outcomes: get and delete end with status 1 and a reason, while listing an
  // unknown application succeeds and prints nothing. Deleting an application without naming a key
  // removes it from the list.
  const Step steps[] = {
      {{"profile", "list"}, 0, kDesktopApp + "\n", nullptr},
      {{"profile", "set", "App", "Key", "value"}, 0, "", nullptr},
      {{"profile", "set", "App", "Other", "42"}, 0, "", nullptr},
      {{"profile", "set", "Second", "K", "v"}, 0, "", nullptr},
      {{"profile", "get", "App", "Key"}, 0, "value\n", nullptr},
      {{"profile", "list"}, 0, kDesktopApp + "\nApp\nSecond\n", nullptr},
      {{"profile", "list", "App"}, 0, "Key\nOther\n", nullptr},
      {{"profile", "set", "App", "Key", "new value"}, 0, "", nullptr},
      {{"profile", "list", "App"}, 0, "Key\nOther\n", nullptr},  // a replaced key keeps its place
      {{"profile", "get", "App", "Key"}, 0, "new value\n", nullptr},
      {{"profile", "get", "app", "Key"}, 1, "", "no key 'Key' in application 'app'"},
      {{"profile", "delete", "App", "Key"}, 0, "", nullptr},
      {{"profile", "get", "App", "Key"}, 1, "", "no key 'Key' in application 'App'"},
      {{"profile", "delete", "App", "Key"}, 1, "", "nothing to delete"},
      {{"profile", "delete", "Second"}, 0, "", nullptr},
      {{"profile", "delete", "Second"}, 1, "", "nothing to delete"},
      {{"profile", "list"}, 0, kDesktopApp + "\nApp\n", nullptr},
      {{"profile", "list", "Nobody"}, 0, "", nullptr},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(Shown(step.words));
    Outcome result = Run(step.words);
    EXPECT_EQ(result.status, step.status);
    EXPECT_EQ(result.out, step.out);
    ExpectErrors(result.err, step.error);
  }
  // The command stores a text as the host does, with its terminating zero.
  arvos::ResetHost();
  std::uint32_t size = 0;
  EXPECT_TRUE(ProfileQuerySize(UserProfile, "App", "Other", &size));
  // The two digits of "42" and the terminating zero make three bytes.
  EXPECT_EQ(size, 3u);
  EXPECT_EQ(ProfileQueryInt(UserProfile, "App", "Other", 0), 42);
}

TEST_F(CommandTest, ProfileDumpExactText) {
  struct Entry {
    const char* app;
    const char* key;
    // A std::string rather than a C string, because a value may hold zeros anywhere and its size
    // must count them: "value\0"s is 6 bytes long.
    std::string value;
  };
  struct Case {
    const char* name;
    std::vector<Entry> entries;
    Words words;
    std::string out;
  };
  using namespace std::string_literals;
  const Case cases[] = {
      {"fresh host, JSON", {}, {"profile", "dump", "--json"}, "{\n" + kDesktopJson + "\n}\n"},
      {"fresh host, plain", {}, {"profile", "dump"}, kDesktopPlain},
      {"one text, JSON", {{"App", "Key", "value\0"s}}, {"profile", "dump", "--json"},
       "{\n" + kDesktopJson + ",\n  \"App\": {\n    \"Key\": \"value\"\n  }\n}\n"},
      {"one text, plain", {{"App", "Key", "value\0"s}}, {"profile", "dump"}, kDesktopPlain + "[App]\nKey=value\n"},
      {"bytes and escapes, JSON",
       {{"App", "Text", "value\0"s},
        {"App", "Bytes", "a\x01\xC3\xA9\x7F"s},
        {"App", "Two zeros", "ab\0\0"s},
        {"Other", "Q\"\\", "x\\y\"z\0"s},
        {"Other", "Empty", ""s}},
       {"profile", "dump", "--json"},
       // Control characters as JSON escapes, bytes above 127 in code page 850 (0xC3 a box line,
       // 0xA9 the registered sign), a zero left inside by two terminating zeros.
       "{\n" + kDesktopJson +
           ",\n  \"App\": {\n    \"Text\": \"value\",\n    \"Bytes\": \"a\\u0001\u251C\u00AE\x7F\",\n"
           "    \"Two zeros\": \"ab\\u0000\"\n  },\n  \"Other\": {\n    \"Q\\\"\\\\\": \"x\\\\y\\\"z\",\n"
           "    \"Empty\": \"\"\n  }\n}\n"},
  };
  int number = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A root for each case, case1, case2 and so on, keeps one case's entries out of the next dump.
    // SetSetting also resets the host, so the writes below go to the new root, and the child
    // process finds the same root in the environment it inherits.
    SetSetting("ARVOS_ROOT", root_ + "/case" + std::to_string(++number));
    for (const Entry& e : c.entries)
      ASSERT_TRUE(ProfileWriteData(UserProfile, e.app, e.key, e.value.data(), static_cast<std::uint32_t>(e.value.size())));
    // The entries were written by this process's host, so it is reset before another process reads
    // the same database.
    arvos::ResetHost();
    Outcome result = Run(c.words);
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(result.out, c.out);
    EXPECT_EQ(result.err, "");
  }
}

TEST_F(CommandTest, HelpListsTheCommands) {
  for (const char* flag : {"--help", "help", "-h"}) {
    SCOPED_TRACE(flag);
    Outcome help = Run({flag});
    EXPECT_EQ(help.status, 0);
    EXPECT_EQ(help.err, "");
    for (const char* command : {"init", "drives", "path ARVOSPATH", "profile list", "profile get", "profile set",
                                "profile delete", "profile dump [--json]"})
      EXPECT_TRUE(Contains(help.out, command)) << command;
  }
  // No words at all counts as bad use: the usage text goes to stderr with status 2. Help that was
  // asked for goes to stdout with status 0.
  Outcome bare = Run({});
  EXPECT_EQ(bare.status, 2);
  EXPECT_EQ(bare.out, "");
  EXPECT_TRUE(Contains(bare.err, "usage: arvos")) << bare.err;

  // Each command's own help names its words and options.
  struct Case {
    Words words;
    std::vector<const char*> parts;
  };
  // The flag works after a command and after a verb below it, and the usage line then names the
  // whole path, as in "arvos profile set". Each part is searched for on its own, so the layout of
  // the help text may change.
  const Case cases[] = {
      {{"profile", "--help"}, {"usage: arvos profile", "list", "get", "set", "delete", "dump"}},
      {{"profile", "set", "--help"}, {"usage: arvos profile set", "APP", "KEY", "VALUE"}},
      {{"shell", "objects", "--help"}, {"usage: arvos shell objects", "--json"}},
      {{"path", "-h"}, {"usage: arvos path", "ARVOSPATH"}},
      {{"shell", "create", "--help"}, {"usage: arvos shell create", "--from TEMPLATE", "FOLDER", "--json"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(Shown(c.words));
    Outcome help = Run(c.words);
    EXPECT_EQ(help.status, 0);
    EXPECT_EQ(help.err, "");
    for (const char* part : c.parts) EXPECT_TRUE(Contains(help.out, part)) << part << " in\n" << help.out;
  }
}

// The desktop alone needs a display a person sees; the headless one shows nothing to close.
TEST_F(CommandTest, DesktopOnTheHeadlessDisplayIsRefused) {
  // The display is named here although the fixture sets it too, so the test states the one
  // condition it depends on.
  Outcome r = testing_support::RunArvos({"desktop"}, {{"ARVOS_DISPLAY", "headless"}});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out, "");
  EXPECT_TRUE(Contains(r.err, "the desktop needs the window or a terminal")) << r.err;
}

// A value is any text: one that begins with "-" is stored as it is, with or without "--".
TEST_F(CommandTest, ValueLookingLikeAnOptionIsStored) {
  struct Case {
    Words words;
    const char* stored;
  };
  // Only the first "--" ends the options: in the last row the second one is itself the value. The
  // row with "--json" shows that even the name of an option used by another profile verb is taken
  // as text here.
  const Case cases[] = {
      {{"profile", "set", "App", "Key", "--", "-x"}, "-x"},
      {{"profile", "set", "App", "Key", "-x"}, "-x"},
      {{"profile", "set", "App", "Key", "--json"}, "--json"},
      {{"profile", "set", "App", "Key", "-"}, "-"},
      {{"profile", "set", "App", "Key", "--", "--"}, "--"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(Shown(c.words));
    Outcome set = Run(c.words);
    ASSERT_EQ(set.status, 0) << set.err;
    Outcome get = Run({"profile", "get", "App", "Key"});
    EXPECT_EQ(get.status, 0) << get.err;
    // get adds a newline to the stored text, which is not part of the value.
    EXPECT_EQ(get.out, std::string(c.stored) + "\n");
  }
}

// Names that differ only by a zero at their end are two names, each with its value, in every
// listing.
TEST_F(CommandTest, NamesEndingInAZeroStayApart) {
  using namespace std::string_literals;
  // The s suffix keeps the final zero in the name, so plain has 3 bytes and zeroed has 4.
  const std::string plain = "Key", zeroed = "Key\0"s;
  // These writes go through the host's profile object with std::string names. A name passed as a C
  // string would end at its first zero, and the two keys would become one.
  ASSERT_TRUE(arvos::TheHost().UserProfile().Write("App", plain, "one\0"s));
  ASSERT_TRUE(arvos::TheHost().UserProfile().Write("App", zeroed, "two\0"s));
  ASSERT_TRUE(arvos::TheHost().UserProfile().Write("App\0"s, plain, "three\0"s));
  arvos::ResetHost();

  Outcome json = Run({"profile", "dump", "--json"});
  ASSERT_EQ(json.status, 0) << json.err;
  EXPECT_EQ(json.out, "{\n" + kDesktopJson +
                          ",\n  \"App\": {\n    \"Key\": \"one\",\n    \"Key\\u0000\": \"two\"\n  },\n"
                          "  \"App\\u0000\": {\n    \"Key\": \"three\"\n  }\n}\n");
  Outcome dump = Run({"profile", "dump"});
  // The plain dump and the list write the same zero as \x00, so the two names can be told apart
  // there as well.
  EXPECT_EQ(dump.out, kDesktopPlain + "[App]\nKey=one\nKey\\x00=two\n[App\\x00]\nKey=three\n");
  Outcome list = Run({"profile", "list", "App"});
  EXPECT_EQ(list.out, "Key\nKey\\x00\n");
}

TEST_F(CommandTest, BadUseExitsTwoAndTouchesNothing) {
  struct Case {
    Words words;
    const char* error;
  };
  // The start of a message says which level refused the words: "path:" for a command, "profile
  // get:" for a verb, and no such prefix when the command itself is unknown. For the repeated
  // --json only the beginning of the message is checked.
  const Case cases[] = {
      {{"frobnicate"}, "unknown command 'frobnicate' (known: init, drives, path, desktop, profile, shell)"},
      {{"--frobnicate"}, "The following argument was not expected: --frobnicate"},
      {{"init", "now"}, "init: The following argument was not expected: now"},
      {{"drives", "C"}, "drives: The following argument was not expected: C"},
      {{"path"}, "path: ARVOSPATH is required"},
      {{"path", "C:\\A", "C:\\B"}, "path: The following argument was not expected: C:\\B"},
      {{"profile"}, "profile needs a command: list, get, set, delete, dump"},
      {{"profile", "frob"}, "unknown profile command 'frob' (known: list, get, set, delete, dump)"},
      {{"profile", "list", "App", "Key"}, "profile list: The following argument was not expected: Key"},
      {{"profile", "get", "App"}, "profile get: KEY is required"},
      {{"profile", "set", "App", "Key"}, "profile set: VALUE is required"},
      {{"profile", "delete"}, "profile delete: APP is required"},
      {{"profile", "delete", "App", "Key", "More"}, "profile delete: The following argument was not expected: More"},
      {{"profile", "dump", "--xml"}, "profile dump: The following argument was not expected: --xml"},
      {{"profile", "dump", "--json", "--json"}, "profile dump: --json"},
      {{"profile", "get", "App", "-x"}, "profile get: KEY is required"},  // only a value may begin with -
      // A flag takes no value, whatever the value.
      {{"profile", "dump", "--json=2"}, "profile dump: --json takes no value"},
      {{"profile", "dump", "--json=-1"}, "profile dump: --json takes no value"},
      {{"profile", "dump", "--json=true"}, "profile dump: --json takes no value"},
      {{"shell", "objects", "--json="}, "shell objects: --json takes no value"},
  };
  // This folder does not exist before the loop and is looked for after each row, so a command that
  // made its root before it checked its words would fail the test.
  const std::string root = root_ + "/untouched";
  for (const Case& c : cases) {
    SCOPED_TRACE(Shown(c.words));
    Outcome result = Run(c.words, root);
    EXPECT_EQ(result.status, 2);
    EXPECT_EQ(result.out, "");
    EXPECT_TRUE(Contains(result.err, std::string("arvos: ") + c.error)) << result.err;
    // Besides the reason, each refusal must point to the help.
    EXPECT_TRUE(Contains(result.err, "arvos --help")) << result.err;
    EXPECT_FALSE(fs::exists(root));
  }
}

// A word the code page cannot hold is refused whole, naming it, with the status of bad use:
// stored as its bytes it would read back as other characters. Nothing is made or written.
TEST_F(CommandTest, TextTheCodePageCannotHoldIsRefused) {
  struct Case {
    Words words;
    const char* error;
  };
  // The reason quotes the whole word and then the character at fault. The row with "K\xe9" fails
  // one step earlier: the byte 0xE9 begins a UTF-8 sequence that is never completed, so there is
  // no character to name and the byte is shown as \xE9.
  const Case cases[] = {
      {{"profile", "set", "T", "K", "Vàlue€"}, "'Vàlue€' holds '€', which code page 850 does not have"},
      {{"profile", "set", "T€", "K", "v"}, "'T€' holds '€', which code page 850 does not have"},
      {{"path", "C:\\CAFÉ€"}, "'C:\\CAFÉ€' holds '€', which code page 850 does not have"},
      {{"profile", "get", "App", "K\xe9"}, "'K\\xE9' is not UTF-8"},
      // A control sequence in the text reaches no screen.
      {{"profile", "set", "T", "K", "\x1b[2J€"}, "'\\x1B[2J€' holds '€', which code page 850 does not have"},
  };
  const std::string root = root_ + "/untouched";
  for (const Case& c : cases) {
    SCOPED_TRACE(Shown(c.words));
    Outcome result = Run(c.words, root);
    EXPECT_EQ(result.status, 2);
    EXPECT_EQ(result.out, "");
    // The semicolon ends the matched part, so the reason must be complete and followed by more
    // text.
    EXPECT_TRUE(Contains(result.err, std::string("arvos: ") + c.error + ";")) << result.err;
    // The escape byte may appear only in its written form \x1B. The raw byte would let a typed
    // word control the terminal that shows the message.
    EXPECT_FALSE(Contains(result.err, "\x1b")) << result.err;
    EXPECT_FALSE(fs::exists(root));
  }
  // Letters the code page has are stored as its bytes and read back as they were typed.
  ASSERT_EQ(Run({"profile", "set", "Àpp", "Kéy", "Vàlué ü"}).status, 0);
  // get prints bytes above 127 as escapes: in code page 850 à is 0x85, é is 0x82 and ü is 0x81, so
  // "Vàlué ü" comes out as V\x85lu\x82 \x81. The JSON dump on the next line turns the same bytes
  // back into letters.
  EXPECT_EQ(Run({"profile", "get", "Àpp", "Kéy"}).out, "V\\x85lu\\x82 \\x81\n");
  EXPECT_TRUE(Contains(Run({"profile", "dump", "--json"}).out, "\"Àpp\": {\n    \"Kéy\": \"Vàlué ü\"\n  }"));
}

TEST_F(CommandTest, DamagedProfileIsReportedAndLeftAsItIs) {
  struct Damage {
    const char* name;
    // A plain function pointer is enough because the lambdas capture nothing. Each takes the good
    // bytes and returns a damaged copy.
    std::string (*damage)(const std::string& good);
  };
  // The three kinds differ in how much still looks right. The first keeps nothing of the database.
  // The second keeps the size and the first 4096 bytes and overwrites bytes 4096 to 8191 with
  // 0xFF. The third keeps the first 100 bytes and nothing after them.
  const Damage damages[] = {
      {"not a database", [](const std::string&) { return std::string("profile data, written by hand\n"); }},
      {"table page overwritten",
       [](const std::string& good) { return good.substr(0, 4096) + std::string(4096, '\xFF') + good.substr(8192); }},
      {"cut after its header", [](const std::string& good) { return good.substr(0, 100); }},
  };
  // Commands that change the profile, and init, stand beside those that read it, because any of
  // them could otherwise put a fresh database in place of the damaged one.
  const Words commands[] = {
      {"profile", "dump", "--json"}, {"profile", "dump"},      {"profile", "list"},
      {"profile", "get", "App", "Key"}, {"profile", "set", "App", "Key", "v"}, {"profile", "delete", "App"},
      {"init"},
  };
  ASSERT_EQ(Run({"init"}).status, 0);
  ASSERT_EQ(Run({"profile", "set", "App", "Key", "value"}).status, 0);
  const std::string database = root_ + "/profile.db";
  const std::string good = ReadFile(database);
  // Checked before any damage is done, since substr(8192) throws when the text is shorter than
  // that. At 12288 bytes or more there is also intact content after the overwritten part.
  ASSERT_GE(good.size(), 3 * 4096u);  // the overwritten page exists

  for (const Damage& d : damages) {
    // Made from the good bytes each time, so one kind of damage is never laid over another.
    const std::string damaged = d.damage(good);
    WriteFile(database, damaged);
    for (const Words& words : commands) {
      SCOPED_TRACE(std::string(d.name) + ": " + Shown(words));
      Outcome result = Run(words);
      EXPECT_EQ(result.status, 1);
      // Nothing that could pass for a profile, such as an empty "{}".
      EXPECT_EQ(result.out, "");
      EXPECT_TRUE(Contains(result.err, "arvos: the profile database " + database + " is damaged")) << result.err;
      // Either of these two messages would mean that the command took the damaged file for a
      // readable profile that merely lacks the entry.
      EXPECT_FALSE(Contains(result.err, "no key")) << result.err;
      EXPECT_FALSE(Contains(result.err, "nothing to delete")) << result.err;
      // Compared after each command, so the trace names the one that changed the file. The
      // comparison is made inside EXPECT_TRUE, which keeps the binary contents out of a failure
      // message.
      EXPECT_TRUE(ReadFile(database) == damaged) << "the damaged file was changed";
    }
  }
}

// Another program holding the profile's write lock: reading commands answer at once, a change
// fails within the bound with the reason, and nothing is lost once the lock is let go.
TEST_F(CommandTest, LockHeldByAnotherProgramFailsChangesNotReads) {
  using Clock = std::chrono::steady_clock;
  // Written before the lock is taken, so the reads have a value to find and the later set has one
  // that it must not replace.
  ASSERT_EQ(Run({"profile", "set", "App", "Key", "value"}).status, 0);
  testing_support::LockHolder holder(root_ + "/profile.db");
  ASSERT_TRUE(holder.Held());

  const Words reads[] = {{"profile", "get", "App", "Key"}, {"profile", "list"}, {"shell", "objects"}};
  for (const Words& words : reads) {
    SCOPED_TRACE(Shown(words));
    const auto started = Clock::now();
    Outcome result = Run(words);
    // A command that sat out the lock would need at least kLockWait, so a shorter time, process
    // start included, shows that it did not.
    EXPECT_LT(Clock::now() - started, arvos::kLockWait) << "a read waited for the lock";
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.err, "");
  }
  EXPECT_EQ(Run({"profile", "get", "App", "Key"}).out, "value\n");

  const auto started = Clock::now();
  Outcome set = Run({"profile", "set", "App", "Key", "changed"});
  // The ten seconds on top leave room for starting the process on a busy machine; the limit
  // separates a refusal from a command that hangs.
  EXPECT_LT(Clock::now() - started, arvos::kLockWait + std::chrono::seconds(10));
  EXPECT_EQ(set.status, 1);
  EXPECT_TRUE(Contains(set.err, "arvos: the profile database " + root_ + "/profile.db is locked by another program"))
      << set.err;

  // The same command that was refused must now succeed, which shows that the failed attempt left
  // the database usable.
  holder.Release();
  EXPECT_EQ(Run({"profile", "set", "App", "Key", "changed"}).status, 0);
  EXPECT_EQ(Run({"profile", "get", "App", "Key"}).out, "changed\n");
}

// The command closes the database when it ends: profile.db alone, copied without the journal,
// holds what it wrote.
TEST_F(CommandTest, ProfileFileAloneHoldsWhatWasWritten) {
  // Run returns the command's status, so the process that wrote the value has ended before the
  // file is copied.
  ASSERT_EQ(Run({"profile", "set", "App", "Key", "value"}).status, 0);
  const std::string copy = root_ + "/copy";
  fs::create_directories(copy);
  // Only this one file is copied. A value still waiting in a journal beside it would be missing
  // from the copy, and the get below would not find the key.
  fs::copy_file(root_ + "/profile.db", copy + "/profile.db");
  // The copied folder serves as a host root although it holds nothing but the database: reading a
  // profile needs no init first.
  Outcome get = Run({"profile", "get", "App", "Key"}, copy);
  EXPECT_EQ(get.status, 0) << get.err;
  EXPECT_EQ(get.out, "value\n");
}

}  // namespace
