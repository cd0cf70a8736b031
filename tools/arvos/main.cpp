// arvos: prepare and inspect an Arvos host root.
#include <cstdio>
#include <cstring>
#include <string>

#include "tools/arvos/commands.h"

namespace {

constexpr const char* kUsage =
    "usage: arvos COMMAND [ARGUMENTS]\n"
    "\n"
    "Prepares and inspects the Arvos host in $ARVOS_ROOT (default ~/.local/share/arvos).\n"
    "\n"
    "  init                          create the host root, or repair what is missing of it\n"
    "  drives                        show the drive map\n"
    "  path ARVOSPATH                show the Linux path of an Arvos path\n"
    "  profile list [APP]            list the applications, or the keys of APP\n"
    "  profile get APP KEY           show a value\n"
    "  profile set APP KEY VALUE     write a text value\n"
    "  profile delete APP [KEY]      delete a key, or a whole application\n"
    "  profile dump [--json]         show the whole user profile\n"
    "  shell classes [--json]        list the desktop shell's registered classes\n"
    "  shell objects [--json]        list the desktop objects\n"
    "  shell tree                    show the desktop's folders and what they hold\n"
    "  help, --help                  show this text\n";

struct Command {
  const char* name;
  int (*run)(const tool::Words&);
};

constexpr Command kCommands[] = {
    {"init", tool::InitCommand},
    {"drives", tool::DrivesCommand},
    {"path", tool::PathCommand},
    {"profile", tool::ProfileCommand},
    {"shell", tool::ShellCommand},
};

}  // namespace

namespace tool {

int BadUse(const std::string& text) {
  std::fprintf(stderr, "arvos: %s\n(arvos --help lists the commands)\n", text.c_str());
  return 2;
}

int RunVerb(const char* group, const char* known, std::span<const Verb> verbs, const Words& words) {
  if (words.empty()) return BadUse(std::string(group) + " needs " + known);
  Words rest(words.begin() + 1, words.end());
  for (const Verb& verb : verbs)
    if (words[0] == verb.name) return verb.run(rest);
  return BadUse("unknown " + std::string(group) + " command '" + words[0] + "'");
}

}  // namespace tool

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fputs(kUsage, stderr);
    return 2;
  }
  std::string name = argv[1];
  if (name == "help" || name == "--help" || name == "-h") {
    std::fputs(kUsage, stdout);
    return 0;
  }
  tool::Words words(argv + 2, argv + argc);
  for (const Command& command : kCommands)
    if (name == command.name) return command.run(words);
  return tool::BadUse("unknown command '" + name + "'");
}
