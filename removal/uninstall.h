// Removing the product from the user's desktop: objects, profile entries and classes.
#pragma once

#include "host/host.h"

// Asks for confirmation, then removes everything the product created, step by step with
// pauses, reporting into the dialog's status line. True when it ran, false when declined.
bool Uninstall(WindowHandle dialog);

// Destroys the place objects listed in "Ovani:PlaceHandles" and deletes that application.
void DestroySavedPlaces();

// Reads a place key name as a hexadecimal handle (blanks, an optional sign and "0x", hex
// digits); false when it does not begin with a hexadecimal number that fits 32 bits.
bool ReadHexHandle(const char* keyName, ObjectHandle* handle);
