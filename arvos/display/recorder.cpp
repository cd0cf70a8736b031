#include "arvos/display/recorder.h"

#include <mutex>
#include <vector>

#include "arvos/display/keys.h"
#include "arvos/posix.h"
#include "arvos/report.h"
#include "arvos/text/codepage.h"
#include "arvos/whole_file.h"
#include "arvos/window/message_box.h"
#include "arvos/window/person_input.h"

namespace arvos::display {
namespace {

using window::InputEffect;

struct Recording {
  std::mutex mutex;
  std::string path;
  std::vector<std::string> lines;
  // A device or a FIFO cannot be written again whole: each line goes to it once it is final,
  // when the next comes or the recording stops. `sent` lines have gone. It stays open while
  // the recording lasts, as a FIFO's reader takes a close for the end.
  Fd stream;
  std::size_t sent = 0;
  // The field the last line typed into, so that the next edit of it replaces that line.
  window::WindowHandle typedDialog = 0;
  std::uint32_t typedControl = 0;
  bool failed = false;  // said once
};

Recording& TheRecording() {
  static auto* recording = new Recording;  // used by window threads until the process's end
  return *recording;
}

// Answers are written as the words that give them.
std::string AnswerWord(window::Answer answer) {
  switch (answer) {
    case window::kAnswerYes: return "yes";
    case window::kAnswerNo: return "no";
    case window::kAnswerOk: return "ok";
    default: return "enter";
  }
}

std::string LineOf(const InputEffect& effect) {
  std::string id = std::to_string(effect.control);
  switch (effect.kind) {
    case InputEffect::Kind::kPressed: return "press:" + id;
    case InputEffect::Kind::kChecked: return "check:" + id;
    case InputEffect::Kind::kUnchecked: return "uncheck:" + id;
    // A field holds code page bytes; the answers are read as UTF-8, like everything a person types.
    case InputEffect::Kind::kEdited: return "type:" + id + ":" + text::ToUtf8(effect.text);
    case InputEffect::Kind::kEscape: return "key:" + std::string(KeyName(window::kKeyEscape));
    case InputEffect::Kind::kClosed: return "close";
    case InputEffect::Kind::kAnswered: return AnswerWord(effect.answer);
  }
  return {};
}

// Said once a recording: the person goes on, unrecorded.
void Failed(Recording& r, const std::string& error) {
  if (r.failed) return;
  r.failed = true;
  ReportError("ARVOS_RECORD: " + PrintableBytes(error));
}

// Writes the lines before `upTo` that a stream has not had yet; the caller holds the mutex.
void SendFinal(Recording& r, std::size_t upTo) {
  if (r.sent >= upTo || r.failed) return;
  std::string text;
  for (; r.sent < upTo; ++r.sent) text += r.lines[r.sent] + "\n";
  std::string error;
  if (!WriteToStream(r.stream.get(), r.path, text, &error)) Failed(r, error);
}

void Record(const InputEffect& effect) {
  Recording& r = TheRecording();
  std::lock_guard lock(r.mutex);
  if (r.path.empty()) return;
  std::string line = LineOf(effect);
  bool sameField = effect.kind == InputEffect::Kind::kEdited && !r.lines.empty() && r.typedDialog == effect.dialog &&
                   r.typedControl == effect.control;
  if (sameField) r.lines.back() = line;
  else r.lines.push_back(line);
  bool typed = effect.kind == InputEffect::Kind::kEdited;
  r.typedDialog = typed ? effect.dialog : 0;
  r.typedControl = typed ? effect.control : 0;
  if (r.stream.get() >= 0) {
    SendFinal(r, r.lines.size() - 1);
    return;
  }
  std::string text;
  for (const std::string& l : r.lines) text += l + "\n";
  std::string error;
  if (!WriteWholeFile(r.path, text, &error)) Failed(r, error);
}

}  // namespace

void StartRecording(const std::string& path) {
  Recording& r = TheRecording();
  {
    std::lock_guard lock(r.mutex);
    r.path = path;
    r.lines.clear();
    r.typedDialog = 0;
    r.typedControl = 0;
    r.failed = false;
    r.sent = 0;
    std::string error;
    r.stream = Fd();
    switch (TargetOf(path, &error)) {
      case WholeFileTarget::kFile:
        // An empty file from the start: a run without any action leaves no earlier run's actions.
        if (!WriteWholeFile(path, "", &error)) Failed(r, error);
        break;
      case WholeFileTarget::kStream:
        r.stream = Fd(OpenStream(path, &error));
        if (r.stream.get() < 0) {
          Failed(r, error);
          r.path.clear();  // not opened again and again, nor written whole
        }
        break;
      case WholeFileTarget::kRefused:
        Failed(r, error);
        r.path.clear();
        break;
    }
  }
  window::SetInputListener(&Record);
}

void StopRecording() {
  window::SetInputListener(nullptr);
  Recording& r = TheRecording();
  std::lock_guard lock(r.mutex);
  if (r.stream.get() >= 0) SendFinal(r, r.lines.size());
  r.stream = Fd();
  r.path.clear();
}

}  // namespace arvos::display
