// shell classes | objects | tree.
#include <algorithm>
#include <cstdio>
#include <iterator>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "arvos/host.h"
#include "tools/arvos/commands.h"
#include "tools/arvos/shell_json.h"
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

int ShellObjects(const Arguments& a) {
  auto objects = Desktop().Objects();
  std::map<arvos::ObjectHandle, const arvos::ShellObject*> byHandle;
  for (const auto& o : objects) byHandle[o.handle] = &o;
  Json all = Json::array();
  for (const auto& o : objects) {
    std::string setup = arvos::FormatSetup(o.setup);
    if (a.json)
      all.push_back(ObjectJson(o, Location(byHandle, o.location)));
    else
      std::printf("%u\t%s\t%s\t%s\t%u\t%s%s\n", o.handle, ShowBytes(o.className).c_str(), ShowBytes(o.title).c_str(),
                  ShowBytes(o.objectId).c_str(), o.location, ShowBytes(setup).c_str(), o.open ? "\topen" : "");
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

using Children = std::multimap<arvos::ObjectHandle, const arvos::ShellObject*>;

// Deeper than this, a line is indented no further and says its depth instead: a chain of
// thousands of folders would otherwise print gigabytes of blanks.
constexpr std::size_t kDeepestIndent = 32;
constexpr std::size_t kLostNamed = 20;

void PrintLine(const arvos::ShellObject& o, std::size_t depth) {
  std::printf("%*s", static_cast<int>(std::min(depth, kDeepestIndent) * 2), "");
  if (depth > kDeepestIndent) std::printf("(depth %zu) ", depth);
  std::printf("%s", OneLine(o.title).c_str());
  if (!o.objectId.empty()) std::printf("  %s", ShowBytes(o.objectId).c_str());
  std::printf("  [%s %u]%s\n", ShowBytes(o.className).c_str(), o.handle, o.open ? " (open)" : "");
}

// Prints `top` and what it holds, depth first, each object at most once; a chain of folders as
// deep as a damaged database makes it is walked on a stack of our own, not the thread's.
void PrintTree(const Children& children, const arvos::ShellObject& top, std::set<arvos::ObjectHandle>& shown) {
  std::vector<std::pair<const arvos::ShellObject*, std::size_t>> stack{{&top, 0}};
  while (!stack.empty()) {
    auto [o, depth] = stack.back();
    stack.pop_back();
    if (!shown.insert(o->handle).second) continue;
    PrintLine(*o, depth);
    auto [begin, end] = children.equal_range(o->handle);
    // Pushed last first, so that they are printed in the order the database gives them.
    for (auto it = std::make_reverse_iterator(end); it != std::make_reverse_iterator(begin); ++it)
      stack.emplace_back(it->second, depth + 1);
  }
}

}  // namespace

int ShellTree(const Arguments&) {
  auto objects = Desktop().Objects();
  Children children;
  for (const auto& o : objects)
    if (o.location) children.emplace(o.location, &o);
  std::set<arvos::ObjectHandle> shown;
  for (const auto& o : objects)
    if (!o.location) PrintTree(children, o, shown);
  // What the desktop does not lead to lies in a folder that does not exist or in a loop of
  // folders: only a damaged database holds such objects, and they are named, not passed over.
  std::string lost;
  std::size_t count = 0;
  for (const auto& o : objects)
    if (!shown.count(o.handle) && ++count <= kLostNamed) lost += (lost.empty() ? "" : ", ") + std::to_string(o.handle);
  if (count > kLostNamed) lost += " and " + std::to_string(count - kLostNamed) + " more";
  if (count > 0) {
    std::fprintf(stderr,
                 "arvos: objects %s lie in no folder that the desktop leads to (a missing folder, or folders "
                 "that hold each other): the database is damaged\n",
                 lost.c_str());
    return 1;
  }
  return ReadStatus();
}

}  // namespace tool
