// Everything the installer reaches of the Arvos host.
#pragma once

#include "boundary/files.h"
#include "boundary/profile.h"
#include "boundary/shell.h"
#include "boundary/system.h"
#include "boundary/types.h"
#include "boundary/window.h"
