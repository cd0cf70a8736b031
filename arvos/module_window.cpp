/*
 * Turns a window template in a module's memory into a copy the host owns, and gives modules the
 * current day as a number. ServeShowWindow has the template checked and copied, then moves the
 * copy to the registered shower, so the shower needs none of the module's memory. A refused
 * template, or a missing shower, is reported and answered with 0.
 */
#include "arvos/module_window.h"

#include <atomic>
#include <cstring>
#include <ctime>
#include <set>

#include "arvos/report.h"
#include "arvos/settings.h"

namespace arvos {
namespace {

std::atomic<ModuleWindowShower> gShower{nullptr};

// A copy of a text of at most ARVOS_WINDOW_MAX_TEXT bytes; false for a longer one, which may
// be a text without its zero: nothing past the limit is read.
bool CopyText(const char* text, std::string* out) {
  if (!text) {
    out->clear();
    return true;
  }
  // One byte past the limit is looked at to tell the cases apart: a result equal to the limit
  // means the zero sits right behind a text that just fits, one more means no zero was found.
  std::size_t n = ::strnlen(text, ARVOS_WINDOW_MAX_TEXT + 1);
  if (n > ARVOS_WINDOW_MAX_TEXT) return false;
  out->assign(text, n);
  return true;
}

bool Inside(const ArvosWindowItem& item, const ArvosWindowTemplate& window) {
  // The 16-bit values are added as int, so 32767 + 32767 gives 65534 and cannot wrap to a negative
  // that would pass. Touching the edge is allowed: x 90 with cx 10 fits a width of 100.
  return item.x >= 0 && item.y >= 0 && item.cx > 0 && item.cy > 0 && item.x + item.cx <= window.cx &&
         item.y + item.cy <= window.cy;
}

std::string ItemWhy(std::uint32_t index, const char* what) {
  return "item " + std::to_string(index) + " " + what;
}

}  // namespace

std::optional<ModuleWindow> CopyModuleWindow(const ArvosWindowTemplate* t, std::string* why) {
  auto refuse = [why](std::string text) -> std::optional<ModuleWindow> {
    *why = std::move(text);
    return std::nullopt;
  };
  if (!t) return refuse("no template");
  if (t->cx <= 0 || t->cy <= 0 || t->cx > ARVOS_WINDOW_MAX_UNITS || t->cy > ARVOS_WINDOW_MAX_UNITS)
    return refuse("a size of " + std::to_string(t->cx) + " x " + std::to_string(t->cy) + " units (1 to " +
                  std::to_string(ARVOS_WINDOW_MAX_UNITS) + " each)");
  if (t->itemCount > ARVOS_WINDOW_MAX_ITEMS)
    return refuse(std::to_string(t->itemCount) + " items (at most " + std::to_string(ARVOS_WINDOW_MAX_ITEMS) + ")");
  // A null array is accepted when the count is 0, as the loop then never touches it.
  if (t->itemCount && !t->items) return refuse("no items where " + std::to_string(t->itemCount) + " were promised");
  ModuleWindow w;
  w.id = t->id;
  w.cx = t->cx;
  w.cy = t->cy;
  if (!CopyText(t->title, &w.title)) return refuse("a title longer than " + std::to_string(ARVOS_WINDOW_MAX_TEXT) + " bytes");
  std::set<std::uint32_t> ids;
  for (std::uint32_t i = 0; i < t->itemCount; ++i) {
    const ArvosWindowItem& from = t->items[i];
    if (from.kind != ARVOS_ITEM_TEXT && from.kind != ARVOS_ITEM_CLOSE_BUTTON)
      return refuse(ItemWhy(i, "is of an unknown kind"));
    // Zero is tested first and so never enters the set; insert yields false for an id already
    // there.
    if (from.id == 0 || !ids.insert(from.id).second) return refuse(ItemWhy(i, "has id 0 or the id of another item"));
    if (!Inside(from, *t)) return refuse(ItemWhy(i, "lies outside the window"));
    ModuleWindowItem& to = w.items.emplace_back();
    to = {from.kind, from.id, from.x, from.y, from.cx, from.cy, {}};
    if (!CopyText(from.text, &to.text))
      return refuse(ItemWhy(i, "has a text longer than ") + std::to_string(ARVOS_WINDOW_MAX_TEXT) + " bytes");
  }
  return w;
}

void SetModuleWindowShower(ModuleWindowShower shower) { gShower = shower; }

int ServeShowWindow(const ArvosWindowTemplate* window) {
  std::string why;
  std::optional<ModuleWindow> copied = CopyModuleWindow(window, &why);
  if (!copied) {
    ReportError("a module's window was refused: " + why);
    return 0;
  }
  // Loaded once, so the pointer tested is the one called.
  ModuleWindowShower shower = gShower.load();
  if (!shower) {
    ReportError("a module's window was refused: this host shows no windows");
    return 0;
  }
  return shower(std::move(*copied)) ? 1 : 0;
}

std::uint32_t ServeToday() {
  if (unsigned set = HostSettings().today) return set;
  std::time_t now = std::time(nullptr);
  std::tm local{};
  if (!::localtime_r(&now, &local)) return 0;
  // tm_year counts from 1900 and tm_mon from 0: 100, 1 and 9 give 20000000 + 200 + 9 = 20000209.
  return static_cast<std::uint32_t>((local.tm_year + 1900) * 10000 + (local.tm_mon + 1) * 100 + local.tm_mday);
}

}  // namespace arvos
