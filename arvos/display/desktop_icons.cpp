// Icon pictures from modules, kept once read: a display asks for them at every redraw, and a
// module not yet loaded costs a trial in a process of its own.
#include "arvos/display/desktop_icons.h"

#include <cctype>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <utility>

#include "arvos/class_interface.h"
#include "arvos/host.h"
#include "arvos/report.h"

namespace arvos::display {
namespace {

// A picture larger than this is no icon: refused rather than copied.
constexpr std::uint32_t kLargestSide = 256;

struct IconSource {
  std::uint32_t number = 0;
  std::string module;
};

// "<number> <module>", the module after the blanks that follow the number.
std::optional<IconSource> ParseIconResource(std::string_view value) {
  IconSource source;
  std::size_t i = 0;
  for (; i < value.size() && std::isdigit(static_cast<unsigned char>(value[i])); ++i) {
    if (source.number > (UINT32_MAX - 9) / 10) return std::nullopt;
    source.number = source.number * 10 + static_cast<std::uint32_t>(value[i] - '0');
  }
  if (i == 0 || i == value.size() || value[i] != ' ') return std::nullopt;
  while (i < value.size() && value[i] == ' ') ++i;
  if (i == value.size()) return std::nullopt;
  source.module = std::string(value.substr(i));
  return source;
}

// Copies an icon of `source` out of its module, which may be let go of afterwards. No icon, or
// one whose size or colours are out of bounds (noted), gives an empty picture.
IconPicture Copy(const IconSource& source, const ArvosIcon* icon) {
  if (!icon) return {};
  IconPicture picture{icon->width, icon->height, {}};
  bool sound = icon->pixels && icon->width > 0 && icon->height > 0 && icon->width <= kLargestSide &&
               icon->height <= kLargestSide;
  if (sound) picture.pixels.assign(icon->pixels, icon->pixels + std::size_t{icon->width} * icon->height);
  for (std::uint8_t pixel : picture.pixels) sound = sound && (pixel < 16 || pixel == ARVOS_ICON_CLEAR);
  if (sound) return picture;
  Note("icon " + std::to_string(source.number) + " of " + source.module + " not shown: not a picture of " +
       std::to_string(kLargestSide) + " x " + std::to_string(kLargestSide) + " pixels at most in the 16 colours");
  return {};
}

std::mutex gCacheMutex;
std::map<std::pair<std::string, std::uint32_t>, IconPicture> gPictures;
// Modules read for icons stay loaded for the process, so that their next icon costs no trial;
// 0 for one that could not be loaded.
std::map<std::string, ModuleHandle, std::less<>> gModules;
std::uint64_t gCachedHost = 0;  // the host generation the two maps are of

// The module of an icon, loaded once; nullopt when its file is not there (yet), so that it is
// looked for again later.
std::optional<ModuleHandle> ModuleOf(const IconSource& source) {
  if (auto it = gModules.find(source.module); it != gModules.end()) return it->second;
  ModuleHandle handle = 0;
  ReturnCode rc = TheHost().Modules().Load(source.module, &handle, nullptr);
  if (rc == code::kFileNotFound || rc == code::kPathNotFound) return std::nullopt;
  if (rc != code::kOk) {
    Note("icons of " + source.module + " not shown: the module cannot be loaded (" + std::to_string(rc) + ")");
    handle = 0;
  }
  gModules.emplace(source.module, handle);
  return handle;
}

IconPicture Cached(const IconSource& source) {
  std::lock_guard lock(gCacheMutex);
  // Another host has other modules along its LIBPATH, and the old one's module handles are gone.
  if (gCachedHost != TheHost().Generation()) {
    gPictures.clear();
    gModules.clear();
    gCachedHost = TheHost().Generation();
  }
  auto key = std::make_pair(source.module, source.number);
  if (auto it = gPictures.find(key); it != gPictures.end()) return it->second;
  std::optional<ModuleHandle> module = ModuleOf(source);
  if (!module) return {};
  auto query = *module ? reinterpret_cast<ArvosQueryIconFunction>(
                             TheHost().Modules().Symbol(*module, ARVOS_QUERY_ICON_SYMBOL))
                       : nullptr;
  return gPictures.emplace(std::move(key), query ? Copy(source, query(source.number)) : IconPicture{}).first->second;
}

}  // namespace

IconPicture ObjectIcon(const ShellObject& object, std::string_view classModule) {
  if (auto value = SetupValue(object.setup, "ICONRESOURCE"))
    if (auto source = ParseIconResource(*value))
      if (IconPicture own = Cached(*source); !own.pixels.empty()) return own;
  if (classModule.empty()) return {};
  return Cached({kClassIconNumber, std::string(classModule)});
}

}  // namespace arvos::display
