// The installer's own resources: its texts, its two dialog templates, the logo and the
// program's icon, gathered in one table that the window system looks up by id, with the texts
// of the other languages it speaks (languages/, listed in CMakeLists.txt).
#pragma once

#include <cstddef>
#include <cstdint>

#include "arvos/window/resource_text.h"
#include "arvos/window/templates.h"
#include "installer/common/ids.h"

extern const arvos::window::ResourceTable ProgramResources;

// The parts of ProgramResources, each defined in a file of its own. Their sizes are part of
// the declarations so that the table is a constant, and so that a picture of another size
// than the one documented does not compile.
inline constexpr std::size_t kDialogTemplateCount = 2;
inline constexpr std::size_t kStringResourceCount =
    kProgressTextCount + kGeneralTextCount + kSafeguardTextCount + kFixedTextCount;
inline constexpr std::size_t kLogoBitmapSize = 35114;
inline constexpr std::size_t kProgramPointerSize = 3498;

extern const arvos::window::DialogTemplate DialogTemplates[kDialogTemplateCount];
extern const arvos::window::StringResource StringResources[kStringResourceCount];
extern const std::uint8_t LogoBitmap[kLogoBitmapSize];          // bitmap 2, drawn by tools/resgen
extern const std::uint8_t ProgramPointer[kProgramPointerSize];  // pointer 1, drawn by tools/resgen
