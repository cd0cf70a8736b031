// What a host holds of the product, in a form that two hosts can be compared in although their
// object handles differ: an installation that was interrupted and run again, or two that ran at
// once, number their objects differently from a single clean one. Every handle, in the objects'
// locations and in the profile records that name objects, is replaced by the object's class,
// title and folder; the entries are then compared as sorted lists, so a doubled object or
// profile entry, and a record naming an object that is gone, all show as differences. Also:
// the database's own integrity check, and the product files as an installation leaves them.
#pragma once

#include <sqlite3.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "tests/support/setup_program.h"

namespace testing_support {

struct HostState {
  std::vector<std::string> objects;  // "class|title|folder id=... setup=... open=..."
  std::vector<std::string> classes;  // "name=module"
  std::vector<std::string> profile;  // "app | key | value"
};

// The profile dump of the `arvos` command: {"app": {"key": "value", ...}, ...}, in its order.
struct ProfileEntry {
  std::string app, key, value;
};

inline std::vector<ProfileEntry> ParseProfileDump(const std::string& json) {
  std::vector<ProfileEntry> entries;
  nlohmann::ordered_json all = nlohmann::ordered_json::parse(json, nullptr, false);
  // A command that failed printed nothing: no records, and its own test says why.
  if (json.empty()) return {};
  if (!all.is_object()) {
    ADD_FAILURE() << "not a JSON object: " << json;
    return entries;
  }
  for (const auto& [app, keys] : all.items())
    for (const auto& [key, value] : keys.items())
      entries.push_back({app, key, value.is_string() ? value.get<std::string>() : value.dump()});
  return entries;
}

// Which parts of a profile entry hold handles, and in which base (0: none). The shell records
// objects by decimal handle; the product records places and calendars in hexadecimal.
struct HandleFields {
  const char* app;
  int keyBase;
  int valueBase;
};

inline const HandleFields kHandleFields[] = {
    {"ZL_Deskscape:Location", 0, 10},
    {"ZL_Deskscape:Templates", 10, 10},
    {"Ovani:PlaceHandles", 16, 0},
    {"Ovani:Defaults", 16, 0},
};

// `text` with every letter-and-digit run that reads in `base` as a known handle replaced by
// that object's name in braces.
inline std::string NameHandles(const std::string& text, int base, const std::map<unsigned long, std::string>& names) {
  if (base == 0) return text;
  std::string out;
  for (std::size_t i = 0; i < text.size();) {
    if (!std::isalnum(static_cast<unsigned char>(text[i]))) {
      out += text[i++];
      continue;
    }
    std::size_t end = i;
    while (end < text.size() && std::isalnum(static_cast<unsigned char>(text[end]))) ++end;
    std::string token = text.substr(i, end - i);
    char* stop = nullptr;
    unsigned long number = std::strtoul(token.c_str(), &stop, base);
    auto found = *stop == '\0' ? names.find(number) : names.end();
    out += found != names.end() ? "{" + found->second + "}" : token;
    i = end;
  }
  return out;
}

inline HostState StateOf(const Snapshot& snapshot) {
  HostState state;
  std::map<unsigned long, std::string> names;
  std::vector<JsonRecord> objects = ParseRecords(snapshot.objects);
  for (JsonRecord& o : objects) names[std::stoul(o["handle"])] = o["class"] + "|" + o["title"] + "|" + o["location"];
  for (JsonRecord& o : objects)
    state.objects.push_back(names[std::stoul(o["handle"])] + " id=" + o["objectId"] + " setup=" + o["setup"] +
                            " open=" + o["open"]);
  for (JsonRecord& c : ParseRecords(snapshot.classes)) state.classes.push_back(c["name"] + "=" + c["module"]);
  for (const ProfileEntry& e : ParseProfileDump(snapshot.profile)) {
    HandleFields fields{"", 0, 0};
    for (const HandleFields& f : kHandleFields)
      if (e.app == f.app) fields = f;
    state.profile.push_back(e.app + " | " + NameHandles(e.key, fields.keyBase, names) + " | " +
                            NameHandles(e.value, fields.valueBase, names));
  }
  for (auto* list : {&state.objects, &state.classes, &state.profile}) std::sort(list->begin(), list->end());
  return state;
}

// The entries of one list that are missing from `got` and those it has in excess.
inline std::string ListDifference(const char* what, const std::vector<std::string>& got,
                                  const std::vector<std::string>& want) {
  std::vector<std::string> missing, extra;
  std::set_difference(want.begin(), want.end(), got.begin(), got.end(), std::back_inserter(missing));
  std::set_difference(got.begin(), got.end(), want.begin(), want.end(), std::back_inserter(extra));
  std::string out;
  for (const std::string& line : missing) out += std::string("\n  ") + what + " missing: " + line;
  for (const std::string& line : extra) out += std::string("\n  ") + what + " in excess: " + line;
  return out;
}

inline ::testing::AssertionResult SameState(const HostState& got, const HostState& want) {
  std::string differences = ListDifference("object", got.objects, want.objects) +
                            ListDifference("class", got.classes, want.classes) +
                            ListDifference("profile entry", got.profile, want.profile);
  if (differences.empty()) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "the host differs:" << differences;
}

// The answer of SQLite's full check of the database at `path` ("ok" when sound). The check
// leaves a write-ahead log in place, so the next program still recovers from it itself.
inline std::string IntegrityOf(const std::string& path) {
  sqlite3* db = nullptr;
  int rc = sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr);
  std::string answer;
  if (rc != SQLITE_OK) {
    answer = std::string("cannot open: ") + sqlite3_errstr(rc);
  } else {
    sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
    sqlite3_busy_timeout(db, 10000);
    sqlite3_stmt* check = nullptr;
    rc = sqlite3_prepare_v2(db, "PRAGMA integrity_check", -1, &check, nullptr);
    while (rc == SQLITE_OK && sqlite3_step(check) == SQLITE_ROW) {
      if (!answer.empty()) answer += "; ";
      answer += reinterpret_cast<const char*>(sqlite3_column_text(check, 0));
    }
    if (rc != SQLITE_OK) answer = std::string("cannot check: ") + sqlite3_errmsg(db);
    sqlite3_finalize(check);
  }
  sqlite3_close(db);
  return answer;
}

// The names in a folder that are temporary files of copies.
inline std::vector<std::string> CopyLeftovers(const std::string& folder) {
  std::vector<std::string> names;
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator(folder, ec))
    if (entry.path().filename().string().starts_with(".arvos-copy-")) names.push_back(entry.path().filename());
  return names;
}

// A product file as installed on drive C, and as shipped beside the installer.
struct ProductFile {
  const char* target;
  const char* source;
};
inline const ProductFile kProductFiles[] = {
    {"ARVOS/DLL/OVANI.DLL", "OVANI.DLL"},
    {"ARVOS/HELP/OVANI.HLP", "OVANI.HLP"},
};

inline std::string FileBytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// The product files of the host at `hostRoot`, as an installation leaves them: each a whole
// copy of its source, and no temporary file of a copy beside it.
inline ::testing::AssertionResult ProductFilesInstalled(const std::string& hostRoot) {
  namespace fs = std::filesystem;
  for (const ProductFile& f : kProductFiles) {
    fs::path target = fs::path(hostRoot) / "drive_c" / f.target;
    if (!fs::exists(target)) return ::testing::AssertionFailure() << f.target << " is not there";
    if (FileBytes(target) != FileBytes(fs::path(SetupProgram::DistFolder()) / f.source))
      return ::testing::AssertionFailure() << f.target << " differs from its source";
    std::vector<std::string> leftovers = CopyLeftovers(target.parent_path());
    if (!leftovers.empty()) return ::testing::AssertionFailure() << "left beside " << f.target << ": " << leftovers[0];
  }
  return ::testing::AssertionSuccess();
}

}  // namespace testing_support
