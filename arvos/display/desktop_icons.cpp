// Icon pictures from modules, kept once read: a display asks for them at every redraw, and a
// module not yet loaded costs a trial in a process of its own.
#include "arvos/display/desktop_icons.h"

#include <cctype>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <utility>

#include "arvos/class_interface.h"
#include "arvos/host.h"
#include "arvos/module_calls.h"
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
// Modules being loaded on the host's loading threads, for a display that does not wait.
std::set<std::string, std::less<>> gLoading;
std::uint64_t gCachedHost = 0;  // the host generation the maps are of

// Forgets what belongs to another host: it has other modules along its LIBPATH, and the old
// one's module handles are gone. Under gCacheMutex.
void FollowHost(std::uint64_t generation) {
  if (gCachedHost == generation) return;
  gPictures.clear();
  gModules.clear();
  gLoading.clear();
  gCachedHost = generation;
}

// Keeps the outcome of a module's load; false when its file is not there (yet), so that it is
// looked for again later. Under gCacheMutex.
bool Record(const std::string& module, ReturnCode rc, ModuleHandle handle) {
  if (rc == code::kFileNotFound || rc == code::kPathNotFound) return false;
  if (rc != code::kOk) {
    Note("icons of " + module + " not shown: the module cannot be loaded (" + std::to_string(rc) + ")");
    handle = 0;
  }
  gModules.emplace(module, handle);
  return true;
}

// The picture of a source whose module is known, kept. Under gCacheMutex.
IconPicture Picture(ModuleTable& modules, const IconSource& source, ModuleHandle module) {
  auto query = module ? reinterpret_cast<ArvosQueryIconFunction>(modules.Symbol(module, ARVOS_QUERY_ICON_SYMBOL))
                      : nullptr;
  const ArvosIcon* icon = nullptr;
  if (query) CallModule(source.module, kIconQuery, [&] { icon = query(source.number); });
  IconPicture picture = query ? Copy(source, icon) : IconPicture{};
  return gPictures.emplace(std::make_pair(source.module, source.number), std::move(picture)).first->second;
}

// A load on the host's threads ended. Not a call of TheHost: the host may be going, waiting for
// this very load.
void Arrived(std::uint64_t generation, const std::string& module, ReturnCode rc, ModuleHandle handle) {
  {
    std::lock_guard lock(gCacheMutex);
    if (generation != gCachedHost) return;
    gLoading.erase(module);
    // A file not there is not told: the next read would look for it at once, and again.
    if (!Record(module, rc, handle)) return;
  }
  PicturesArrived();
}

IconPicture Cached(const IconSource& source, PictureWait wait) {
  Host& host = TheHost();
  {
    std::lock_guard lock(gCacheMutex);
    FollowHost(host.Generation());
    if (auto it = gPictures.find(std::make_pair(source.module, source.number)); it != gPictures.end()) return it->second;
    if (auto it = gModules.find(source.module); it != gModules.end())
      return Picture(host.Modules(), source, it->second);
    if (wait == PictureWait::kLater) {
      if (gLoading.insert(source.module).second) {
        host.Modules().LoadElsewhere(source.module, [generation = host.Generation(), module = source.module](
                                                        ReturnCode rc, ModuleHandle handle) {
          Arrived(generation, module, rc, handle);
        });
      }
      return {};
    }
  }
  // Loaded without the lock, so that a display that does not wait is not held up by this trial.
  ModuleHandle handle = 0;
  const ReturnCode rc = host.Modules().Load(source.module, &handle, nullptr);
  std::lock_guard lock(gCacheMutex);
  FollowHost(host.Generation());
  if (auto it = gModules.find(source.module); it != gModules.end()) {
    // Loaded meanwhile by another caller: one reference kept is enough.
    if (rc == code::kOk && it->second != handle) host.Modules().Free(handle);
    return Picture(host.Modules(), source, it->second);
  }
  if (!Record(source.module, rc, handle)) return {};
  return Picture(host.Modules(), source, gModules.at(source.module));
}

}  // namespace

IconPicture ObjectIcon(const ShellObject& object, std::string_view classModule, PictureWait wait) {
  if (auto value = SetupValue(object.setup, "ICONRESOURCE"))
    if (auto source = ParseIconResource(*value))
      if (IconPicture own = Cached(*source, wait); !own.pixels.empty()) return own;
  if (classModule.empty()) return {};
  return Cached({kClassIconNumber, std::string(classModule)}, wait);
}

}  // namespace arvos::display
