#include "arvos/config.h"

#include <fstream>
#include <sstream>

#include "arvos/report.h"
#include "arvos/settings.h"

namespace arvos {
namespace {

std::string Trim(const std::string& s) {
  auto begin = s.find_first_not_of(" \t\r");
  if (begin == std::string::npos) return {};
  auto end = s.find_last_not_of(" \t\r");
  return s.substr(begin, end - begin + 1);
}

std::vector<std::string> SplitList(const std::string& value) {
  std::vector<std::string> items;
  std::stringstream in(value);
  std::string item;
  while (std::getline(in, item, ';')) {
    item = Trim(item);
    if (!item.empty()) items.push_back(item);
  }
  return items;
}

bool IsDriveLetter(const std::string& s) {
  return s.size() == 1 && ((s[0] >= 'A' && s[0] <= 'Z') || (s[0] >= 'a' && s[0] <= 'z'));
}

// Applies one "name = value" line; false when it is not understood.
bool Apply(HostConfig& config, const std::string& name, const std::string& value, const std::string& root) {
  if (name == "version") return ParseVersion(value, &config.versionMajor, &config.versionMinor);
  if (name == "libpath") {
    config.libpath = SplitList(value);
    return true;
  }
  if (name.starts_with("drive ")) {
    std::string letter = Trim(name.substr(6));
    if (!IsDriveLetter(letter) || value.empty()) return false;
    char upper = static_cast<char>(letter[0] & ~0x20);
    config.drives[upper] = value[0] == '/' ? value : root + "/" + value;
    return true;
  }
  return false;
}

}  // namespace

std::string DefaultConfigText() {
  return "# Arvos host configuration. Lines are NAME = VALUE; '#' starts a comment.\n"
         "# version: the system version reported to programs (MAJOR.MINOR).\n"
         "# libpath: folders searched for modules named without a path, separated by ';'.\n"
         "# drive X: the Linux folder of drive X; a relative folder lies inside the host root.\n"
         "version = 20.45\n"
         "libpath = C:\\ARVOS\\DLL\n"
         "drive C = drive_c\n"
         "drive Z = /\n";
}

HostConfig ParseConfig(const std::string& text, const std::string& root, const std::string& source) {
  HostConfig config;
  config.libpath = {"C:\\ARVOS\\DLL"};
  config.drives = {{'C', root + "/drive_c"}, {'Z', "/"}};
  std::stringstream in(text);
  std::string line;
  for (int number = 1; std::getline(in, line); ++number) {
    line = Trim(line);
    if (line.empty() || line[0] == '#') continue;
    auto eq = line.find('=');
    bool ok = eq != std::string::npos &&
              Apply(config, Trim(line.substr(0, eq)), Trim(line.substr(eq + 1)), root);
    if (!ok) ReportError(source + ":" + std::to_string(number) + ": not understood, skipped: " + line);
  }
  return config;
}

HostConfig ReadConfig(const std::string& root) {
  std::string path = root + "/arvos.conf";
  std::ifstream file(path);
  std::stringstream text;
  if (file) text << file.rdbuf();
  return ParseConfig(text.str(), root, path);
}

}  // namespace arvos
