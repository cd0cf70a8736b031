// The process-wide record that start-up, the installer dialog, the install request and the
// install worker share, and the private messages of the installer dialog.
#pragma once

#include <cstdint>

#include "boundary/host.h"

inline constexpr std::size_t kDirectorySize = 260;  // 259 characters and the terminator
inline constexpr std::size_t kFullPathSize = 270;   // a directory, "\", a 9-character name, the terminator

inline constexpr const char* kModuleFileName = "OVANI.DLL";
inline constexpr const char* kHelpFileName = "OVANI.HLP";

inline constexpr std::uint32_t MSG_START_INSTALL = kMsgFirstProgram + 1;
inline constexpr std::uint32_t MSG_INSTALL_RUNNING = kMsgFirstProgram + 2;
inline constexpr std::uint32_t MSG_INSTALL_ENDED = kMsgFirstProgram + 3;

struct InstallerStateRecord {
  char targetModuleDir[kDirectorySize];
  char targetHelpDir[kDirectorySize];
  char targetModulePath[kFullPathSize];
  char targetHelpPath[kFullPathSize];
  char sourceModulePath[kFullPathSize];
  char sourceHelpPath[kFullPathSize];
  std::uint32_t unattended;
  std::uint32_t useLibraryPath;
  std::uint32_t busy;
  WindowHandle workerDialog;
  EventHandle pauseEvent;
};

// Zero-filled at process start.
extern InstallerStateRecord InstallerState;

// The build's date ("Mmm dd yyyy", a blank before a single-digit day) and time ("hh:mm:ss").
extern const char* const kBuildDate;
extern const char* const kBuildTime;
