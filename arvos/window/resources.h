// Resources by id: the program's own (module 0), or a loaded module's that exports a table.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "arvos/window/templates.h"

namespace arvos::window {

// The symbol under which a module exports its resource table.
inline constexpr const char* kResourceTableSymbol = "ArvosResourceTable";

// The program's own resources; the program hands them over before it uses any.
void SetProgramResources(const ResourceTable* table);
const ResourceTable* ProgramResourceTable();

// The language of the program's texts: the person's language when its resources have it, else
// the language its tables are written in, English. The host's own words (a box's buttons)
// follow it, so that a program reads in one language.
std::string ProgramLanguage();

// A dialog template and a string resource in the person's language where the table has that
// language and it words them, else as the table has them.
const DialogTemplate* FindDialog(std::uint32_t module, std::uint32_t id);
// The text of a string resource; empty for none.
std::optional<std::string> FindString(std::uint32_t module, std::uint32_t id);
const BinaryResource* FindBitmap(std::uint32_t module, std::uint32_t id);

// Bitmaps handed to controls are known by handles; 0 is none.
std::uint32_t BitmapLoad(std::uint32_t module, std::uint32_t id);
const BinaryResource* BitmapOf(std::uint32_t handle);

}  // namespace arvos::window
