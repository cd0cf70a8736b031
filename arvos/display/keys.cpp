/*
 * Both lookups scan one array built from the key table's first two columns, from the top, so the
 * table's order decides which row wins: kKeyEscape gives "escape", not "esc".
 */
#include "arvos/display/keys.h"

namespace arvos::display {
namespace {

struct NamedKey {
  const char* name;
  window::Key key;
};

#define ARVOS_NAME_ROW(key, name, curses, escape, sdl, held) {name, window::key},
constexpr NamedKey kNamedKeys[] = {ARVOS_DISPLAY_KEYS(ARVOS_NAME_ROW)};
#undef ARVOS_NAME_ROW

}  // namespace

std::optional<window::Key> KeyNamed(std::string_view name, char* character) {
  *character = 0;
  for (const NamedKey& row : kNamedKeys)
    if (row.name && name == row.name) return row.key;
  if (name.size() == 1) {
    *character = name.back();
    return window::kKeyChar;
  }
  // "alt+x" has five characters and stores x; "alt+" or "alt+ab" falls through to the empty
  // result.
  if (name.size() == 5 && name.starts_with("alt+")) {
    *character = name.back();
    return window::kKeyAltChar;
  }
  return std::nullopt;
}

const char* KeyName(window::Key key) {
  for (const NamedKey& row : kNamedKeys)
    if (row.name && row.key == key) return row.name;
  return nullptr;
}

}  // namespace arvos::display
