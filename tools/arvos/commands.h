// The arvos command's verbs. Each runs with the words the parser took for it and returns the
// process's exit status (0 done, 1 failed); bad use (2) is the parser's to report.
#pragma once

#include <map>
#include <string>

namespace tool {

// What the command line gave a verb: --json, and its words by name (APP, KEY, ...), only
// those given.
struct Arguments {
  bool json = false;
  std::map<std::string, std::string> words;

  bool Has(const char* name) const { return words.count(name) != 0; }
  const std::string& Word(const char* name) const;
};

// The exit status after a read: a damaged database is a failure (1), not an empty result.
int ReadStatus();

// Whether the host root is refused (another user's, or no root at all); said on stderr.
bool RootRefused();

int InitCommand(const Arguments& a);
int DrivesCommand(const Arguments& a);
int PathCommand(const Arguments& a);
int DesktopCommand(const Arguments& a);
int ProfileList(const Arguments& a);
int ProfileGet(const Arguments& a);
int ProfileSet(const Arguments& a);
int ProfileDelete(const Arguments& a);
int ProfileDump(const Arguments& a);
int ShellClasses(const Arguments& a);
int ShellObjects(const Arguments& a);
int ShellTree(const Arguments& a);
int ShellCreate(const Arguments& a);
int ShellMove(const Arguments& a);
int ShellDelete(const Arguments& a);
int ShellOpen(const Arguments& a);

// The names the bash completion offers for a word (`arvos --complete WORD`), one a line in
// UTF-8: applications, the keys of APP, objects, folders, templates (object ids and handles).
// Names that hold a control byte are left out.
void NamesOfApplications(const Arguments& a);
void NamesOfKeys(const Arguments& a);
void NamesOfObjects(const Arguments& a);
void NamesOfFolders(const Arguments& a);
void NamesOfTemplates(const Arguments& a);

// Whether the host root can be read for a completion: it exists with its database and is not
// refused. Says nothing and makes nothing.
bool RootToComplete();

}  // namespace tool
