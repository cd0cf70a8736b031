#include "arvos/display/headless.h"

#include <unistd.h>

#include <cstdio>

#include "arvos/text/codepage.h"
#include "arvos/window/dialog.h"
#include "arvos/window/message_box.h"
#include "arvos/window/queue.h"

namespace arvos::display {
namespace {

using window::Model;
using window::Window;
using window::WindowHandle;

// A text on one transcript line, in UTF-8: line breaks and control bytes escaped.
std::string Shown(const std::string& text) {
  std::string out = "\"";
  for (unsigned char c : text) {
    if (c == '\r') out += "\\r";
    else if (c == '\n') out += "\\n";
    else if (c == '"' || c == '\\') (out += '\\') += static_cast<char>(c);
    else if (c < 0x20 || c == 0x7f) {
      char hex[5];
      std::snprintf(hex, sizeof hex, "\\x%02X", c);
      out += hex;
    } else {
      char byte = static_cast<char>(c);
      out += text::ToUtf8(std::string_view(&byte, 1));
    }
  }
  return out + "\"";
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

struct KeyName {
  const char* name;
  window::Key key;
};

const KeyName kKeyNames[] = {
    {"tab", window::kKeyTab},         {"backtab", window::kKeyBackTab},  {"shift+tab", window::kKeyBackTab},
    {"enter", window::kKeyEnter},     {"escape", window::kKeyEscape},    {"esc", window::kKeyEscape},
    {"space", window::kKeySpace},     {"left", window::kKeyLeft},        {"right", window::kKeyRight},
    {"up", window::kKeyUp},           {"down", window::kKeyDown},        {"home", window::kKeyHome},
    {"end", window::kKeyEnd},         {"backspace", window::kKeyBackspace}, {"delete", window::kKeyDelete},
    {"ctrl+u", window::kKeyClearField},
};

// The key message of a key's name: a name of the table, one character, or "alt+" and one.
bool KeyOf(const std::string& name, window::Key* key, char* c) {
  *c = 0;
  for (const KeyName& k : kKeyNames) {
    if (name == k.name) {
      *key = k.key;
      return true;
    }
  }
  if (name.size() == 1 || (name.size() == 5 && name.starts_with("alt+"))) {
    *key = name.size() == 1 ? window::kKeyChar : window::kKeyAltChar;
    *c = name.back();
    return true;
  }
  return false;
}

window::Answer AnswerOf(Action::Kind kind) {
  switch (kind) {
    case Action::Kind::kYes: return window::kAnswerYes;
    case Action::Kind::kNo: return window::kAnswerNo;
    case Action::Kind::kOk: return window::kAnswerOk;
    default: return window::kAnswerEnter;
  }
}

// Looks the application waits this many times in a row (one look a period of 10 ms: about a
// second) before an action that needs a message box is given up: a box may still be on its way
// from another thread.
constexpr int kPatience = 100;

}  // namespace

Headless::Headless(std::deque<Action> actions) : actions_(std::move(actions)) {}

void Headless::Write(const std::string& line) {
  std::string out = line + "\n";
  [[maybe_unused]] auto n = ::write(STDERR_FILENO, out.data(), out.size());
}

void Headless::ObjectOpened(const std::string& title) { Write("opened " + Shown(title)); }

void Headless::Changed() { Idle(); }

void Headless::Idle() {
  std::lock_guard lock(mutex_);
  poked_ = true;
  wake_.notify_all();
}

void Headless::DialogShown(WindowHandle handle) {
  Model& model = Model::Get();
  std::string line;
  {
    std::lock_guard lock(model.Lock());
    Window* w = model.Find(handle);
    if (!w) return;
    if (w->isMessageBox) {
      Window* text = model.Control(handle, 100);
      line = "box " + Shown(w->text) + " " + IconName(w->boxStyle) + ": " + Shown(text ? text->text : "");
      for (const auto& b : window::BoxButtons(w->boxStyle))
        line += std::string(" [") + b.name + (b.answer == window::BoxDefault(w->boxStyle) ? "*]" : "]");
      if (w->boxId) line += " id " + std::to_string(w->boxId);
    } else {
      line = "dialog " + std::to_string(w->id) + " " + Shown(w->text) + " shown";
    }
  }
  Write(line);
}

void Headless::DialogDismissed(WindowHandle handle, window::Result result) {
  Model& model = Model::Get();
  std::string line;
  {
    std::lock_guard lock(model.Lock());
    Window* w = model.Find(handle);
    if (!w || w->isMessageBox) return;
    line = "dialog " + std::to_string(w->id) + " " + Shown(w->text) + " dismissed (" + std::to_string(result) + ")";
  }
  Write(line);
}

void Headless::TextChanged(WindowHandle handle) {
  Model& model = Model::Get();
  std::string line;
  {
    std::lock_guard lock(model.Lock());
    Window* w = model.Find(handle);
    Window* frame = model.FrameOf(w);
    // Only what a person could see: texts of dialogs on the screen.
    if (!w || !frame || !frame->Visible() || frame->isMessageBox) return;
    line = w == frame ? "title " + std::to_string(frame->id) + " " + Shown(w->text)
                      : "text " + std::to_string(frame->id) + "." + std::to_string(w->id) + " " + Shown(w->text);
  }
  Write(line);
}

void Headless::Start() {
  std::thread([this] {
    bool acted = false;
    for (;;) {
      {
        // A look that did nothing waits the whole period: its own pointer query wakes the
        // application, whose Idle would otherwise start the next look at once, round and round.
        std::unique_lock lock(mutex_);
        wake_.wait_for(lock, std::chrono::milliseconds(10), [&] { return acted && poked_; });
        poked_ = false;
      }
      acted = Step();
    }
  }).detach();
}

bool Headless::ActiveWaits(WindowHandle* active, bool* isBox) {
  Model& model = Model::Get();
  window::Queue* queue = nullptr;
  {
    std::lock_guard lock(model.Lock());
    *active = model.Active();
    Window* w = model.Find(*active);
    if (!w) return false;
    *isBox = w->isMessageBox;
    queue = w->queue;
  }
  std::lock_guard lock(queue->mutex);
  return queue->waiting && queue->posted.empty() && queue->sends.empty();
}

bool Headless::Step() {
  WindowHandle active = 0;
  bool isBox = false;
  if (!ActiveWaits(&active, &isBox)) {
    settled_ = 0;
    return false;
  }
  if (active != lastActive_) {
    lastActive_ = active;
    settled_ = 0;
  }
  // Seen waiting twice in a row: the application has settled and is ready for input.
  if (++settled_ < 2) return false;
  bool acted = isBox ? AnswerBox(active) : ActOnDialog(active);
  if (acted) settled_ = 0;
  return acted;
}

bool Headless::AnswerBox(WindowHandle box) {
  std::uint32_t style = 0;
  {
    Model& model = Model::Get();
    std::lock_guard lock(model.Lock());
    Window* w = model.Find(box);
    if (!w) return false;
    style = w->boxStyle;
  }
  auto buttons = window::BoxButtons(style);
  bool given = !actions_.empty() && actions_.front().AnswersBox();
  window::Answer answer = given ? AnswerOf(actions_.front().kind) : window::BoxDefault(style);
  bool offered = false;
  for (const auto& b : buttons) offered = offered || b.answer == answer;
  if (given) {
    if (!offered) Write("action " + actions_.front().source + " is not a button of this box; its default is taken");
    actions_.pop_front();
  }
  if (!offered) answer = window::BoxDefault(style);
  Write(std::string(given && offered ? "" : "default: ") + "box answered " + window::AnswerName(answer));
  window::Post(box, window::msg::kCommand, answer, 0);
  return true;
}

bool Headless::ActOnDialog(WindowHandle dialog) {
  Model& model = Model::Get();
  WindowHandle focus = 0;
  window::Queue* queue = nullptr;
  {
    std::lock_guard lock(model.Lock());
    Window* w = model.Find(dialog);
    if (!w) return false;
    focus = w->focus;
    queue = w->queue;
  }
  // The pointer rests over the dialog: it shows what the dialog asks for. A busy dialog is
  // asked again only every so often, as a resting pointer would be.
  auto now = std::chrono::steady_clock::now();
  if (waitPointerUntil_ > now && waitDialog_ == dialog) return false;
  window::Result pointer = window::Send(dialog, window::msg::kPointerQuery, focus, 0);
  if (pointer == window::kPointerWait) {
    waitDialog_ = dialog;
    waitPointerUntil_ = now + std::chrono::milliseconds(100);
  }
  {
    std::lock_guard lock(model.Lock());
    if (pointer == window::kPointerWait || model.pointer == window::kPointerWait) return false;
  }
  if (actions_.empty()) {
    if (window::TimerPending(queue) || closeRequested_ == dialog) return false;
    closeRequested_ = dialog;
    Write("default: close request");
    return window::Post(dialog, window::msg::kClose, 0, 0);
  }
  Action action = actions_.front();
  if (action.AnswersBox()) {
    if (settled_ < kPatience) return false;
    Write("action " + action.source + " found no message box; dropped");
    actions_.pop_front();
    return true;
  }
  actions_.pop_front();
  Write("action " + action.source);
  if (!Apply(dialog, action)) Write("action " + action.source + " could not be done");
  return true;
}

bool Headless::Apply(WindowHandle dialog, const Action& action) {
  using Kind = Action::Kind;
  if (action.kind == Kind::kClose) return window::Post(dialog, window::msg::kClose, 0, 0);
  if (action.kind == Kind::kKey) {
    window::Key key{};
    char c = 0;
    return KeyOf(action.text, &key, &c) && window::Post(dialog, window::msg::kKey, key, static_cast<unsigned char>(c));
  }
  WindowHandle control = window::ControlWindow(dialog, action.control);
  int x = 0, y = 0, cx = 0, cy = 0;
  if (!control || !window::QueryRect(control, &x, &y, &cx, &cy)) return false;
  auto click = [&] {
    auto at = static_cast<window::Param>(x + cx / 2) | static_cast<window::Param>(y + cy / 2) << 16;
    return window::Post(dialog, window::msg::kMouse, at, 0);
  };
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
