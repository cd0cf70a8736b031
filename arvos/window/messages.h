// The window system's messages, keys, pointers and message-box styles. Programs number their
// own messages from kFirstProgramMessage on.
#pragma once

#include <cstdint>

namespace arvos::window {

using WindowHandle = std::uint32_t;
using Param = std::uintptr_t;
using Result = std::uintptr_t;
using Procedure = Result (*)(WindowHandle window, std::uint32_t message, Param p1, Param p2);

inline constexpr WindowHandle kDesktopWindow = 1;

namespace msg {
inline constexpr std::uint32_t kCreate = 0x0101;        // p2: the creator's creation data
inline constexpr std::uint32_t kCommand = 0x0102;       // p1: command id in the low 16 bits
inline constexpr std::uint32_t kClose = 0x0103;         // a close request
inline constexpr std::uint32_t kTimer = 0x0104;         // p1: timer id
inline constexpr std::uint32_t kPointerQuery = 0x0105;  // p1: control under the pointer; answer a pointer or 0
inline constexpr std::uint32_t kKey = 0x0106;           // p1: key code; p2: the character of kKeyChar
inline constexpr std::uint32_t kMouse = 0x0107;         // p1: the click's point (ClickParam in click.h);
                                                        // p2: 1 + the character clicked in a field, or 0
inline constexpr std::uint32_t kDestroy = 0x0108;
inline constexpr std::uint32_t kQuit = 0x0109;          // the shutdown request
inline constexpr std::uint32_t kMenuOpen = 0x010A;      // open the system menu
inline constexpr std::uint32_t kFirstProgramMessage = 0x1000;
}  // namespace msg

enum Key : std::uint32_t {
  kKeyTab = 1,
  kKeyBackTab,
  kKeyEnter,
  kKeyEscape,
  kKeySpace,
  kKeyLeft,
  kKeyRight,
  kKeyUp,
  kKeyDown,
  kKeyHome,
  kKeyEnd,
  kKeyBackspace,
  kKeyDelete,
  kKeyChar,     // p2: the character typed
  kKeyAltChar,  // p2: the character typed with Alt: always a mnemonic
  kKeyClearField,  // empties the focused entry field
  kKeyUnheldChar,  // a character typed that the code page does not have: a field refuses it
};

// System pointers; loaded pointers get handles above these.
using PointerHandle = std::uint32_t;
inline constexpr PointerHandle kPointerArrow = 1;
inline constexpr PointerHandle kPointerWait = 2;

// Message-box style words.
namespace box {
inline constexpr std::uint32_t kOk = 0x0000;
inline constexpr std::uint32_t kEnter = 0x0001;
inline constexpr std::uint32_t kYesNo = 0x0002;
inline constexpr std::uint32_t kButtonMask = 0x000F;
inline constexpr std::uint32_t kIconNone = 0x0000;
inline constexpr std::uint32_t kIconError = 0x0010;
inline constexpr std::uint32_t kIconWarning = 0x0020;
inline constexpr std::uint32_t kIconQuestion = 0x0030;
inline constexpr std::uint32_t kIconInformation = 0x0040;
inline constexpr std::uint32_t kIconMask = 0x00F0;
inline constexpr std::uint32_t kDefault1 = 0x0000;
inline constexpr std::uint32_t kDefault2 = 0x0100;
inline constexpr std::uint32_t kMovable = 0x1000;
inline constexpr std::uint32_t kApplicationModal = 0x2000;
}  // namespace box

// Answers of a message box: the button pressed.
enum Answer : std::uint32_t { kAnswerNone = 0, kAnswerOk = 1, kAnswerEnter = 2, kAnswerYes = 3, kAnswerNo = 4 };

// The system menu of a frame and its Close item.
inline constexpr std::uint32_t kSystemMenuId = 0x8002;
inline constexpr std::uint32_t kCloseItemId = 0x8004;
inline constexpr std::uint32_t kItemDisabled = 0x4000;

}  // namespace arvos::window
