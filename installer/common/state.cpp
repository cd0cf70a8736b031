#include "installer/common/state.h"

InstallerStateRecord InstallerState;

// The compiler writes both exactly in the forms the version line and the caption show.
const char* const kBuildDate = __DATE__;
const char* const kBuildTime = __TIME__;
