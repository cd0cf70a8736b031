#include "arvos/display/headless.h"

#include <pthread.h>
#include <unistd.h>

#include <utility>

#include "arvos/display/active_input.h"
#include "arvos/display/keys.h"
#include "arvos/display/slow_calls.h"
#include "arvos/report.h"
#include "arvos/text/codepage.h"
#include "arvos/window/dialog.h"
#include "arvos/window/message_box.h"
#include "arvos/window/queue.h"

namespace arvos::display {
namespace {

using window::Model;
using window::Window;
using window::WindowHandle;

// Adds a byte of UTF-8 text to a transcript line: a control byte as every diagnostic shows it
// (\xHH), any other as it is.
void AppendShown(std::string& out, char byte) {
  auto c = static_cast<unsigned char>(byte);
  if (c < 0x20 || c == 0x7f) out += PrintableBytes(std::string_view(&byte, 1));
  else out += byte;
}

// A text on one transcript line, in UTF-8: line breaks and control bytes escaped.
std::string Shown(const std::string& text) {
  std::string out = "\"";
  for (char byte : text) {
    if (byte == '\r') out += "\\r";
    else if (byte == '\n') out += "\\n";
    else if (byte == '"' || byte == '\\') (out += '\\') += byte;
    else
      for (char part : text::ToUtf8(std::string_view(&byte, 1))) AppendShown(out, part);
  }
  return out + "\"";
}

// An action as it was written, for a transcript line: a typed text may hold control bytes. The
// rest is UTF-8 already, a parsed action's characters all of the code page.
std::string ShownAction(const Action& action) {
  std::string out;
  for (char byte : action.source) AppendShown(out, byte);
  return out;
}

const char* IconName(std::uint32_t style) {
  switch (style & window::box::kIconMask) {
    case window::box::kIconError: return "error";
    case window::box::kIconWarning: return "warning";
    case window::box::kIconQuestion: return "question";
    case window::box::kIconInformation: return "information";
    default: return "no icon";
  }
}

window::Answer AnswerOf(Action::Kind kind) {
  switch (kind) {
    case Action::Kind::kYes: return window::kAnswerYes;
    case Action::Kind::kNo: return window::kAnswerNo;
    case Action::Kind::kOk: return window::kAnswerOk;
    default: return window::kAnswerEnter;
  }
}

// A dialog that answers the pointer query with the wait pointer is asked again after this
// long, as a resting pointer would be; nothing else the display does waits on a clock.
constexpr auto kWaitPointerRest = std::chrono::milliseconds(100);

// Whether every thread of the window system waits for input with nothing to do and no timer
// runs: then nothing in the window system is on its way. The active dialog's thread waited
// when the look began; the look's own question may still be waking it.
bool NothingOnItsWay(window::Queue* active) {
  for (window::Queue* queue : window::AllQueues()) {
    window::QueueState state = window::StateOf(queue);
    if (state.timers || (queue != active && !state.idle)) return false;
  }
  return true;
}

// A frame's line as it comes on the screen: a dialog's id and title, or a box with its caption,
// icon, text and buttons (the default marked).
std::string ShownLine(const Window& frame, const Window* boxText) {
  if (!frame.isMessageBox) return "dialog " + std::to_string(frame.id) + " " + Shown(frame.text) + " shown";
  std::string box = "box " + Shown(frame.text) + " " + IconName(frame.boxStyle) + ": " + Shown(boxText ? boxText->text : "");
  for (const auto& b : window::BoxButtons(frame.boxStyle))
    box += std::string(" [") + b.name + (b.answer == window::BoxDefault(frame.boxStyle) ? "*]" : "]");
  if (frame.boxId) box += " id " + std::to_string(frame.boxId);
  return box;
}

// The line of a dialog's title or of one of its controls' texts.
std::string TextLine(const Window& frame, const Window& w) {
  return w.handle == frame.handle ? "title " + std::to_string(frame.id) + " " + Shown(w.text)
                                  : "text " + std::to_string(frame.id) + "." + std::to_string(w.id) + " " + Shown(w.text);
}

}  // namespace

void Headless::WriteOut(const std::string& text) {
  [[maybe_unused]] auto n = ::write(STDERR_FILENO, text.data(), text.size());
}

void Headless::Write(const std::string& line) {
  std::lock_guard lock(writing_);
  WriteOut(std::exchange(held_, {}) + line + "\n");
}

void Headless::ObjectOpened(const ShellObject& object) { WriteOut("opened " + Shown(object.title) + "\n"); }

void Headless::Hold(const window::Scene& standing) {
  std::string lines;
  for (const window::SceneFrame& f : standing.frames) {
    const Window* boxText = nullptr;
    for (const Window& c : f.controls)
      if (c.id == window::kBoxTextId) boxText = &c;
    lines += ShownLine(f.frame, boxText) + "\n";
    if (f.frame.isMessageBox) continue;
    // Only what shows: an empty status line says nothing, and the system menu is not open.
    for (const Window& c : f.controls)
      if (!c.text.empty() && c.kind != window::WindowKind::kMenu) lines += TextLine(f.frame, c) + "\n";
  }
  std::lock_guard lock(writing_);
  held_ += lines;
}

void Headless::Flush() {
  std::lock_guard lock(writing_);
  if (!held_.empty()) WriteOut(std::exchange(held_, {}));
}

void Headless::Poke(bool change) {
  std::lock_guard lock(mutex_);
  if (change) ++changes_;
  poked_ = true;
  wake_.notify_all();
}

void Headless::Changed() { Poke(true); }

void Headless::Idle(window::Queue*) { Poke(false); }

void Headless::DialogShown(WindowHandle handle) {
  std::string line = Model::Get().Read([&](const window::Windows& windows) -> std::string {
    const Window* w = windows.Find(handle);
    return w ? ShownLine(*w, windows.Control(handle, window::kBoxTextId)) : std::string();
  });
  if (!line.empty()) Write(line);
  Poke(true);
}

void Headless::DialogDismissed(WindowHandle handle, window::Result result) {
  std::optional<Window> w = Model::Get().Copy(handle);
  if (w && !w->isMessageBox)
    Write("dialog " + std::to_string(w->id) + " " + Shown(w->text) + " dismissed (" + std::to_string(result) + ")");
  Poke(true);
}

void Headless::TextChanged(WindowHandle handle) {
  std::string line = Model::Get().Read([&](const window::Windows& windows) -> std::string {
    const Window* w = windows.Find(handle);
    const Window* frame = windows.FrameOf(w);
    // Only what a person could see: texts of dialogs on the screen.
    if (!w || !frame || !frame->Visible() || frame->isMessageBox) return {};
    return TextLine(*frame, *w);
  });
  if (!line.empty()) Write(line);
  Poke(true);
}

bool Headless::Start(const Settings& settings, std::string*) {
  std::vector<std::string> errors;
  auto actions = ParseActions(settings.answers, &errors);
  // An error names the text or the file as given, bytes a terminal would obey included.
  for (const auto& error : errors) ReportError("ARVOS_ANSWERS: " + PrintableBytes(error));
  actions_.assign(actions.begin(), actions.end());
  Model::Get().Change([&](window::Windows& windows) {
    windows.SetScreenSize(settings.screenWidth, settings.screenHeight);
    windows.SetUnits(window::DialogUnits{});
  });
  thread_ = std::thread([this] {
    ::pthread_setname_np(::pthread_self(), "arvos-headless");  // found by name by the benchmarks
    Run();
  });
  return true;
}

void Headless::Finish() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
    wake_.notify_all();
  }
  if (thread_.joinable() && thread_.get_id() != std::this_thread::get_id()) thread_.join();
}

void Headless::Run() {
  for (;;) {
    {
      std::unique_lock lock(mutex_);
      auto told = [&] { return poked_ || stopping_; };
      if (lookAgainAt_) wake_.wait_until(lock, *lookAgainAt_, told);
      else wake_.wait(lock, told);
      if (stopping_) return;
      poked_ = false;
    }
    Step();
  }
}

Headless::Seen Headless::Now(WindowHandle active) {
  Seen seen{active, 0, 0, 0};
  for (window::Queue* queue : window::AllQueues()) {
    seen.activity += window::StateOf(queue).activity;
    ++seen.queues;
  }
  std::lock_guard lock(mutex_);
  seen.changes = changes_;
  return seen;
}

void Headless::Step() {
  if (lookAgainAt_ && Clock::now() >= *lookAgainAt_) {
    lookAgainAt_.reset();
    idleAt_.reset();
  }
  struct Active {
    WindowHandle handle = 0, focus = 0;
    window::Queue* queue = nullptr;
    bool isBox = false;
    std::uint32_t boxStyle = 0;
    bool waitPointer = false;
  };
  Active a = Model::Get().Read([](const window::Windows& windows) {
    Active active;
    const Window* w = windows.Find(windows.Active());
    // A dismissed dialog is hidden while its loop ends: nothing to act on.
    if (!w || !w->Visible()) return active;
    active = {w->handle, w->focus, w->queue, w->isMessageBox, w->boxStyle, windows.Pointer() == window::kPointerWait};
    return active;
  });
  // Not waiting yet: its thread tells when it begins to.
  if (!a.handle || !window::StateOf(a.queue).idle) return;
  Seen before = Now(a.handle);
  if (idleAt_ && *idleAt_ == before) return;
  idleAt_.reset();
  if (a.isBox) {
    AnswerBox(a.handle, a.boxStyle);
    return;
  }
  if (a.waitPointer) {
    // The pointer set back to the arrow is a change of the model, which brings the next look.
    idleAt_ = before;
    return;
  }
  // The look's own question is no work of the dialog's thread: the wait it begins after
  // answering finds the same.
  if (!ActOnDialog(a.handle, a.focus, a.queue)) idleAt_ = before;
}

bool Headless::AnswerBox(WindowHandle box, std::uint32_t style) {
  auto buttons = window::BoxButtons(style);
  // The host's notice of a slow module comes when it comes, not where the answers expect a box:
  // it takes none of them.
  std::optional<Window> shown = Model::Get().Copy(box);
  const bool notice = shown && shown->boxId == kSlowCallBox;
  bool given = !notice && !actions_.empty() && actions_.front().AnswersBox();
  window::Answer answer = given ? AnswerOf(actions_.front().kind) : window::BoxDefault(style);
  bool offered = false;
  for (const auto& b : buttons) offered = offered || b.answer == answer;
  if (given) {
    if (!offered)
      Write("action " + ShownAction(actions_.front()) + " is not a button of this box; its default is taken");
    actions_.pop_front();
  }
  if (!offered) answer = window::BoxDefault(style);
  Write(std::string(given && offered ? "" : "default: ") + "box answered " + window::AnswerName(answer));
  window::Post(box, window::msg::kCommand, answer, 0);
  return true;
}

bool Headless::ActOnDialog(WindowHandle dialog, WindowHandle focus, window::Queue* queue) {
  // The pointer rests over the dialog: it shows what the dialog asks for. A busy dialog is
  // asked again only after a rest, as a resting pointer would be.
  auto now = Clock::now();
  if (waitDialog_ == dialog && waitPointerUntil_ > now) {
    lookAgainAt_ = waitPointerUntil_;
    return false;
  }
  window::Result pointer = window::Send(dialog, window::msg::kPointerQuery, focus, 0);
  if (pointer == window::kPointerWait) {
    waitDialog_ = dialog;
    waitPointerUntil_ = now + kWaitPointerRest;
    lookAgainAt_ = waitPointerUntil_;
    return false;
  }
  if (actions_.empty()) {
    // A timer's tick is activity of its queue, which brings the next look.
    if (window::StateOf(queue).timers || closeRequested_ == dialog) return false;
    closeRequested_ = dialog;
    Write("default: close request");
    return window::Post(dialog, window::msg::kClose, 0, 0);
  }
  Action action = actions_.front();
  if (action.AnswersBox()) {
    // A box may still come from a thread at work or from a timer; once every thread of the
    // window system waits with nothing to do, none can.
    // A box whose thread waits is already up: looked for after the threads, it is seen.
    if (!NothingOnItsWay(queue)) return false;
    if (Model::Get().Read([](const window::Windows& windows) { return windows.Active(); }) != dialog) return false;
    Write("action " + ShownAction(action) + " found no message box; dropped");
    actions_.pop_front();
    return true;
  }
  // An action for a control this dialog lacks is meant for a dialog still to come while this
  // one has a timer running, as the product information window has until it closes itself.
  if (action.NamesControl() && !window::ControlWindow(dialog, action.control) && window::StateOf(queue).timers)
    return false;
  actions_.pop_front();
  Write("action " + ShownAction(action));
  if (!Apply(dialog, action)) Write("action " + ShownAction(action) + " could not be done");
  return true;
}

bool Headless::Apply(WindowHandle dialog, const Action& action) {
  using Kind = Action::Kind;
  if (action.kind == Kind::kClose) return window::Post(dialog, window::msg::kClose, 0, 0);
  if (action.kind == Kind::kKey) {
    char c = 0;
    auto key = KeyNamed(action.text, &c);
    return key && PostKeyTo(dialog, *key, static_cast<unsigned char>(c));
  }
  WindowHandle control = window::ControlWindow(dialog, action.control);
  int x = 0, y = 0, cx = 0, cy = 0;
  if (!control || !window::QueryRect(control, &x, &y, &cx, &cy)) return false;
  auto click = [&] { return PostClickTo(dialog, {x + cx / 2, y + cy / 2}); };
  switch (action.kind) {
    case Kind::kPress: return click();
    // Focused after the text is set, so that the caret ends after the text, as typing leaves it.
    case Kind::kType: return window::SetText(control, action.text) && window::SetFocus(control);
    case Kind::kCheck:
    case Kind::kUncheck: {
      bool want = action.kind == Kind::kCheck;
      return window::QueryCheck(control) == want || click();
    }
    default: return false;
  }
}

}  // namespace arvos::display
