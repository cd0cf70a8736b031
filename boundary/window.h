// The window system as the installer sees it: anchors and queues, dialogs from templates,
// message boxes, control texts and states, pointers, positions, timers, the system menu and
// the program's resources.
#pragma once

#include <cstdint>

#include "boundary/types.h"

using WindowHandle = std::uint32_t;
using MessageParam = std::uintptr_t;
using MessageResult = std::uintptr_t;
using WindowProcedure = MessageResult (*)(WindowHandle window, std::uint32_t message, MessageParam p1, MessageParam p2);
using AnchorHandle = std::uint32_t;
using QueueHandle = std::uint32_t;
using PointerHandle = std::uint32_t;
using BitmapHandle = std::uint32_t;

inline constexpr WindowHandle kDesktop = 1;

// Window messages the installer handles or sends. A program numbers its own messages from
// kMsgFirstProgram on.
inline constexpr std::uint32_t kMsgCreate = 0x0101;        // p2: the creator's creation data
inline constexpr std::uint32_t kMsgCommand = 0x0102;       // p1: command id in the low 16 bits
inline constexpr std::uint32_t kMsgClose = 0x0103;
inline constexpr std::uint32_t kMsgTimer = 0x0104;         // p1: timer id
inline constexpr std::uint32_t kMsgPointerQuery = 0x0105;  // answer a pointer, or 0 for the default
inline constexpr std::uint32_t kMsgFirstProgram = 0x1000;

// System pointers.
inline constexpr std::uint32_t kSystemPointerArrow = 1;
inline constexpr std::uint32_t kSystemPointerWait = 2;

// MessageBox style words: one button set, one icon, the default button, and the flags.
inline constexpr std::uint32_t kBoxOk = 0x0000;
inline constexpr std::uint32_t kBoxEnter = 0x0001;
inline constexpr std::uint32_t kBoxYesNo = 0x0002;
inline constexpr std::uint32_t kBoxIconNone = 0x0000;
inline constexpr std::uint32_t kBoxIconError = 0x0010;
inline constexpr std::uint32_t kBoxIconWarning = 0x0020;
inline constexpr std::uint32_t kBoxIconQuestion = 0x0030;
inline constexpr std::uint32_t kBoxIconInformation = 0x0040;
inline constexpr std::uint32_t kBoxDefault1 = 0x0000;
inline constexpr std::uint32_t kBoxDefault2 = 0x0100;
inline constexpr std::uint32_t kBoxMovable = 0x1000;
inline constexpr std::uint32_t kBoxApplicationModal = 0x2000;

// MessageBox answers: the button pressed.
inline constexpr std::uint32_t kAnswerOk = 1;
inline constexpr std::uint32_t kAnswerEnter = 2;
inline constexpr std::uint32_t kAnswerYes = 3;
inline constexpr std::uint32_t kAnswerNo = 4;

// A frame's system menu (a control of the frame), its Close item, and the item attribute that
// disables an item.
inline constexpr std::uint32_t kSystemMenu = 0x8002;
inline constexpr std::uint32_t kMenuItemClose = 0x8004;
inline constexpr std::uint32_t kMenuItemDisabled = 0x4000;

// WindowPlace flags.
inline constexpr std::uint32_t kPlaceMove = 0x1;
inline constexpr std::uint32_t kPlaceTop = 0x2;
inline constexpr std::uint32_t kPlaceShow = 0x4;
inline constexpr std::uint32_t kPlaceActivate = 0x8;

AnchorHandle WindowInitialize(std::uint32_t options);
bool WindowTerminate(AnchorHandle anchor);
// A message queue for the calling thread; size 0 is the default size.
QueueHandle QueueCreate(AnchorHandle anchor, std::uint32_t size);
bool QueueDestroy(QueueHandle queue);
// Leaves the queue out of the quit request of this and every later system shutdown.
bool QueueExcludeFromShutdown(QueueHandle queue);

// The system's shutdown request: the quit message to every modal window whose queue is not
// left out of it. Returns how many were asked.
std::uint32_t SystemShutdown();

bool MessagePost(WindowHandle window, std::uint32_t message, MessageParam p1, MessageParam p2);
MessageResult MessageSend(WindowHandle window, std::uint32_t message, MessageParam p1, MessageParam p2);

WindowHandle DialogLoad(WindowHandle parent, WindowHandle owner, WindowProcedure procedure, ModuleHandle resources,
                        std::uint32_t dialogId, const void* creationData);
MessageResult DialogProcess(WindowHandle dialog);
bool DialogDismiss(WindowHandle dialog, MessageResult result);
MessageResult DialogDefaultProc(WindowHandle dialog, std::uint32_t message, MessageParam p1, MessageParam p2);
bool WindowDestroy(WindowHandle window);

// Shows a message box and returns the button pressed (kAnswerOk to kAnswerNo).
std::uint32_t MessageBox(WindowHandle parent, WindowHandle owner, const char* text, const char* caption,
                         std::uint32_t boxId, std::uint32_t style);

bool ControlSetText(WindowHandle dialog, std::uint32_t id, const char* text);
// The control's text into `buffer` of `size` bytes; the length copied.
std::uint32_t ControlQueryText(WindowHandle dialog, std::uint32_t id, std::uint32_t size, char* buffer);
bool WindowSetText(WindowHandle window, const char* text);
std::uint32_t WindowQueryText(WindowHandle window, std::uint32_t size, char* buffer);
bool ControlEnable(WindowHandle dialog, std::uint32_t id, bool enable);
bool ControlSetCheck(WindowHandle dialog, std::uint32_t id, bool checked);
bool ControlQueryCheck(WindowHandle dialog, std::uint32_t id);
WindowHandle ControlWindow(WindowHandle dialog, std::uint32_t id);
bool WindowSetFocus(WindowHandle window);
std::uint32_t WindowQueryStyle(WindowHandle window);
bool WindowSetStyle(WindowHandle window, std::uint32_t style);
BitmapHandle BitmapLoad(ModuleHandle resources, std::uint32_t bitmapId);
bool ControlSetBitmap(WindowHandle control, BitmapHandle bitmap);

// Positions and sizes in pixels from the lower left corner of the screen.
bool WindowQueryRect(WindowHandle window, std::int32_t* x, std::int32_t* y, std::int32_t* cx, std::int32_t* cy);
bool ScreenQuerySize(std::int32_t* cx, std::int32_t* cy);
// Moves, raises, shows and activates, as the flags say, in one step.
bool WindowPlace(WindowHandle window, std::int32_t x, std::int32_t y, std::uint32_t flags);

bool TimerStart(WindowHandle window, std::uint32_t id, std::uint32_t milliseconds);
bool TimerStop(WindowHandle window, std::uint32_t id);

PointerHandle PointerQuerySystem(std::uint32_t which);
bool PointerSet(PointerHandle pointer);

bool MenuSetItemAttr(WindowHandle menu, std::uint32_t item, bool includeSubmenus, std::uint32_t mask,
                     std::uint32_t value);
std::uint32_t MenuQueryItemAttr(WindowHandle menu, std::uint32_t item, bool includeSubmenus, std::uint32_t mask);

// A string resource into `buffer` of `size` bytes, cut to fit; the length copied (0: none or empty).
std::uint32_t StringLoad(ModuleHandle resources, std::uint32_t id, std::uint32_t size, char* buffer);
