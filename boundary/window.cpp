/*
 * Passes the program's window calls on to arvos::window, wrapped in boundary::Perform under the
 * call's own name with the arguments to trace; DialogDefaultProc alone goes straight through.
 * Constants and handles cross unconverted, which the static_asserts make sound. The state kept
 * here is an anchor and a queue handle for each thread: WindowInitialize gives the anchor,
 * QueueCreate demands it, and the queue's other calls demand the queue's handle, on the same
 * thread. Calls that name a control by dialog and id find its window through Control, and texts
 * are handed back through CopyOut.
 */
#include "boundary/window.h"

#include <atomic>
#include <optional>
#include <cstdio>
#include <string>
#include <type_traits>

#include "arvos/display/display.h"
#include "arvos/window/dialog.h"
#include "arvos/window/message_box.h"
#include "arvos/window/model.h"
#include "arvos/window/queue.h"
#include "arvos/window/resources.h"
#include "arvos/window/templates.h"
#include "boundary/boundary.h"
#include "boundary/bounded.h"

namespace win = arvos::window;

// The boundary's numbers are the window system's own.
static_assert(std::is_same_v<WindowHandle, win::WindowHandle> && std::is_same_v<MessageParam, win::Param> &&
              std::is_same_v<MessageResult, win::Result> && std::is_same_v<WindowProcedure, win::Procedure> &&
              std::is_same_v<PointerHandle, win::PointerHandle>);
static_assert(kDesktop == win::kDesktopWindow);
// MessagePost and MessageSend hand the message number on as it is, with no table between the two
// sets, so a number changed on one side alone must stop the build here.
static_assert(kMsgCreate == win::msg::kCreate && kMsgCommand == win::msg::kCommand && kMsgClose == win::msg::kClose &&
              kMsgTimer == win::msg::kTimer && kMsgPointerQuery == win::msg::kPointerQuery &&
              kMsgFirstProgram == win::msg::kFirstProgramMessage);
static_assert(kSystemPointerArrow == win::kPointerArrow && kSystemPointerWait == win::kPointerWait);
// MessageBox passes its style bits on untouched, and BoxStyleWords reads the same bits for the
// trace.
static_assert(kBoxOk == win::box::kOk && kBoxEnter == win::box::kEnter && kBoxYesNo == win::box::kYesNo &&
              kBoxIconNone == win::box::kIconNone && kBoxIconError == win::box::kIconError &&
              kBoxIconWarning == win::box::kIconWarning && kBoxIconQuestion == win::box::kIconQuestion &&
              kBoxIconInformation == win::box::kIconInformation && kBoxDefault1 == win::box::kDefault1 &&
              kBoxDefault2 == win::box::kDefault2 && kBoxMovable == win::box::kMovable &&
              kBoxApplicationModal == win::box::kApplicationModal);
// The caller gets the window system's answer as a plain number and compares it with these.
static_assert(kAnswerOk == win::kAnswerOk && kAnswerEnter == win::kAnswerEnter && kAnswerYes == win::kAnswerYes &&
              kAnswerNo == win::kAnswerNo);
static_assert(kSystemMenu == win::kSystemMenuId && kMenuItemClose == win::kCloseItemId &&
              kMenuItemDisabled == win::kItemDisabled);

namespace {

// 0 while the thread has no anchor. Being per thread, it makes another thread's anchor fail the
// comparisons below.
thread_local AnchorHandle tAnchor = 0;
// Nonzero only between this thread's QueueCreate and QueueDestroy; QueueExcludeFromShutdown relies
// on that when it uses the current queue.
thread_local QueueHandle tQueue = 0;
// Shared by all threads and by both kinds of handle, so an anchor and a queue don't get the same
// number: a first thread may hold anchor 1 and queue 2, the next 3 and 4. It starts at 1 because 0
// means none.
std::atomic<std::uint32_t> gNextHandle{1};

boundary::TraceArg Hex(std::uint64_t n) { return boundary::TraceArg::Hex(n); }

// Writes a returned window handle in the trace in hex, as Hex does for the arguments, so that the
// two can be matched. A 32-bit handle needs at most 11 of the 16 bytes: "0x", eight digits and the
// NUL.
std::string WindowText(WindowHandle h) {
  char text[16];
  std::snprintf(text, sizeof text, "0x%x", h);
  return text;
}

// Perform hands over the result as the number MessageBox cast it to; the cast back lets the trace
// show the answer's name.
std::string AnswerText(std::uint32_t answer) { return win::AnswerName(static_cast<win::Answer>(answer)); }

// Copies a text out and returns its length without the NUL: when CopyText reports 5, the caller
// gets 4. A missing text is copied as an empty one, so the buffer is still written and the result
// is 0, the same as for a text that is there but empty. With no buffer or a size of 0 nothing is
// written.
std::uint32_t CopyOut(const std::optional<std::string>& text, char* buffer, std::uint32_t size) {
  if (!buffer || size == 0) return 0;
  std::uint32_t written = boundary::CopyText(text.value_or(""), buffer, size);
  return written ? written - 1 : 0;
}

// The lookup without a trace of its own: the calls below use it rather than ControlWindow, which
// would add a second traced call inside theirs.
win::WindowHandle Control(WindowHandle dialog, std::uint32_t id) { return win::ControlWindow(dialog, id); }

}  // namespace

AnchorHandle WindowInitialize(std::uint32_t options) {
  return boundary::Perform<AnchorHandle>("WindowInitialize", {options}, [&] {
    // Started again once a test has ended the one before, whatever the thread's anchor.
    arvos::display::StartDisplay();
    // A repeated call gives the same anchor back and keeps no count, so a single WindowTerminate
    // ends it however often this was called.
    if (tAnchor) return tAnchor;
    tAnchor = gNextHandle++;
    return tAnchor;
  });
}

bool WindowTerminate(AnchorHandle anchor) {
  return boundary::Perform<bool>("WindowTerminate", {anchor}, [&] {
    // Refuses 0 and an anchor that isn't this thread's own. The thread's queue is left as it is;
    // QueueDestroy ends that, and asks for no anchor.
    if (!anchor || anchor != tAnchor) return false;
    tAnchor = 0;
    return true;
  });
}

QueueHandle QueueCreate(AnchorHandle anchor, std::uint32_t size) {
  return boundary::Perform<QueueHandle>("QueueCreate", {anchor, size}, [&] {
    if (!anchor || anchor != tAnchor) return QueueHandle{0};
    // A thread has one queue: a second call returns the handle it has already. The size is only
    // traced.
    if (!tQueue) {
      win::QueueCreate();
      tQueue = gNextHandle++;
    }
    return tQueue;
  });
}

bool QueueDestroy(QueueHandle queue) {
  return boundary::Perform<bool>("QueueDestroy", {queue}, [&] {
    if (!queue || queue != tQueue) return false;
    win::QueueDestroy();
    tQueue = 0;
    return true;
  });
}

bool QueueExcludeFromShutdown(QueueHandle queue) {
  return boundary::Perform<bool>("QueueExcludeFromShutdown", {queue}, [&] {
    if (!queue || queue != tQueue) return false;
    // The check above guarantees a current queue: tQueue is set only after win::QueueCreate has
    // run on this thread, and cleared once win::QueueDestroy has.
    win::CurrentQueue()->LeaveOutOfShutdown();
    return true;
  });
}

std::uint32_t SystemShutdown() {
  return boundary::Perform<std::uint32_t>("SystemShutdown", {},
                                      [] { return static_cast<std::uint32_t>(win::ShutdownRequest()); });
}

bool MessagePost(WindowHandle window, std::uint32_t message, MessageParam p1, MessageParam p2) {
  return boundary::Perform<bool>("MessagePost", {Hex(window), Hex(message), p1, p2},
                             [&] { return win::Post(window, message, p1, p2); });
}

MessageResult MessageSend(WindowHandle window, std::uint32_t message, MessageParam p1, MessageParam p2) {
  return boundary::Perform<MessageResult>("MessageSend", {Hex(window), Hex(message), p1, p2},
                                      [&] { return win::Send(window, message, p1, p2); });
}

WindowHandle DialogLoad(WindowHandle parent, WindowHandle owner, WindowProcedure procedure, ModuleHandle resources,
                        std::uint32_t dialogId, const void* creationData) {
  return boundary::Perform<WindowHandle>("DialogLoad", {Hex(parent), Hex(owner), resources, dialogId}, [&] {
    // An id with no template gives 0 and no window is made. The procedure and the creation data
    // are left out of the trace.
    const win::DialogTemplate* t = win::FindDialog(resources, dialogId);
    return t ? win::DialogLoad(parent, owner, procedure, *t, creationData) : WindowHandle{0};
  }, &WindowText);
}

MessageResult DialogProcess(WindowHandle dialog) {
  return boundary::Perform<MessageResult>("DialogProcess", {Hex(dialog)}, [&] { return win::DialogProcess(dialog); });
}

bool DialogDismiss(WindowHandle dialog, MessageResult result) {
  return boundary::Perform<bool>("DialogDismiss", {Hex(dialog), result}, [&] { return win::DialogDismiss(dialog, result); });
}

MessageResult DialogDefaultProc(WindowHandle dialog, std::uint32_t message, MessageParam p1, MessageParam p2) {
  // Not traced: it is the window system's own half of every message a dialog leaves to it.
  return win::DefaultDialogProc(dialog, message, p1, p2);
}

bool WindowDestroy(WindowHandle window) {
  return boundary::Perform<bool>("WindowDestroy", {Hex(window)}, [&] { return win::WindowDestroy(window); });
}

std::uint32_t MessageBox(WindowHandle parent, WindowHandle owner, const char* text, const char* caption,
                         std::uint32_t boxId, std::uint32_t style) {
  // Held in a local because the trace argument is only a view of it, and the string must outlive
  // the whole call. The trace gets caption and text as they came; only the window system gets ""
  // in place of null.
  std::string words = win::BoxStyleWords(style);
  return boundary::Perform<std::uint32_t>("MessageBox", {caption, text, std::string_view(words), boxId}, [&] {
    return static_cast<std::uint32_t>(win::MessageBox(parent, owner, text ? text : "", caption ? caption : "", boxId, style));
  }, &AnswerText);
}

// A null text sets an empty one, though the trace is handed the null.
bool ControlSetText(WindowHandle dialog, std::uint32_t id, const char* text) {
  return boundary::Perform<bool>("ControlSetText", {id, text},
                             [&] { return win::SetText(Control(dialog, id), text ? text : ""); });
}

std::uint32_t ControlQueryText(WindowHandle dialog, std::uint32_t id, std::uint32_t size, char* buffer) {
  return boundary::Perform<std::uint32_t>("ControlQueryText", {id, size},
                                      [&] { return CopyOut(win::QueryText(Control(dialog, id)), buffer, size); });
}

bool WindowSetText(WindowHandle window, const char* text) {
  return boundary::Perform<bool>("WindowSetText", {Hex(window), text},
                             [&] { return win::SetText(window, text ? text : ""); });
}

std::uint32_t WindowQueryText(WindowHandle window, std::uint32_t size, char* buffer) {
  return boundary::Perform<std::uint32_t>("WindowQueryText", {Hex(window), size},
                                      [&] { return CopyOut(win::QueryText(window), buffer, size); });
}

bool ControlEnable(WindowHandle dialog, std::uint32_t id, bool enable) {
  return boundary::Perform<bool>("ControlEnable", {id, enable ? 1 : 0}, [&] { return win::Enable(Control(dialog, id), enable); });
}

bool ControlSetCheck(WindowHandle dialog, std::uint32_t id, bool checked) {
  return boundary::Perform<bool>("ControlSetCheck", {id, checked ? 1 : 0},
                             [&] { return win::SetCheck(Control(dialog, id), checked); });
}

// A control with no check state to report reads as unchecked, so false alone doesn't prove that it
// is there.
bool ControlQueryCheck(WindowHandle dialog, std::uint32_t id) {
  return boundary::Perform<bool>("ControlQueryCheck", {id},
                             [&] { return win::QueryCheck(Control(dialog, id)).value_or(false); });
}

WindowHandle ControlWindow(WindowHandle dialog, std::uint32_t id) {
  return boundary::Perform<WindowHandle>("ControlWindow", {Hex(dialog), Hex(id)}, [&] { return Control(dialog, id); },
                                     &WindowText);
}

bool WindowSetFocus(WindowHandle window) {
  return boundary::Perform<bool>("WindowSetFocus", {Hex(window)}, [&] { return win::SetFocus(window); });
}

// 0 stands for no style to report as well as for a style with no bits set.
std::uint32_t WindowQueryStyle(WindowHandle window) {
  return boundary::Perform<std::uint32_t>("WindowQueryStyle", {Hex(window)},
                                      [&] { return win::QueryStyle(window).value_or(0); });
}

bool WindowSetStyle(WindowHandle window, std::uint32_t style) {
  return boundary::Perform<bool>("WindowSetStyle", {Hex(window), Hex(style)}, [&] { return win::SetStyle(window, style); });
}

BitmapHandle BitmapLoad(ModuleHandle resources, std::uint32_t bitmapId) {
  return boundary::Perform<BitmapHandle>("BitmapLoad", {resources, bitmapId},
                                     [&] { return win::BitmapLoad(resources, bitmapId); });
}

bool ControlSetBitmap(WindowHandle control, BitmapHandle bitmap) {
  return boundary::Perform<bool>("ControlSetBitmap", {Hex(control), bitmap}, [&] { return win::SetBitmap(control, bitmap); });
}

bool WindowQueryRect(WindowHandle window, std::int32_t* x, std::int32_t* y, std::int32_t* cx, std::int32_t* cy) {
  // All four pointers are tested before the window is looked up, so with one of them null the call
  // fails and writes nothing.
  return boundary::Perform<bool>("WindowQueryRect", {Hex(window)},
                             [&] { return x && y && cx && cy && win::QueryRect(window, x, y, cx, cy); });
}

bool ScreenQuerySize(std::int32_t* cx, std::int32_t* cy) {
  return boundary::Perform<bool>("ScreenQuerySize", {}, [&] {
    if (!cx || !cy) return false;
    win::Model::Get().Read([&](const win::Windows& windows) {
      *cx = static_cast<std::int32_t>(windows.ScreenWidth());
      *cy = static_cast<std::int32_t>(windows.ScreenHeight());
    });
    return true;
  });
}

bool WindowPlace(WindowHandle window, std::int32_t x, std::int32_t y, std::uint32_t flags) {
  return boundary::Perform<bool>("WindowPlace", {Hex(window), x, y, Hex(flags)}, [&] {
    int nx = x, ny = y, cx = 0, cy = 0;
    // Without kPlaceMove the given x and y are ignored and the present position takes their place,
    // as win::Place always wants one. For a window at 40, 30, a call with 0, 0 and kPlaceShow
    // alone places it at 40, 30 again and shows it. The call fails if that position can't be read;
    // cx and cy are only there to be filled.
    if (!(flags & kPlaceMove) && !win::QueryRect(window, &nx, &ny, &cx, &cy)) return false;
    // Activation is the modal loop's: the window on top of the modal windows takes the input.
    return win::Place(window, nx, ny, flags & (kPlaceTop | kPlaceActivate), flags & kPlaceShow);
  });
}

bool TimerStart(WindowHandle window, std::uint32_t id, std::uint32_t milliseconds) {
  return boundary::Perform<bool>("TimerStart", {Hex(window), Hex(id), milliseconds},
                             [&] { return win::TimerStart(window, id, milliseconds); });
}

bool TimerStop(WindowHandle window, std::uint32_t id) {
  return boundary::Perform<bool>("TimerStop", {Hex(window), Hex(id)}, [&] { return win::TimerStop(window, id); });
}

PointerHandle PointerQuerySystem(std::uint32_t which) {
  return boundary::Perform<PointerHandle>("PointerQuerySystem", {which}, [&] {
    // A system pointer's handle is its own number, which the assertions above tie to the window
    // system's; any other number gives 0, which PointerSet refuses.
    return which == kSystemPointerArrow || which == kSystemPointerWait ? which : PointerHandle{0};
  });
}

bool PointerSet(PointerHandle pointer) {
  return boundary::Perform<bool>("PointerSet", {pointer}, [&] {
    if (!pointer) return false;
    win::Model::Get().Change([&](win::Windows& windows) { windows.SetPointer(pointer); });
    // Told after the change, so that an observer who looks at the model finds the new pointer
    // there.
    win::Notify(&win::ModelObserver::Changed);
    return true;
  });
}

bool MenuSetItemAttr(WindowHandle menu, std::uint32_t item, bool includeSubmenus, std::uint32_t mask,
                     std::uint32_t value) {
  return boundary::Perform<bool>("MenuSetItemAttr", {Hex(menu), Hex(item), includeSubmenus ? 1 : 0, Hex(mask), Hex(value)},
                             [&] { return win::MenuSetItemAttributes(menu, item, includeSubmenus, mask, value); });
}

std::uint32_t MenuQueryItemAttr(WindowHandle menu, std::uint32_t item, bool includeSubmenus, std::uint32_t mask) {
  // Only the bits asked for come back: attributes 0x5 under mask 0x4 give 0x4, under mask 0x2 they
  // give 0. An item that can't be queried gives 0 too, like one with none of those bits set.
  return boundary::Perform<std::uint32_t>("MenuQueryItemAttr", {Hex(menu), Hex(item), includeSubmenus ? 1 : 0, Hex(mask)},
                                      [&] { return win::MenuQueryItemAttributes(menu, item, includeSubmenus).value_or(0) & mask; });
}

// An id with no string leaves an empty text in the buffer and returns 0, so the caller can use the
// buffer either way, provided its size isn't 0.
std::uint32_t StringLoad(ModuleHandle resources, std::uint32_t id, std::uint32_t size, char* buffer) {
  return boundary::Perform<std::uint32_t>("StringLoad", {resources, id, size},
                                      [&] { return CopyOut(win::FindString(resources, id), buffer, size); });
}
