// Removing the product from the user's desktop: objects, profile entries and classes.
#pragma once

#include "boundary/host.h"

// Asks for confirmation, then removes everything the product created, step by step with
// pauses, reporting into the dialog's status line. True when it ran, false when declined.
bool Uninstall(WindowHandle dialog);

// Destroys the place objects listed in "Ovani:PlaceHandles" and deletes that application.
void DestroySavedPlaces();
