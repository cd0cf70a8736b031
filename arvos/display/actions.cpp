#include "arvos/display/actions.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <chrono>
#include <sstream>

#include "arvos/posix.h"
#include "arvos/text/codepage.h"
#include "arvos/whole_file.h"

namespace arvos::display {
namespace {

struct Word {
  const char* name;
  Action::Kind kind;
  int fields;  // words after the name, separated by ":"; -1: the rest is one text
};

const Word kWords[] = {
    {"yes", Action::Kind::kYes, 0},         {"no", Action::Kind::kNo, 0},
    {"ok", Action::Kind::kOk, 0},           {"enter", Action::Kind::kEnter, 0},
    {"press", Action::Kind::kPress, 1},     {"type", Action::Kind::kType, 2},
    {"check", Action::Kind::kCheck, 1},     {"uncheck", Action::Kind::kUncheck, 1},
    {"key", Action::Kind::kKey, -1},        {"close", Action::Kind::kClose, 0},
};

bool ParseId(const std::string& text, std::uint32_t* id) {
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), *id);
  return !text.empty() && ec == std::errc() && end == text.data() + text.size();
}

std::string Trim(const std::string& s) {
  auto b = s.find_first_not_of(" \t\r\n");
  if (b == std::string::npos) return {};
  return s.substr(b, s.find_last_not_of(" \t\r\n") - b + 1);
}

// An actions file is a few lines written by a person or a test; anything larger is a mistake
// (a device that never ends, a wrong file), refused before it is read whole.
constexpr std::size_t kMaxActionsFile = 1 << 20;

// The actions file's text; false with `error` set for one that cannot be read, a folder, one
// larger than kMaxActionsFile, and a pipe or device that gives neither more nor its end within
// kStreamPatience (a FIFO whose writer never writes). Opened without waiting, since opening a
// FIFO waits for its writer; a FIFO whose writer has not come yet is waited for as long.
bool ReadActionsFile(const std::string& path, std::string* text, std::string* error) {
  Fd fd(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
  struct stat st {};
  if (fd.get() < 0 || ::fstat(fd.get(), &st) != 0) {
    *error = "cannot read the actions file " + path;
    return false;
  }
  if (S_ISDIR(st.st_mode)) {
    *error = "the actions file " + path + " is a folder; no actions taken from it";
    return false;
  }
  const int patienceMs = static_cast<int>(std::chrono::milliseconds(kStreamPatience).count());
  char buffer[65536];
  for (;;) {
    // Asked before each read: a read of a FIFO that no writer holds yet would end it at once.
    struct pollfd more {fd.get(), POLLIN, 0};
    const int ready = ::poll(&more, 1, patienceMs);
    if (ready < 0 && errno == EINTR) continue;
    if (ready == 0) {
      *error = "the actions file " + path + " gave nothing for " + std::to_string(kStreamPatience.count()) +
               " seconds and did not end (a FIFO whose writer does not write?); no actions taken from it";
      return false;
    }
    const ssize_t n = ready < 0 ? -1 : ::read(fd.get(), buffer, sizeof buffer);
    if (n < 0 && (errno == EAGAIN || errno == EINTR)) continue;
    if (n < 0) {
      *error = "cannot read the actions file " + path;
      return false;
    }
    if (n == 0) return true;
    text->append(buffer, static_cast<std::size_t>(n));
    if (text->size() > kMaxActionsFile) {
      *error = "the actions file " + path + " is larger than 1 MiB; no actions taken from it";
      return false;
    }
  }
}

}  // namespace

std::optional<Action> ParseAction(const std::string& raw, std::string* error) {
  std::string text = Trim(raw);
  auto colon = text.find(':');
  std::string name = text.substr(0, colon);
  std::string rest = colon == std::string::npos ? "" : text.substr(colon + 1);
  for (const Word& w : kWords) {
    if (name != w.name) continue;
    Action action{w.kind, 0, {}, text};
    bool ok = true;
    if (w.fields == 0) ok = colon == std::string::npos;
    else if (w.fields == -1) {
      ok = !rest.empty();
      action.text = rest;
    }
    else if (w.fields == 1) ok = ParseId(rest, &action.control);
    else {
      // type:ID:TEXT keeps everything after the second ":" as the text, colons included.
      auto second = rest.find(':');
      ok = second != std::string::npos && ParseId(rest.substr(0, second), &action.control);
      if (ok) action.text = rest.substr(second + 1);
    }
    // Typed texts and keys are written in UTF-8, like everything else a person types.
    if (ok && (w.kind == Action::Kind::kType || w.kind == Action::Kind::kKey)) {
      auto codePage = text::FromUtf8(action.text);
      if (!codePage) {
        *error = "'" + text + "' holds a character that code page 850 does not have";
        return std::nullopt;
      }
      action.text = *codePage;
    }
    if (ok) return action;
    *error = "'" + text + "' is not " + name + (w.fields == 2 ? ":ID:TEXT" : w.fields == 1 ? ":ID" : w.fields ? ":NAME" : "");
    return std::nullopt;
  }
  *error = "'" + text + "' is not an action (yes, no, ok, enter, press:ID, type:ID:TEXT, check:ID, uncheck:ID, key:NAME, close)";
  return std::nullopt;
}

std::vector<Action> ParseActions(const std::string& setting, std::vector<std::string>* errors) {
  std::vector<std::string> items;
  if (setting.starts_with("@")) {
    std::string text, error;
    if (!ReadActionsFile(setting.substr(1), &text, &error)) {
      errors->push_back(error);
      text.clear();
    }
    std::stringstream in(text);
    for (std::string line; std::getline(in, line);) items.push_back(line);
  } else {
    std::stringstream in(setting);
    for (std::string item; std::getline(in, item, ';');) items.push_back(item);
  }
  std::vector<Action> actions;
  for (const std::string& item : items) {
    if (Trim(item).empty()) continue;
    std::string error;
    if (auto action = ParseAction(item, &error)) actions.push_back(std::move(*action));
    else errors->push_back(error);
  }
  return actions;
}

}  // namespace arvos::display
