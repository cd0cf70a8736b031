// The installer dialog (6000) and the product information dialog (6001). Positions and sizes
// in dialog units from the lower left corner, y upwards; controls in keyboard order. A "~"
// marks the next letter as the control's mnemonic.
#include <iterator>

#include "installer/common/ids.h"
#include "installer/resources/resources.h"

namespace {

using namespace arvos::window;

constexpr std::uint32_t kFrame = kFrameDialogBorder | kFrameTitleBar | kFrameSystemMenu;
constexpr std::uint16_t kCodePage = 437;

constexpr std::uint32_t kWrappedText = kStyleVisible | kStaticText | kTextLeft | kTextTop | kTextWordBreak;
constexpr std::uint32_t kOneLineText = kStyleVisible | kStaticText | kTextLeft | kTextTop;
constexpr std::uint32_t kDirectoryEntry =
    kStyleVisible | kEntryLeft | kEntryMargin | kEntryAutoScroll | kStyleTabStop | kStyleGroup;
constexpr std::uint32_t kCheckBox = kStyleVisible | kButtonAutoCheckBox | kStyleTabStop;
constexpr std::uint32_t kPushButton = kStyleVisible | kButtonPush;
constexpr std::uint32_t kDefaultButton = kPushButton | kButtonDefault | kStyleTabStop;

constexpr ControlClass kStaticClass = ControlClass::kStatic;
constexpr ControlClass kEntryClass = ControlClass::kEntryField;
constexpr ControlClass kButtonClass = ControlClass::kButton;

// Start-up fills in %0 of the prompt, and the dialog replaces the label texts with the file
// names when it opens.
constexpr ControlTemplate kInstallerControls[] = {
    {kStaticClass, kPromptText, "Please enter the path where you would like to install %0, including the drive letter.",
     kWrappedText | kStyleGroup, 14, 83, 174, 30},
    {kEntryClass, kFieldModuleDir, "", kDirectoryEntry, 16, 71, 110, 8},
    {kEntryClass, kFieldHelpDir, "", kDirectoryEntry, 16, 56, 110, 8},
    {kStaticClass, kLabelModule, "DLL", kOneLineText | kStyleGroup, 132, 71, 62, 8},
    {kStaticClass, kLabelHelp, "HLP", kOneLineText | kStyleGroup, 132, 56, 62, 8},
    {kButtonClass, kFieldUseLibraryPath, "Use path from ~LIBPATH in CONFIG.SYS", kCheckBox, 6, 38, 190, 10},
    {kButtonClass, kButtonInstall, "~Install", kDefaultButton | kStyleGroup, 6, 22, 44, 14},
    {kButtonClass, kButtonUninstall, "~Uninstall", kPushButton, 53, 22, 46, 14},
    {kButtonClass, kButtonCancel, "~Cancel", kPushButton, 102, 22, 40, 14},
    {kButtonClass, kButtonAbout, "~About...", kPushButton, 145, 22, 40, 14},
    {kStaticClass, kStatusLine, "", kWrappedText, 4, 1, 186, 15},
};

// The logo area shows its text only until the dialog turns it into a bitmap display.
constexpr ControlTemplate kProductInfoControls[] = {
    {kStaticClass, kLogoArea, "Ovani bitmap could not be loaded.", kOneLineText, 2, 22, 232, 111},
    {kButtonClass, kButtonOk, "OK", kDefaultButton, 66, 2, 40, 14},
    {kButtonClass, kButtonLicence, "License...", kPushButton | kStyleTabStop, 112, 2, 48, 14},
};

}  // namespace

// The installer dialog is created hidden, since start-up finishes its texts and centres it
// before showing it; the product information window shows itself as it opens.
const arvos::window::DialogTemplate DialogTemplates[kDialogTemplateCount] = {
    {kInstallerDialogId, "%0 - Installation", kFrame, kStyleClipSiblings | kStyleSaveBits, kCodePage, 0, 58, 22, 200, 124,
     kInstallerControls, std::size(kInstallerControls)},
    {kProductInfoDialogId, "Ovani - Product Information", kFrame, kStyleVisible | kStyleAnimate | kStyleClipSiblings | kStyleSaveBits,
     kCodePage, 0, 0, 0, 236, 138, kProductInfoControls, std::size(kProductInfoControls)},
};
