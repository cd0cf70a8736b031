// The names the bash completion offers for a verb's word, as `arvos --complete WORD` prints
// them: read through the host like every verb's, one a line in UTF-8, as a person types them.
#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <string_view>

#include "arvos/host.h"
#include "arvos/root.h"
#include "arvos/settings.h"
#include "arvos/text/codepage.h"
#include "tools/arvos/commands.h"

namespace tool {
namespace {

// A name that no command line can give as one word (a control byte, a line break or a zero in
// it) is left out: it could only be offered as something else. Converted here, not through
// tools/arvos/text.h, whose JSON library this file would compile for nothing.
void Offer(std::string_view name) {
  if (name.empty() || std::any_of(name.begin(), name.end(), [](unsigned char c) { return c < 0x20 || c == 0x7f; }))
    return;
  std::printf("%s\n", arvos::text::ToUtf8(name).c_str());
}

// An object's names: its object id, when it has one, and its handle.
void OfferObjects(bool (*wanted)(const arvos::ShellObject&)) {
  for (const arvos::ShellObject& o : arvos::TheHost().Desktop().Objects()) {
    if (!wanted(o)) continue;
    Offer(o.objectId);
    Offer(std::to_string(o.handle));
  }
}

}  // namespace

void NamesOfApplications(const Arguments&) {
  for (const std::string& app : arvos::TheHost().UserProfile().Applications()) Offer(app);
}

void NamesOfKeys(const Arguments& a) {
  arvos::TheHost().UserProfile().VisitKeyNames(a.Word("APP"), [](std::string_view key) {
    Offer(key);
    return true;
  });
}

void NamesOfObjects(const Arguments&) {
  OfferObjects([](const arvos::ShellObject&) { return true; });
}

void NamesOfFolders(const Arguments&) {
  OfferObjects([](const arvos::ShellObject& o) { return o.className == arvos::kFolderClass; });
}

void NamesOfTemplates(const Arguments&) {
  OfferObjects([](const arvos::ShellObject& o) { return arvos::IsTemplate(o); });
}

// A completion asks as a person presses Tab: it never makes a host root, never repairs one, and
// says nothing of a root it may not use (the verb that runs will).
bool RootToComplete() {
  const std::string& root = arvos::HostSettings().root;
  struct stat database {};
  if (root.empty() || ::stat((root + "/profile.db").c_str(), &database) != 0) return false;
  return arvos::RootRefusal(root).empty();
}

}  // namespace tool
