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

int Status() { return arvos::TheHost().Db().Usable() ? 0 : 1; }

bool JsonFlag(const Words& w, bool* json) {
  *json = w.size() == 1 && w[0] == "--json";
  return w.empty() || *json;
}

int Classes(const Words& w) {
  bool json = false;
  if (!JsonFlag(w, &json)) return BadUse("shell classes takes only --json");
  auto classes = Desktop().Classes();
  if (json) std::printf("[");
  for (std::size_t i = 0; i < classes.size(); ++i) {
    const auto& c = classes[i];
    if (json)
      std::printf("%s\n  {\"name\": %s, \"module\": %s}", i ? "," : "", JsonString(c.name).c_str(),
                  JsonString(c.module).c_str());
    else
      std::printf("%-20s %s\n", ShowBytes(c.name).c_str(), c.module.empty() ? "(built in)" : ShowBytes(c.module).c_str());
  }
  if (json) std::printf("%s]\n", classes.empty() ? "" : "\n");
  return Status();
}

// A folder is named by its object id when it has one, else by its handle.
std::string LocationJson(const std::map<arvos::ObjectHandle, const arvos::ShellObject*>& byHandle,
                         arvos::ObjectHandle location) {
  if (!location) return "null";
  auto it = byHandle.find(location);
  if (it != byHandle.end() && !it->second->objectId.empty()) return JsonString(it->second->objectId);
  return std::to_string(location);
}

int Objects(const Words& w) {
  bool json = false;
  if (!JsonFlag(w, &json)) return BadUse("shell objects takes only --json");
  auto objects = Desktop().Objects();
  std::map<arvos::ObjectHandle, const arvos::ShellObject*> byHandle;
  for (const auto& o : objects) byHandle[o.handle] = &o;
  if (json) std::printf("[");
  for (std::size_t i = 0; i < objects.size(); ++i) {
    const auto& o = objects[i];
    std::string setup = arvos::FormatSetup(o.setup);
    if (json)
      std::printf("%s\n  {\"handle\": %u, \"class\": %s, \"title\": %s, \"objectId\": %s, \"location\": %s, "
                  "\"setup\": %s, \"open\": %s}",
                  i ? "," : "", o.handle, JsonString(o.className).c_str(), JsonString(o.title).c_str(),
                  o.objectId.empty() ? "null" : JsonString(o.objectId).c_str(), LocationJson(byHandle, o.location).c_str(),
                  JsonString(setup).c_str(), o.open ? "true" : "false");
    else
      std::printf("%u\t%s\t%s\t%s\t%u\t%s%s\n", o.handle, ShowBytes(o.className).c_str(), ShowBytes(o.title).c_str(),
                  o.objectId.c_str(), o.location, ShowBytes(setup).c_str(), o.open ? "\topen" : "");
  }
  if (json) std::printf("%s]\n", objects.empty() ? "" : "\n");
  return Status();
}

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

int Tree(const Words& w) {
  if (!w.empty()) return BadUse("shell tree takes no arguments");
  auto objects = Desktop().Objects();
  std::multimap<arvos::ObjectHandle, const arvos::ShellObject*> children;
  for (const auto& o : objects)
    if (o.location) children.emplace(o.location, &o);
  for (const auto& o : objects)
    if (!o.location) PrintTree(children, o, 0);
  return Status();
}

constexpr Verb kVerbs[] = {{"classes", Classes}, {"objects", Objects}, {"tree", Tree}};

}  // namespace

int ShellCommand(const Words& words) { return RunVerb("shell", "classes, objects or tree", kVerbs, words); }

}  // namespace tool
