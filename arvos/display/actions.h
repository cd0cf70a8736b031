// The headless display's input: actions from ARVOS_ANSWERS, separated by ";" or, from a file
// named "@FILE", one a line.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace arvos::display {

struct Action {
  enum class Kind { kYes, kNo, kOk, kEnter, kPress, kType, kCheck, kUncheck, kKey, kClose };
  Kind kind;
  std::uint32_t control = 0;  // press, type, check, uncheck
  std::string text;           // type: the text; key: the key's name
  std::string source;         // as written, for the transcript

  bool AnswersBox() const { return kind <= Kind::kEnter; }
  bool NamesControl() const { return kind >= Kind::kPress && kind <= Kind::kUncheck; }
};

// Parses one action; empty (with `error` set) for one that is not understood.
std::optional<Action> ParseAction(const std::string& text, std::string* error);

// Parses the setting's value; actions that are not understood are reported in `errors` and left out.
std::vector<Action> ParseActions(const std::string& setting, std::vector<std::string>* errors);

}  // namespace arvos::display
