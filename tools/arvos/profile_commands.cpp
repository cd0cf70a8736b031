// profile list | get | set | delete | dump.
#include <cstdio>
#include <string>

#include "arvos/host.h"
#include "tools/arvos/commands.h"
#include "tools/arvos/text.h"

namespace tool {
namespace {

arvos::Profile& Store() { return arvos::TheHost().UserProfile(); }

// Exit status after a read: a damaged database is a failure, not an empty profile.
int ReadStatus() { return arvos::TheHost().Db().Usable() ? 0 : 1; }

int List(const Words& w) {
  if (w.size() > 1) return BadUse("profile list takes at most an application");
  auto names = w.empty() ? Store().Applications() : Store().KeyNames(w[0]);
  for (const auto& name : names) std::printf("%s\n", ShowBytes(name).c_str());
  return ReadStatus();
}

int Get(const Words& w) {
  if (w.size() != 2) return BadUse("profile get takes an application and a key");
  auto value = Store().ReadValue(w[0], w[1]);
  if (!value) {
    // The host has reported a damaged database: the key may well be there.
    if (ReadStatus() != 0) return 1;
    std::fprintf(stderr, "arvos: no key '%s' in application '%s'\n", w[1].c_str(), w[0].c_str());
    return 1;
  }
  std::printf("%s\n", ShowBytes(*value).c_str());
  return 0;
}

int Set(const Words& w) {
  if (w.size() != 3) return BadUse("profile set takes an application, a key and a value");
  // Stored as the system stores texts: with the terminating zero.
  return Store().Write(w[0], w[1], std::string_view(w[2].c_str(), w[2].size() + 1)) ? 0 : 1;
}

int Delete(const Words& w) {
  if (w.empty() || w.size() > 2) return BadUse("profile delete takes an application and perhaps a key");
  bool deleted = w.size() == 1 ? Store().DeleteApplication(w[0]) : Store().DeleteKey(w[0], w[1]);
  if (!deleted && ReadStatus() == 0) std::fprintf(stderr, "arvos: nothing to delete\n");
  return deleted ? 0 : 1;
}

int Dump(const Words& w) {
  bool json = w.size() == 1 && w[0] == "--json";
  if (!w.empty() && !json) return BadUse("profile dump takes only --json");
  // A damaged database is not an empty profile: print nothing rather than "{}".
  if (ReadStatus() != 0) return 1;
  auto apps = Store().Applications();
  if (json) std::printf("{");
  for (std::size_t a = 0; a < apps.size(); ++a) {
    if (json) std::printf("%s\n  %s: {", a ? "," : "", JsonString(apps[a]).c_str());
    else std::printf("[%s]\n", ShowBytes(apps[a]).c_str());
    auto keys = Store().KeyNames(apps[a]);
    for (std::size_t k = 0; k < keys.size(); ++k) {
      std::string value = Store().ReadValue(apps[a], keys[k]).value_or("");
      if (json) std::printf("%s\n    %s: %s", k ? "," : "", JsonString(keys[k]).c_str(), JsonString(value).c_str());
      else std::printf("%s=%s\n", ShowBytes(keys[k]).c_str(), ShowBytes(value).c_str());
    }
    if (json) std::printf("\n  }");
  }
  if (json) std::printf("%s}\n", apps.empty() ? "" : "\n");
  return ReadStatus();
}

constexpr Verb kVerbs[] = {{"list", List}, {"get", Get}, {"set", Set}, {"delete", Delete}, {"dump", Dump}};

}  // namespace

int ProfileCommand(const Words& words) { return RunVerb("profile", "list, get, set, delete or dump", kVerbs, words); }

}  // namespace tool
