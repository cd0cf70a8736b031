// Everything the installer reaches of the Arvos host.
#pragma once

#include "host/files.h"
#include "host/profile.h"
#include "host/shell.h"
#include "host/system.h"
#include "host/types.h"
#include "host/window.h"
