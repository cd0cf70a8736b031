// init, drives, path, desktop.
#include <cstdio>

#include "arvos/display/display.h"
#include "arvos/host.h"
#include "arvos/report.h"
#include "arvos/root.h"
#include "arvos/settings.h"
#include "arvos/text/codepage.h"
#include "tools/arvos/commands.h"

namespace tool {

// Opens the host if no one has yet, so a verb that must not create it has to avoid this call.
int ReadStatus() { return arvos::TheHost().Db().Usable() ? 0 : 1; }

// Asked before the host is made, so that `init` still finds missing what it creates.
bool RootRefused() {
  std::string why = arvos::RootRefusal(arvos::HostSettings().root);
  // An empty text means the root is accepted; any other text is the reason, and the verb is then
  // not run.
  if (!why.empty()) arvos::ReportError(why);
  return !why.empty();
}

int InitCommand(const Arguments&) {
  const std::string& root = arvos::HostSettings().root;
  std::vector<std::string> created;
  if (!arvos::PrepareRoot(root, &created)) return 1;
  // The paths are ARVOS_ROOT's, shown as the host shows every setting's text.
  for (const auto& item : created) std::printf("created %s\n", arvos::PrintableBytes(item).c_str());
  arvos::Host& host = arvos::TheHost();
  if (!host.Db().Usable()) return 1;
  std::printf("host root %s is ready%s\n", arvos::PrintableBytes(root).c_str(),
              created.empty() ? " (nothing was missing)" : "");
  return 0;
}

int DrivesCommand(const Arguments&) {
  // A folder is a line of arvos.conf, which may hold any bytes.
  for (const auto& [letter, folder] : arvos::TheHost().Drives().Drives())
    std::printf("%c: %s\n", letter, arvos::PrintableBytes(folder).c_str());
  return 0;
}

int PathCommand(const Arguments& a) {
  const std::string& path = a.Word("ARVOSPATH");
  arvos::Resolution r = arvos::TheHost().Drives().Resolve(path);
  if (r.code != arvos::code::kOk) {
    // Said in the terminal's UTF-8, as it was typed, not as the code page's bytes.
    std::fprintf(stderr, "arvos: '%s' is not a valid Arvos path on this host (code %u)\n",
                 arvos::text::ToUtf8(path).c_str(), r.code);
    return 1;
  }
  std::printf("%s\n", r.linuxPath.c_str());
  return 0;
}

int DesktopCommand(const Arguments&) {
  // Checked before any display starts, so an unusable database fails without showing a desktop.
  if (!arvos::TheHost().Db().Usable()) return 1;
  // Its display lost, which said so: the display's threads may still run.
  if (arvos::display::ShowDesktopAlone()) arvos::display::EndDesktopAlone(1);
  std::fprintf(stderr,
               "arvos: the desktop needs the window or a terminal, and the headless display was chosen "
               "(ARVOS_DISPLAY=gui or tty, with a graphical session or a terminal)\n");
  return 1;
}

}  // namespace tool
