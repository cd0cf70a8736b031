// The one table through which the window system finds the installer's resources.
#include <iterator>

#include "installer/common/ids.h"
#include "installer/resources/resources.h"
#include "program_languages.h"

namespace {

using arvos::window::BinaryResource;

constexpr BinaryResource kBitmaps[] = {{kLogoBitmapId, LogoBitmap, kLogoBitmapSize}};
constexpr BinaryResource kPointers[] = {{kProgramPointerId, ProgramPointer, kProgramPointerSize}};

}  // namespace

// constinit: other files' static initialisers may already look resources up.
constinit const arvos::window::ResourceTable ProgramResources = {
    DialogTemplates, kDialogTemplateCount, StringResources, kStringResourceCount,
    kBitmaps,        std::size(kBitmaps),  kPointers,       std::size(kPointers),
    kProgramLanguages, std::size(kProgramLanguages) - 1,
};
