#include "arvos/config.h"

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include "arvos/language.h"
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

// The state of one file's reading: where each drive was given, so a second one is noticed.
struct Reading {
  HostConfig config;
  std::map<char, int> driveLines;
  std::string source;
};

// Whether the relative folder `value` stays inside `root` once its ".." are taken away. Links
// inside the root are not followed: the root is its owner's alone, so a link there is theirs.
bool StaysInside(const std::string& root, const std::string& value) {
  namespace fs = std::filesystem;
  fs::path base = fs::path(root).lexically_normal();
  if (!base.has_filename() && base.has_parent_path()) base = base.parent_path();
  fs::path relative = (base / value).lexically_normal().lexically_relative(base);
  return !relative.empty() && *relative.begin() != "..";
}

// Applies one "name = value" line; false when it is not understood.
bool Apply(Reading& reading, int number, const std::string& name, const std::string& value, const std::string& root) {
  HostConfig& config = reading.config;
  if (name == "version") return ParseVersion(value, &config.versionMajor, &config.versionMinor);
  if (name == "language") {
    auto code = LanguageCode(value);
    if (code) config.language = *code;
    return code.has_value();
  }
  if (name == "libpath") {
    config.libpath = SplitList(value);
    return true;
  }
  if (name.starts_with("drive ")) {
    std::string letter = Trim(name.substr(6));
    if (!IsDriveLetter(letter) || value.empty()) return false;
    char upper = static_cast<char>(letter[0] & ~0x20);
    if (value[0] != '/' && !StaysInside(root, value)) {
      ReportError(reading.source + ":" + std::to_string(number) + ": drive " + std::string(1, upper) + " = " +
                  PrintableBytes(value, 80) + " leaves the host root; a relative folder must lie inside it, skipped");
      return true;
    }
    // A later line wins, as it does for every other name; the repetition is most likely a slip.
    if (auto [earlier, first] = reading.driveLines.emplace(upper, number); !first) {
      ReportError(reading.source + ":" + std::to_string(number) + ": drive " + std::string(1, upper) +
                  " given again (first on line " + std::to_string(earlier->second) + "); this line is used");
      earlier->second = number;
    }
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
         "# language: the language of the programs' texts (en, de, fr), where ARVOS_LANGUAGE does not\n"
         "# say; without it, the locale's (LC_ALL, LC_MESSAGES, LANG).\n"
         "version = 20.45\n"
         "libpath = C:\\ARVOS\\DLL\n"
         "drive C = drive_c\n"
         "drive Z = /\n";
}

HostConfig ParseConfig(const std::string& text, const std::string& root, const std::string& source) {
  Reading reading;
  // The root comes from a setting, whose text reaches a terminal only escaped.
  reading.source = PrintableBytes(source);
  HostConfig& config = reading.config;
  config.libpath = {"C:\\ARVOS\\DLL"};
  config.drives = {{'C', root + "/drive_c"}, {'Z', "/"}};
  // Editors that save UTF-8 may start the file with a byte-order mark; it is no part of line 1.
  constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
  std::stringstream in(text.starts_with(kByteOrderMark) ? text.substr(kByteOrderMark.size()) : text);
  std::string line;
  for (int number = 1; std::getline(in, line); ++number) {
    line = Trim(line);
    if (line.empty() || line[0] == '#') continue;
    auto eq = line.find('=');
    bool ok = eq != std::string::npos &&
              Apply(reading, number, Trim(line.substr(0, eq)), Trim(line.substr(eq + 1)), root);
    if (!ok)
      ReportError(reading.source + ":" + std::to_string(number) + ": not understood, skipped: " + PrintableBytes(line, 80));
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
