// shell classes | objects | tree.
#include <cstdio>
#include <map>
#include <string>

#include "arvos/host.h"
#include "tools/arvos/commands.h"
#include "tools/arvos/text.h"

namespace tool {
namespace {

arvos::Shell& Desktop() { return arvos::TheHost().Desktop(); }

// A folder is named by its object id when it has one, else by its handle.
Json Location(const std::map<arvos::ObjectHandle, const arvos::ShellObject*>& byHandle, arvos::ObjectHandle location) {
  if (!location) return nullptr;
  auto it = byHandle.find(location);
  if (it != byHandle.end() && !it->second->objectId.empty()) return UnicodeText(it->second->objectId);
  return location;
}

}  // namespace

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

int ShellObjects(const Arguments& a) {
  auto objects = Desktop().Objects();
  std::map<arvos::ObjectHandle, const arvos::ShellObject*> byHandle;
  for (const auto& o : objects) byHandle[o.handle] = &o;
  Json all = Json::array();
  for (const auto& o : objects) {
    std::string setup = arvos::FormatSetup(o.setup);
    if (a.json)
      all.push_back({{"handle", o.handle},
                     {"class", UnicodeText(o.className)},
                     {"title", UnicodeText(o.title)},
                     {"objectId", o.objectId.empty() ? Json(nullptr) : Json(UnicodeText(o.objectId))},
                     {"location", Location(byHandle, o.location)},
                     {"setup", UnicodeText(setup)},
                     {"open", o.open}});
    else
      std::printf("%u\t%s\t%s\t%s\t%u\t%s%s\n", o.handle, ShowBytes(o.className).c_str(), ShowBytes(o.title).c_str(),
                  o.objectId.c_str(), o.location, ShowBytes(setup).c_str(), o.open ? "\topen" : "");
  }
  if (a.json && ReadStatus() == 0) PrintJson(all);
  return ReadStatus();
}

namespace {

// A title on one line: its line breaks shown as " / ".
std::string OneLine(const std::string& title) {
  std::string out;
  for (std::size_t i = 0; i < title.size(); ++i) {
    if (title[i] == '\r' && i + 1 < title.size() && title[i + 1] == '\n') ++i;
    if (title[i] == '\r' || title[i] == '\n') out += " / ";
    else out += title[i];
  }
  return ShowBytes(out);
}

void PrintTree(const std::multimap<arvos::ObjectHandle, const arvos::ShellObject*>& children,
               const arvos::ShellObject& o, int depth) {
  std::printf("%*s%s", depth * 2, "", OneLine(o.title).c_str());
  if (!o.objectId.empty()) std::printf("  %s", o.objectId.c_str());
  std::printf("  [%s %u]%s\n", ShowBytes(o.className).c_str(), o.handle, o.open ? " (open)" : "");
  auto [begin, end] = children.equal_range(o.handle);
  for (auto it = begin; it != end; ++it) PrintTree(children, *it->second, depth + 1);
}

}  // namespace

int ShellTree(const Arguments&) {
  auto objects = Desktop().Objects();
  std::multimap<arvos::ObjectHandle, const arvos::ShellObject*> children;
  for (const auto& o : objects)
    if (o.location) children.emplace(o.location, &o);
  for (const auto& o : objects)
    if (!o.location) PrintTree(children, o, 0);
  return ReadStatus();
}

}  // namespace tool
