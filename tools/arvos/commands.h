// The arvos command's sub-commands. Each takes the words after its name and returns the
// process's exit status (0 done, 1 failed, 2 bad use).
#pragma once

#include <span>
#include <string>
#include <vector>

namespace tool {

using Words = std::vector<std::string>;

int InitCommand(const Words& words);
int DrivesCommand(const Words& words);
int PathCommand(const Words& words);
int ProfileCommand(const Words& words);
int ShellCommand(const Words& words);

// Reports bad use on stderr and returns 2.
int BadUse(const std::string& text);

struct Verb {
  const char* name;
  int (*run)(const Words&);
};

// Runs the verb named by the first word with the words after it; bad use names `group` and
// the verbs it knows (`known`, as a person reads them).
int RunVerb(const char* group, const char* known, std::span<const Verb> verbs, const Words& words);

}  // namespace tool
