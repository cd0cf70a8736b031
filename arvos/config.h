// The host's configuration file, <root>/arvos.conf: version, LIBPATH and the drive map.
//
//   # comment
//   version = 20.45
//   libpath = C:\ARVOS\DLL;C:\APPS\DLL
//   language = de                (the programs' language, unless ARVOS_LANGUAGE names one)
//   drive D = /srv/data          (a relative folder is taken inside the host root, and one
//                                 whose ".." lead out of it is refused)
#pragma once

#include <map>
#include <string>
#include <vector>

namespace arvos {

struct HostConfig {
  unsigned versionMajor = 20;
  unsigned versionMinor = 45;
  std::vector<std::string> libpath;     // Arvos folders searched for NAME.DLL, in order
  std::map<char, std::string> drives;   // upper-case letter -> absolute Linux folder
  std::string language;                 // a language code ("de"); empty: the locale's
};

// The text written into a new host root.
std::string DefaultConfigText();

// Reads <root>/arvos.conf over the defaults. A line that cannot be understood is reported
// with the file's name and line number and skipped; a missing file gives the defaults.
HostConfig ReadConfig(const std::string& root);

// Parses configuration text; `source` names it in reports.
HostConfig ParseConfig(const std::string& text, const std::string& root, const std::string& source);

}  // namespace arvos
