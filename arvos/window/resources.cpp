/*
 * Finds resources by module and id in the tables that programs and modules supply, with dialogs
 * and strings in the chosen language where the table has it. A lookup picks the module's table,
 * searches its rows in order, and then lets the language's part take precedence or be merged in.
 * Dialogs and bitmaps come back as pointers, strings as copies. Merged dialogs and bitmap handles
 * are shared by the process, each behind its own mutex, and are never dropped, while the program's
 * table is a plain pointer to be set before the first lookup.
 */
#include "arvos/window/resources.h"

#include <map>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

#include "arvos/host.h"
#include "arvos/language.h"

namespace arvos::window {
namespace {

const ResourceTable* gProgram = nullptr;
std::mutex gBitmapsMutex;
std::vector<const BinaryResource*> gBitmaps;

// A dialog template with a language's texts and places, made once and kept for the process, as
// the template it stands for is.
struct TranslatedDialog {
  DialogTemplate dialog;
  std::vector<ControlTemplate> controls;
};
std::mutex gTranslatedMutex;
// Keyed by address rather than id, since two modules may each have a dialog 10.
std::map<std::pair<const DialogTemplate*, const LanguageResources*>, std::unique_ptr<TranslatedDialog>> gTranslated;

// Null when there is no table, which the callers check. A module's symbol is cast unchecked, so it
// must really be a ResourceTable.
const ResourceTable* TableOf(std::uint32_t module) {
  if (module == 0) return gProgram;
  return static_cast<const ResourceTable*>(TheHost().Modules().Symbol(module, kResourceTableSymbol));
}

template <typename T>
const T* ById(const T* rows, std::size_t count, std::uint32_t id) {
  for (std::size_t i = 0; i < count; ++i)
    if (rows[i].id == id) return &rows[i];
  return nullptr;
}

// The table's resources in the person's language; none when the table has no such language.
const LanguageResources* LanguageOf(const ResourceTable* t) {
  if (!t || !t->languages) return nullptr;
  const std::string chosen = ChosenLanguage();
  for (std::size_t i = 0; i < t->languageCount; ++i)
    if (t->languages[i] && t->languages[i]->language && chosen == t->languages[i]->language) return t->languages[i];
  return nullptr;
}

// One value other than zero makes all four count: 0, 0, 60, 0 also sets x, y and cy to 0.
bool Places(const DialogText& text) { return text.x || text.y || text.cx || text.cy; }

void Localise(ControlTemplate& control, const DialogText& text) {
  if (text.text) control.text = text.text;
  if (Places(text)) control.x = text.x, control.y = text.y, control.cx = text.cx, control.cy = text.cy;
}

void Localise(DialogTemplate& dialog, const DialogText& text) {
  if (text.text) dialog.title = text.text;
  if (Places(text)) dialog.x = text.x, dialog.y = text.y, dialog.cx = text.cx, dialog.cy = text.cy;
}

std::unique_ptr<TranslatedDialog> Translate(const DialogTemplate& base, const LanguageResources& language) {
  auto t = std::make_unique<TranslatedDialog>();
  t->dialog = base;
  t->dialog.codePage = language.codePage;
  t->controls.assign(base.controls, base.controls + base.controlCount);
  for (std::size_t i = 0; i < language.dialogTextCount; ++i) {
    const DialogText& text = language.dialogTexts[i];
    if (text.dialog != base.id) continue;
    // The continue keeps the frame's text away from controls whose own id is 0.
    if (text.control == 0) {
      Localise(t->dialog, text);
      continue;
    }
    // Several controls may share an id, and each of them gets the text.
    for (ControlTemplate& control : t->controls)
      if (control.id == text.control) Localise(control, text);
  }
  // Points into the vector, so the controls must not be added to or reallocated from here on.
  t->dialog.controls = t->controls.data();
  return t;
}

// The template as the language has it; the template itself where the language has no text of it.
const DialogTemplate* InLanguage(const DialogTemplate* base, const LanguageResources* language) {
  if (!base || !language) return base;
  bool translated = false;
  for (std::size_t i = 0; i < language->dialogTextCount; ++i) translated |= language->dialogTexts[i].dialog == base->id;
  if (!translated) return base;
  // Held while translating too, so that threads asking at once get the same copy.
  std::lock_guard lock(gTranslatedMutex);
  auto& kept = gTranslated[{base, language}];
  if (!kept) kept = Translate(*base, *language);
  return &kept->dialog;
}

}  // namespace

std::string ProgramLanguage() {
  const LanguageResources* language = LanguageOf(gProgram);
  return language ? language->language : kDefaultLanguage;
}

void SetProgramResources(const ResourceTable* table) { gProgram = table; }

const ResourceTable* ProgramResourceTable() { return gProgram; }

const DialogTemplate* FindDialog(std::uint32_t module, std::uint32_t id) {
  const ResourceTable* t = TableOf(module);
  return t ? InLanguage(ById(t->dialogs, t->dialogCount, id), LanguageOf(t)) : nullptr;
}

std::optional<std::string> FindString(std::uint32_t module, std::uint32_t id) {
  const ResourceTable* t = TableOf(module);
  const LanguageResources* language = LanguageOf(t);
  const StringResource* s = language ? ById(language->strings, language->stringCount, id) : nullptr;
  // A string the language lacks is taken from the table's own.
  if (!s && t) s = ById(t->strings, t->stringCount, id);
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
  // The handle is the position plus one: the first load gives 1, leaving 0 for none. Loading a
  // bitmap again gives a new handle.
  return static_cast<std::uint32_t>(gBitmaps.size());
}

const BinaryResource* BitmapOf(std::uint32_t handle) {
  std::lock_guard lock(gBitmapsMutex);
  return handle && handle <= gBitmaps.size() ? gBitmaps[handle - 1] : nullptr;
}

}  // namespace arvos::window
