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

const DialogTemplate* FindDialog(std::uint32_t module, std::uint32_t id);
// The text of a string resource; empty for none.
std::optional<std::string> FindString(std::uint32_t module, std::uint32_t id);
const BinaryResource* FindBitmap(std::uint32_t module, std::uint32_t id);

// Bitmaps handed to controls are known by handles; 0 is none.
std::uint32_t BitmapLoad(std::uint32_t module, std::uint32_t id);
const BinaryResource* BitmapOf(std::uint32_t handle);

}  // namespace arvos::window
