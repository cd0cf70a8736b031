// shell classes | objects | tree: the listings write each object as they read it.
#include <algorithm>
#include <cstdio>
#include <string_view>
#include <string>
#include <vector>

#include "arvos/host.h"
#include "tools/arvos/commands.h"
#include "tools/arvos/listing.h"
#include "tools/arvos/shell_json.h"
#include "tools/arvos/text.h"

namespace tool {
namespace {

arvos::Shell& Desktop() { return arvos::TheHost().Desktop(); }

}  // namespace

Json ObjectJson(const arvos::ShellObject& o, Json location) {
  return {{"handle", o.handle},
          {"class", UnicodeText(o.className)},
          {"title", UnicodeText(o.title)},
          {"objectId", o.objectId.empty() ? Json(nullptr) : Json(UnicodeText(o.objectId))},
          {"location", std::move(location)},
          {"setup", UnicodeText(arvos::FormatSetup(o.setup))},
          {"open", o.open}};
}

Json LocationOf(arvos::Shell& shell, const arvos::ShellObject& o) {
  if (!o.location) return nullptr;
  auto folder = shell.Object(o.location);
  if (folder && !folder->objectId.empty()) return UnicodeText(folder->objectId);
  return o.location;
}

int ShellClasses(const Arguments& a) {
  auto classes = Desktop().Classes();
  Json all = Json::array();
  for (const auto& c : classes) {
    if (a.json)
      all.push_back({{"name", UnicodeText(c.name)}, {"module", UnicodeText(c.module)}});
    else
      std::printf("%-20s %s\n", ShowBytes(c.name).c_str(), c.module.empty() ? "(built in)" : ShowBytes(c.module).c_str());
  }
  if (a.json && ReadStatus() == 0) PrintJson(all);
  return ReadStatus();
}

namespace {

// An object as `shell objects --json` shows it.
void WriteObject(JsonOut& json, const arvos::ObjectRow& o) {
  json.BeginObject();
  json.Key("handle");
  json.Number(o.handle);
  json.Key("class");
  json.Text(o.className);
  json.Key("title");
  json.Text(o.title);
  json.Key("objectId");
  if (o.objectId.empty()) json.Null();
  else json.Text(o.objectId);
  // The folder by its object id when it has one, else by its handle.
  json.Key("location");
  if (!o.location) json.Null();
  else if (!o.locationId.empty()) json.Text(o.locationId);
  else json.Number(o.location);
  json.Key("setup");
  json.Text(o.setup);
  json.Key("open");
  json.Bool(o.open);
  json.EndObject();
}

// An object as plain `shell objects` shows it: one line, its fields separated by tabs.
void WriteObjectLine(std::string& out, const arvos::ObjectRow& o) {
  out += std::to_string(o.handle);
  for (std::string_view text : {o.className, o.title, o.objectId}) {
    out += '\t';
    AppendShown(out, text);
  }
  out += '\t';
  out += std::to_string(o.location);
  out += '\t';
  AppendShown(out, o.setup);
  if (o.open) out += "\topen";
  out += '\n';
}

}  // namespace

int ShellObjects(const Arguments& a) {
  if (ReadStatus() != 0) return 1;
  Output out;
  JsonOut json(out);
  if (a.json) json.BeginArray();
  auto listed = Desktop().VisitObjects([&](const arvos::ObjectRow& o) {
    if (a.json) WriteObject(json, o);
    else WriteObjectLine(out.Buffer(), o);
    return out.Pass();
  });
  if (listed.failed || out.Failed()) return 1;
  if (a.json) {
    json.EndArray();
    json.End();
  }
  return out.Finish() ? 0 : 1;
}

namespace {

// A title on one line: its line breaks shown as " / ".
std::string OneLine(std::string_view title) {
  std::string out;
  for (std::size_t i = 0; i < title.size(); ++i) {
    if (title[i] == '\r' && i + 1 < title.size() && title[i + 1] == '\n') ++i;
    if (title[i] == '\r' || title[i] == '\n') out += " / ";
    else out += title[i];
  }
  return out;
}

// Deeper than this, a line is indented no further and says its depth instead: a chain of
// thousands of folders would otherwise print gigabytes of blanks.
constexpr std::size_t kDeepestIndent = 32;
constexpr std::size_t kLostNamed = 20;

void WriteTreeLine(std::string& out, const arvos::ObjectRow& o, std::size_t depth) {
  out.append(std::min(depth, kDeepestIndent) * 2, ' ');
  if (depth > kDeepestIndent) out += "(depth " + std::to_string(depth) + ") ";
  AppendShown(out, OneLine(o.title));
  if (!o.objectId.empty()) {
    out += "  ";
    AppendShown(out, o.objectId);
  }
  out += "  [";
  AppendShown(out, o.className);
  out += ' ';
  out += std::to_string(o.handle);
  out += o.open ? "] (open)\n" : "]\n";
}

}  // namespace

int ShellTree(const Arguments&) {
  if (ReadStatus() != 0) return 1;
  Output out;
  arvos::Shell::Outside outside;
  auto listed = Desktop().VisitTree(
      [&](const arvos::ObjectRow& o, std::size_t depth) {
        WriteTreeLine(out.Buffer(), o, depth);
        return out.Pass();
      },
      kLostNamed, &outside);
  if (!out.Finish() || listed.failed) return 1;
  // What the desktop does not lead to lies in a folder that does not exist or in a loop of
  // folders: only a damaged database holds such objects, and they are named, not passed over.
  if (outside.count > 0) {
    std::string lost;
    for (arvos::ObjectHandle handle : outside.first) lost += (lost.empty() ? "" : ", ") + std::to_string(handle);
    if (outside.count > outside.first.size())
      lost += " and " + std::to_string(outside.count - outside.first.size()) + " more";
    std::fprintf(stderr,
                 "arvos: objects %s lie in no folder that the desktop leads to (a missing folder, or folders "
                 "that hold each other): the database is damaged\n",
                 lost.c_str());
    return 1;
  }
  return ReadStatus();
}

}  // namespace tool
