// arvos: prepare and inspect an Arvos host root. Every verb, its words, options and help
// are defined once, in kVerbs; the parser, the help and the bash completion are made from it.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <list>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include <CLI/CLI.hpp>

#include "arvos/display/display.h"
#include "arvos/display/host_life.h"
#include "arvos/display/slow_calls.h"
#include "arvos/host.h"
#include "arvos/module_calls.h"
#include "arvos/text/codepage.h"
#include "tools/arvos/commands.h"
#include "tools/arvos/completion.h"

namespace {

using tool::Arguments;

constexpr const char* kDescription = "Prepares and inspects the Arvos host in $ARVOS_ROOT (default ~/.local/share/arvos).";
constexpr const char* kBadUseHint = "(arvos --help lists the commands)";

struct Group {
  const char* name;
  const char* help;
};

constexpr Group kGroups[] = {
    {"profile", "read and change the user profile"},
    {"shell", "inspect the desktop shell's classes and objects"},
};

struct Verb {
  const char* group;  // null: a verb of its own
  const char* name;
  const char* words;  // the words it takes, in order; [WORD] may be left out
  bool json;          // takes --json
  const char* help;
  int (*run)(const Arguments&);
};

constexpr Verb kVerbs[] = {
    {nullptr, "init", "", false, "create the host root, or repair what is missing of it", tool::InitCommand},
    {nullptr, "drives", "", false, "show the drive map", tool::DrivesCommand},
    {nullptr, "path", "ARVOSPATH", false, "show the Linux path of an Arvos path", tool::PathCommand},
    {nullptr, "desktop", "", false, "show the desktop in the window or the terminal until it is closed (q in the terminal)",
     tool::DesktopCommand},
    {"profile", "list", "[APP]", false, "list the applications, or the keys of APP", tool::ProfileList},
    {"profile", "get", "APP KEY", false, "show a value", tool::ProfileGet},
    {"profile", "set", "APP KEY VALUE", false, "write a text value", tool::ProfileSet},
    {"profile", "delete", "APP [KEY]", false, "delete a key, or a whole application", tool::ProfileDelete},
    {"profile", "dump", "", true, "show the whole user profile", tool::ProfileDump},
    {"shell", "classes", "", true, "list the desktop shell's registered classes", tool::ShellClasses},
    {"shell", "objects", "", true, "list the desktop objects", tool::ShellObjects},
    {"shell", "tree", "", false, "show the desktop's folders and what they hold", tool::ShellTree},
    {"shell", "create", "--from=TEMPLATE [FOLDER]", true, "make a new object from a template, on the desktop or in FOLDER",
     tool::ShellCreate},
    {"shell", "move", "OBJECT FOLDER", true, "move an object into a folder", tool::ShellMove},
    {"shell", "delete", "OBJECT", true, "destroy an object, a folder with what it holds", tool::ShellDelete},
    {"shell", "open", "OBJECT", true, "open an object, as a double click on it does", tool::ShellOpen},
};

struct WordHelp {
  const char* name;
  const char* help;
  bool anyText;                      // taken as it is even when it begins with "-": a value, not a name
  void (*names)(const Arguments&);   // the host's names the completion offers for it; null: none
};

constexpr WordHelp kWords[] = {
    {"ARVOSPATH", "an Arvos path, such as C:\\ARVOS\\DLL", false, nullptr},
    {"APP", "an application's name in the profile", false, tool::NamesOfApplications},
    {"KEY", "a key's name within the application", false, tool::NamesOfKeys},
    {"VALUE", "the text to store (its terminating zero is added); it may begin with -", true, nullptr},
    {"OBJECT", "a desktop object: its handle, or its object id such as <OVANI_CALENDAR>", false, tool::NamesOfObjects},
    {"FOLDER", "a folder object: its handle, or its object id", false, tool::NamesOfFolders},
    {"TEMPLATE", "a template object: its handle, or its object id", false, tool::NamesOfTemplates},
};

constexpr const char* kJsonHelp = "write JSON (texts as Unicode, read in code page 850)";

const char* WordHelpOf(std::string_view name) {
  for (const WordHelp& w : kWords)
    if (name == w.name) return w.help;
  return "";
}

std::vector<std::string> Split(const char* text) {
  std::istringstream in(text);
  std::vector<std::string> out;
  for (std::string word; in >> word;) out.push_back(word);
  return out;
}

bool TakesAnyText(std::string word) {
  if (word.starts_with('[')) word = word.substr(1, word.size() - 2);
  for (const WordHelp& w : kWords)
    if (word == w.name) return w.anyText;
  return false;
}

// The verb the command line names, and where its words begin; null when it names none.
const Verb* VerbOf(const std::vector<std::string>& words, std::size_t* next) {
  std::vector<std::string> names;
  for (const std::string& word : words)
    if (!word.starts_with('-')) names.push_back(word);
  for (const Verb& v : kVerbs) {
    std::size_t count = v.group ? 2 : 1;
    if (names.size() < count || names[0] != (v.group ? v.group : v.name) || (v.group && names[1] != v.name)) continue;
    *next = 0;
    for (std::size_t seen = 0; seen < count; ++(*next))
      if (!words[*next].starts_with('-')) ++seen;
    return &v;
  }
  return nullptr;
}

// Readies the words for the parser, which would take a value such as "-x" for an option: a word
// in the place of one that takes any text is preceded by "--". Returns bad use the parser lets
// through (a flag given a value, "--json=2"), else an empty text.
std::string Ready(std::vector<std::string>& words) {
  std::size_t at = 0;
  const Verb* verb = VerbOf(words, &at);
  if (!verb) return {};
  std::vector<std::string> slots = Split(verb->words);
  std::string name = verb->group ? std::string(verb->group) + " " + verb->name : verb->name;
  for (std::size_t slot = 0; at < words.size(); ++at) {
    const std::string& word = words[at];
    if (word == "--") break;
    bool anyText = slot < slots.size() && TakesAnyText(slots[slot]);
    if (word.starts_with('-') && !anyText) {
      if (verb->json && word.starts_with("--json=")) return name + ": --json takes no value";
      continue;
    }
    if (anyText && word.starts_with('-')) {
      words.insert(words.begin() + static_cast<std::ptrdiff_t>(at), "--");
      break;
    }
    ++slot;
  }
  return {};
}

// "profile list [APP] [--json]", as the help shows a verb.
std::string Synopsis(const Verb& v) {
  std::string text = v.group ? std::string(v.group) + " " + v.name : v.name;
  if (*v.words) {
    std::string words = v.words;
    std::replace(words.begin(), words.end(), '=', ' ');
    text += " " + words;
  }
  if (v.json) text += " [--json]";
  return text;
}

std::string Line(std::string synopsis, const char* help) {
  synopsis.resize(std::max<std::size_t>(synopsis.size() + 1, 30), ' ');
  return "  " + synopsis + help + "\n";
}

// The top-level help lists every verb with its words, not only the groups.
class Help : public CLI::Formatter {
 public:
  std::string make_subcommands(const CLI::App* app, CLI::AppFormatMode mode) const override {
    if (app->get_parent() != nullptr) return CLI::Formatter::make_subcommands(app, mode);
    std::string out = "\nCommands:\n";
    for (const Verb& v : kVerbs) out += Line(Synopsis(v), v.help);
    out += Line("help, --help", "show this text");
    out += Line("COMMAND --help", "show one command's words and options");
    return out;
  }
};

// Where the parser puts a verb's words before they are handed over.
struct Slots {
  std::list<std::pair<std::string, std::string>> words;  // name, word; a list keeps addresses
  std::vector<std::pair<const std::string*, CLI::Option*>> options;
};

CLI::App* GroupApp(CLI::App& app, const char* group) {
  if (!group) return &app;
  for (CLI::App* sub : app.get_subcommands({}))
    if (sub->get_name() == group) return sub;
  for (const Group& g : kGroups)
    if (std::strcmp(g.name, group) == 0) {
      CLI::App* sub = app.add_subcommand(g.name, g.help);
      sub->require_subcommand(1)->group("Commands");
      return sub;
    }
  return &app;
}

void AddVerb(CLI::App& app, const Verb& v, Arguments& arguments, int& status, std::list<Slots>& slots) {
  CLI::App* sub = GroupApp(app, v.group)->add_subcommand(v.name, v.help)->group("Commands");
  Slots& mine = slots.emplace_back();
  for (std::string word : Split(v.words)) {
    bool optional = word.front() == '[';
    if (optional) word = word.substr(1, word.size() - 2);
    // "--from=OBJECT": an option --from whose value is the word OBJECT.
    std::string flag;
    if (std::size_t equals = word.find('='); word.starts_with("--") && equals != std::string::npos) {
      flag = word.substr(0, equals);
      word = word.substr(equals + 1);
    }
    auto& slot = mine.words.emplace_back(word, std::string());
    CLI::Option* option = sub->add_option(flag.empty() ? word : flag, slot.second, WordHelpOf(word));
    if (!flag.empty()) option->type_name(word);
    if (!optional) option->required();
    mine.options.emplace_back(&slot.first, option);
  }
  if (v.json) sub->add_flag("--json", arguments.json, kJsonHelp)->multi_option_policy(CLI::MultiOptionPolicy::Throw);
  sub->callback([&arguments, &status, &mine, run = v.run] {
    for (auto [name, option] : mine.options)
      if (option->count() > 0) arguments.words[*name] = option->as<std::string>();
    // No verb works on a refused host root.
    status = tool::RootRefused() ? 1 : run(arguments);
    // A verb that ran a class's hook loaded its module, which started the trials, and may have
    // had a window shown on a thread of its own, on a display started for it: all end before
    // the static destructors run, the terminal given back.
    arvos::display::ShutDownHost();
    arvos::display::EndDisplay();
  });
}

// The commands of one level of the parser, as "a, b, c".
std::string KnownCommands(const CLI::App& level) {
  std::string known;
  for (const CLI::App* s : level.get_subcommands({})) known += (known.empty() ? "" : ", ") + s->get_name();
  return known;
}

// What bad use is reported as. The parser's own texts serve within a verb, with the verb named;
// a command missing or unknown where a verb or group is expected names those there are.
std::string BadUseText(const CLI::App& app, const std::vector<std::string>& words, const CLI::ParseError& error) {
  const CLI::App* level = &app;
  std::string path;
  for (const std::string& word : words) {
    if (word.starts_with("-")) return path + error.what();
    const CLI::App* sub = nullptr;
    for (const CLI::App* s : level->get_subcommands({}))
      if (s->get_name() == word) sub = s;
    if (!sub) return "unknown " + path + "command '" + word + "' (known: " + KnownCommands(*level) + ")";
    level = sub;
    path += word + (sub->get_subcommands({}).empty() ? ": " : " ");
    if (sub->get_subcommands({}).empty()) return path + error.what();
  }
  return path + "needs a command: " + KnownCommands(*level);
}

// A bash completion script, written from kVerbs and kWords. `_arvos_level PATH` tells what
// follows the words of PATH (the verbs of a group, a verb's options, its words and the words
// its options take) and whether PATH is a verb; for a word the host has names of, the script
// asks the command itself (`arvos --complete WORD`) on the host root the command line uses.
std::string Completion() {
  std::string top = "--help --version --bash-completion";
  for (const Verb& v : kVerbs)
    if (!v.group) top += std::string(" ") + v.name;
  for (const Group& g : kGroups) top += std::string(" ") + g.name;
  std::string cases = "    '') words='" + top + "' ;;\n";
  for (const Group& g : kGroups) {
    std::string verbs = "--help";
    for (const Verb& v : kVerbs)
      if (v.group && std::strcmp(v.group, g.name) == 0) verbs += std::string(" ") + v.name;
    cases += std::string("    ' ") + g.name + "') words='" + verbs + "' ;;\n";
  }
  for (const Verb& v : kVerbs) {
    std::string path = std::string(" ") + (v.group ? std::string(v.group) + " " : "") + v.name;
    std::string options = "--help", slots, takes;
    for (const std::string& word : Split(v.words)) {
      if (word.starts_with("--")) {
        options += " " + word.substr(0, word.find('='));
        takes += (takes.empty() ? "" : " ") + word;
      } else {
        slots += (slots.empty() ? "" : " ") + word;
      }
    }
    if (v.json) options += " --json";
    cases += "    '" + path + "') words='" + options + "' slots='" + slots + "' takes='" + takes + "'; return 0 ;;\n";
  }
  return "# bash completion for arvos, written by `arvos --bash-completion`.\n"
         "_arvos_level() {\n"
         "  words='' slots='' takes=''\n"
         "  case $1 in\n" +
         cases +
         "  esac\n"
         "  return 1\n"
         "}\n" +
         tool::kCompletionFunctions;
}

// `arvos --complete WORD [APP]`: the host's names for a word of kWords, one a line, for the
// completion; APP names the application whose keys KEY lists. Nothing for a host root that is
// not there or is refused, which the completion never makes or reports.
int CompleteWord(const std::vector<std::string>& words) {
  const WordHelp* word = nullptr;
  std::string known;
  for (const WordHelp& w : kWords) {
    if (!w.names) continue;
    known += (known.empty() ? "" : ", ") + std::string(w.name);
    if (words.size() >= 2 && words[1] == w.name) word = &w;
  }
  if (!word || words.size() > 3) {
    std::fprintf(stderr, "arvos: --complete takes a word (%s) and, for KEY, the application\n%s\n", known.c_str(),
                 kBadUseHint);
    return 2;
  }
  Arguments arguments;
  if (words.size() == 3) arguments.words["APP"] = words[2];
  if (tool::RootToComplete()) word->names(arguments);
  arvos::display::ShutDownHost();
  arvos::display::EndDisplay();
  return 0;
}

}  // namespace

namespace tool {

const std::string& Arguments::Word(const char* name) const {
  static const std::string kNone;
  auto it = words.find(name);
  return it == words.end() ? kNone : it->second;
}

}  // namespace tool

int main(int argc, char** argv) {
  // A class's hook that crashes, hangs or ends the process is named as such.
  arvos::display::WatchModuleCallsOnScreen(nullptr);
  arvos::display::StartHost();
  ::on_exit([](int code, void*) { arvos::SayModuleEnded(code); }, nullptr);
  CLI::App app(kDescription, "arvos");
  auto help = std::make_shared<Help>();
  help->label("Usage", "usage");
  help->label("[SUBCOMMAND]", "COMMAND");
  help->label("SUBCOMMAND", "COMMAND");
  app.formatter(help);
  app.set_help_flag("-h,--help", "show this text");
  app.set_version_flag("--version", std::string("arvos ") + OVANI_PACKAGE_VERSION, "show the version");
  app.require_subcommand(0, 1);
  bool completion = false;
  app.add_flag("--bash-completion", completion, "print a bash completion script for arvos");
  // Taken before the parser sees the words (below), so that a name such as "init" is never read
  // as a verb; here for the help alone.
  std::vector<std::string> completeWords;
  app.add_option("--complete", completeWords, "print the host's names the completion offers for WORD")
      ->type_name("WORD [APP]")
      ->expected(1, 2);
  Arguments arguments;
  int status = 0;
  std::list<Slots> slots;
  for (const Verb& v : kVerbs) AddVerb(app, v, arguments, status, slots);

  // Arvos texts are code page bytes and a Linux command line is UTF-8: the words are converted
  // here, at the edge, as the installer's arguments are. One that the code page cannot hold is
  // bad use: stored as its raw bytes it would read back as other characters.
  std::vector<std::string> words;
  for (int i = 1; i < argc; ++i) {
    std::optional<std::string> word = arvos::text::FromUtf8(argv[i]);
    if (!word) {
      std::fprintf(stderr, "arvos: %s; nothing was done\n", arvos::text::WhyNotHeld(argv[i]).c_str());
      return 2;
    }
    words.push_back(std::move(*word));
  }
  if (words.size() == 1 && words[0] == "help") words[0] = "--help";
  if (words.empty()) {
    std::fputs(app.help().c_str(), stderr);
    return 2;
  }
  if (words[0] == "--complete") return CompleteWord(words);
  if (std::string bad = Ready(words); !bad.empty()) {
    std::fprintf(stderr, "arvos: %s\n%s\n", bad.c_str(), kBadUseHint);
    return 2;
  }
  std::vector<std::string> reversed(words.rbegin(), words.rend());  // CLI11 takes its words last first
  try {
    app.parse(reversed);
  } catch (const CLI::CallForHelp& e) {
    return app.exit(e);
  } catch (const CLI::CallForVersion& e) {
    return app.exit(e);
  } catch (const CLI::ParseError& e) {
    std::fprintf(stderr, "arvos: %s\n%s\n", BadUseText(app, words, e).c_str(), kBadUseHint);
    return 2;
  }
  if (!completeWords.empty()) {
    std::fprintf(stderr, "arvos: --complete comes first, alone with its words\n%s\n", kBadUseHint);
    return 2;
  }
  if (completion) {
    std::fputs(Completion().c_str(), stdout);
    return 0;
  }
  if (app.get_subcommands().empty()) {
    std::fprintf(stderr, "arvos: needs a command\n%s\n", kBadUseHint);
    return 2;
  }
  return status;
}
