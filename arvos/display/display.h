// Displays show the window model to a person and turn their input into raw messages. One is
// chosen by ARVOS_DISPLAY when the process first opens the window system.
#pragma once

namespace arvos::display {

// Starts the display of the settings, once per process.
void StartDisplay();

// Gives the terminal back as it was found; the process is about to end.
void StopDisplay();

}  // namespace arvos::display
