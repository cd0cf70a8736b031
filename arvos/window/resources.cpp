/*
 * Each lookup picks a table by module number and scans its rows, so a missing table and an unknown
 * id both give an empty answer. The pointers returned lead into the table itself, which must
 * outlive them. Bitmap handles are positions in one shared list that only grows, so a handle never
 * changes its meaning.
 */
#include "arvos/window/resources.h"

#include <mutex>
#include <vector>

#include "arvos/host.h"

namespace arvos::window {
namespace {

const ResourceTable* gProgram = nullptr;
std::mutex gBitmapsMutex;
std::vector<const BinaryResource*> gBitmaps;

const ResourceTable* TableOf(std::uint32_t module) {
  if (module == 0) return gProgram;
  return static_cast<const ResourceTable*>(TheHost().Modules().Symbol(module, kResourceTableSymbol));
}

template <typename T>
const T* ById(const T* rows, std::size_t count, std::uint32_t id) {
  // With duplicate ids the first row wins.
  for (std::size_t i = 0; i < count; ++i)
    if (rows[i].id == id) return &rows[i];
  return nullptr;
}

}  // namespace

void SetProgramResources(const ResourceTable* table) { gProgram = table; }

const ResourceTable* ProgramResourceTable() { return gProgram; }

const DialogTemplate* FindDialog(std::uint32_t module, std::uint32_t id) {
  const ResourceTable* t = TableOf(module);
  return t ? ById(t->dialogs, t->dialogCount, id) : nullptr;
}

std::optional<std::string> FindString(std::uint32_t module, std::uint32_t id) {
  const ResourceTable* t = TableOf(module);
  const StringResource* s = t ? ById(t->strings, t->stringCount, id) : nullptr;
  // A row with null text counts as no string, while "" is returned as a string.
  if (!s || !s->text) return std::nullopt;
  return std::string(s->text);
}

const BinaryResource* FindBitmap(std::uint32_t module, std::uint32_t id) {
  const ResourceTable* t = TableOf(module);
  return t ? ById(t->bitmaps, t->bitmapCount, id) : nullptr;
}

std::uint32_t BitmapLoad(std::uint32_t module, std::uint32_t id) {
  const BinaryResource* bitmap = FindBitmap(module, id);
  if (!bitmap) return 0;
  std::lock_guard lock(gBitmapsMutex);
  gBitmaps.push_back(bitmap);
  // The first load gives 1, which leaves 0 for failure; loading the same bitmap again gives a new
  // handle.
  return static_cast<std::uint32_t>(gBitmaps.size());
}

const BinaryResource* BitmapOf(std::uint32_t handle) {
  std::lock_guard lock(gBitmapsMutex);
  return handle && handle <= gBitmaps.size() ? gBitmaps[handle - 1] : nullptr;
}

}  // namespace arvos::window
