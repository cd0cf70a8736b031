// The window system as the installer sees it: anchors and queues, dialogs from templates,
// message boxes, control texts and states, pointers, positions, timers, the system menu and
// the program's resources.
#pragma once

#include "arvos/window/messages.h"
#include "host/types.h"

using WindowHandle = arvos::window::WindowHandle;
using MessageParam = arvos::window::Param;
using MessageResult = arvos::window::Result;
using WindowProcedure = arvos::window::Procedure;
using AnchorHandle = std::uint32_t;
using QueueHandle = std::uint32_t;
using PointerHandle = arvos::window::PointerHandle;
using BitmapHandle = std::uint32_t;

inline constexpr WindowHandle kDesktop = arvos::window::kDesktopWindow;

// Window messages the installer handles or sends.
inline constexpr std::uint32_t kMsgCreate = arvos::window::msg::kCreate;
inline constexpr std::uint32_t kMsgCommand = arvos::window::msg::kCommand;
inline constexpr std::uint32_t kMsgClose = arvos::window::msg::kClose;
inline constexpr std::uint32_t kMsgTimer = arvos::window::msg::kTimer;
inline constexpr std::uint32_t kMsgPointerQuery = arvos::window::msg::kPointerQuery;

// System pointers.
inline constexpr std::uint32_t kSystemPointerArrow = arvos::window::kPointerArrow;
inline constexpr std::uint32_t kSystemPointerWait = arvos::window::kPointerWait;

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

// Shows a message box and returns the button pressed (arvos::window::Answer).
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
