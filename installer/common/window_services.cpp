/*
 * Positions the installer's windows and writes the dialog's status line through the host's window
 * calls.
 */
#include "installer/common/window_services.h"

#include "installer/common/ids.h"

void CentreOnScreen(WindowHandle window, bool show) {
  std::int32_t x = 0, y = 0, cx = 0, cy = 0, screenCx = 0, screenCy = 0;
  WindowQueryRect(window, &x, &y, &cx, &cy);
  ScreenQuerySize(&screenCx, &screenCy);
  // Half the spare space goes before the window: 640 across less 400 gives x = 120.
  WindowPlace(window, (screenCx - cx) / 2, (screenCy - cy) / 2,
              kPlaceMove | kPlaceTop | kPlaceActivate | (show ? kPlaceShow : 0));
}

void SetStatusLine(WindowHandle dialog, const char* text) { ControlSetText(dialog, kStatusLine, text); }
