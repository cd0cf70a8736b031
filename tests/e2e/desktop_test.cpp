// What the desktop shows of an installation: the product folder on the desktop, opened at the
// installation's end with its items under the catalogue's titles and the product's pictures,
// and nothing of it after an uninstallation.
#include <optional>
#include <string>
#include <vector>

#include "arvos/display/desktop.h"
#include "arvos/display/desktop_actions.h"
#include "arvos/host.h"
#include "tests/support/setup_program.h"
#include "tests/support/shell_support.h"

namespace {

using arvos::display::DesktopIcon;
using arvos::display::DesktopView;
using arvos::display::IconPicture;
using testing_support::ProductIcon;
namespace display = arvos::display;

class E2eDesktop : public testing_support::SetupProgram {
 protected:
  // The desktop of the current host as this process reads it, after a program changed it.
  static DesktopView Read() {
    arvos::ResetHost();
    return display::ReadDesktop();
  }

  static std::vector<std::string> Titles(const std::vector<DesktopIcon>& icons) {
    std::vector<std::string> titles;
    for (const auto& icon : icons) titles.push_back(icon.title);
    return titles;
  }

  // The picture an object names in its ICONRESOURCE, read straight from the product module.
  static IconPicture NamedIcon(const DesktopIcon& icon) {
    auto object = arvos::TheHost().Desktop().Object(icon.handle);
    auto value = object ? arvos::SetupValue(object->setup, "ICONRESOURCE") : std::nullopt;
    return value ? ProductIcon(static_cast<std::uint32_t>(std::stoul(*value))) : IconPicture{};
  }
};

TEST_F(E2eDesktop, AnInstallationLeavesTheProductFolderOpenAndAnUninstallationTakesItAway) {
  ASSERT_EQ(LastStatus(RunSetup({"/USELIBPATH"})), "Successfully installed.");
  DesktopView view = Read();
  EXPECT_EQ(Titles(view.icons), (std::vector<std::string>{"Ovani Folder", "Ovani.ALM"}));
  ASSERT_EQ(view.folders.size(), 1u) << "the installation opens the product folder";
  const auto& folder = view.folders[0];
  EXPECT_EQ(folder.title, "Ovani Folder");
  EXPECT_EQ(folder.handle, view.icons[0].handle);
  EXPECT_EQ(Titles(folder.items),
            (std::vector<std::string>{"Places", "Event Templates", "Ovani", "Ovani\r\nTo-Do List", "Address Book"}));
  for (const DesktopIcon& item : folder.items) {
    SCOPED_TRACE(item.title);
    EXPECT_EQ(item.isFolder, item.className == "DSFolder");
    EXPECT_EQ(item.picture, item.isFolder ? IconPicture{} : ProductIcon(display::kClassIconNumber));
  }

  // The places, opened by a person, each show the icon it names.
  ASSERT_TRUE(display::OpenDesktopObject(folder.items[0].handle));
  view = display::ReadDesktop();
  ASSERT_EQ(view.folders.size(), 2u);
  EXPECT_EQ(view.folders[1].title, "Places");
  ASSERT_EQ(view.folders[1].items.size(), 10u);
  for (const DesktopIcon& place : view.folders[1].items) {
    SCOPED_TRACE(place.title);
    ASSERT_FALSE(NamedIcon(place).pixels.empty());
    EXPECT_EQ(place.picture, NamedIcon(place));
  }

  testing_support::Outcome uninstall = RunSetup({}, {{"ARVOS_ANSWERS", "press:1001;yes;yes"}});
  EXPECT_NE(uninstall.err.find("\"Successfully uninstalled.\""), std::string::npos) << uninstall.err;
  view = Read();
  EXPECT_TRUE(view.icons.empty()) << testing::PrintToString(Titles(view.icons));
  EXPECT_TRUE(view.folders.empty());
}

}  // namespace
