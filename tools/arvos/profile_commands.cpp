// profile list | get | set | delete | dump.
#include <cstdio>
#include <string>

#include "arvos/host.h"
#include "tools/arvos/commands.h"
#include "tools/arvos/listing.h"
#include "tools/arvos/text.h"

namespace tool {
namespace {

arvos::Profile& Store() { return arvos::TheHost().UserProfile(); }

}  // namespace

int ProfileList(const Arguments& a) {
  auto names = a.Has("APP") ? Store().KeyNames(a.Word("APP")) : Store().Applications();
  for (const auto& name : names) std::printf("%s\n", ShowName(name).c_str());
  return ReadStatus();
}

int ProfileGet(const Arguments& a) {
  const std::string &app = a.Word("APP"), &key = a.Word("KEY");
  auto value = Store().ReadValue(app, key);
  if (!value) {
    // The host has reported a damaged database: the key may well be there.
    if (ReadStatus() != 0) return 1;
    std::fprintf(stderr, "arvos: no key '%s' in application '%s'\n", key.c_str(), app.c_str());
    return 1;
  }
  std::printf("%s\n", ShowBytes(*value).c_str());
  return 0;
}

int ProfileSet(const Arguments& a) {
  // The length given below counts the zero that c_str() guarantees: "ab" is stored as three bytes,
  // an empty VALUE as one.
  const std::string& value = a.Word("VALUE");
  // Stored as the system stores texts: with the terminating zero.
  return Store().Write(a.Word("APP"), a.Word("KEY"), std::string_view(value.c_str(), value.size() + 1)) ? 0 : 1;
}

// Without KEY the whole application goes. Deleting nothing exits with 1, and the message is left
// out when ReadStatus reports a failure.
int ProfileDelete(const Arguments& a) {
  bool deleted = a.Has("KEY") ? Store().DeleteKey(a.Word("APP"), a.Word("KEY")) : Store().DeleteApplication(a.Word("APP"));
  if (!deleted && ReadStatus() == 0) std::fprintf(stderr, "arvos: nothing to delete\n");
  return deleted ? 0 : 1;
}

int ProfileDump(const Arguments& a) {
  // A damaged database is not an empty profile: print nothing rather than "{}".
  if (ReadStatus() != 0) return 1;
  Output out;
  JsonOut json(out);
  if (a.json) json.BeginObject();
  std::string last;
  // Needed beside last: an application with an empty name would equal the initial last and get no
  // heading.
  bool first = true;
  bool read = Store().VisitAll([&](std::string_view app, std::string_view key, std::string_view value) {
    // Relies on an application's keys arriving together; one that came back later would get a
    // second heading, or a repeated name in the JSON.
    if (first || app != last) {
      if (a.json && !first) json.EndObject();
      if (a.json) {
        json.Key(app);
        json.BeginObject();
      } else {
        out.Buffer() += '[';
        AppendShownName(out.Buffer(), app);
        out.Buffer() += "]\n";
      }
      last = app;
      first = false;
    }
    if (a.json) {
      json.Key(key);
      json.Text(value);
    } else {
      AppendShownName(out.Buffer(), key);
      out.Buffer() += '=';
      AppendShown(out.Buffer(), value);
      out.Buffer() += '\n';
    }
    return out.Pass();
  });
  // After a failure the closing brackets are left out, so a cut-off JSON dump does not parse as a
  // whole one.
  if (!read || ReadStatus() != 0 || out.Failed()) return 1;
  if (a.json) {
    // A change of application closes the object before it, so the last one is still open here; an
    // empty profile has none and gives {}.
    if (!first) json.EndObject();
    json.EndObject();
    json.End();
  }
  return out.Finish() ? 0 : 1;
}

}  // namespace tool
