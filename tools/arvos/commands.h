// The arvos command's sub-commands. Each takes the words after its name and returns the
// process's exit status (0 done, 1 failed, 2 bad use).
#pragma once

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

}  // namespace tool
