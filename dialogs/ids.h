// Resource ids of the installer's two dialogs and their controls.
#pragma once

#include <cstdint>

// Gives code the numbers by which it reaches two dialogs, 6000 and 6001, and the controls inside
// them. A control id is looked up together with its dialog's window, so a number need only be
// unique within one dialog: 1 is Install in the first and OK in the second.
inline constexpr std::uint32_t kInstallerDialogId = 6000;
inline constexpr std::uint32_t kPromptText = 1012;
inline constexpr std::uint32_t kFieldModuleDir = 1002;
inline constexpr std::uint32_t kFieldHelpDir = 1003;
inline constexpr std::uint32_t kLabelModule = 1005;
inline constexpr std::uint32_t kLabelHelp = 1004;
inline constexpr std::uint32_t kFieldUseLibraryPath = 1006;
inline constexpr std::uint32_t kButtonInstall = 1;
inline constexpr std::uint32_t kButtonUninstall = 1001;
inline constexpr std::uint32_t kButtonCancel = 2;
inline constexpr std::uint32_t kButtonAbout = 1008;
inline constexpr std::uint32_t kStatusLine = 1007;

inline constexpr std::uint32_t kProductInfoDialogId = 6001;
inline constexpr std::uint32_t kLogoArea = 1010;
inline constexpr std::uint32_t kButtonOk = 1;
inline constexpr std::uint32_t kButtonLicence = 1011;
inline constexpr std::uint32_t kLogoBitmapId = 2;
inline constexpr std::uint32_t kLicenceBoxId = 20;
