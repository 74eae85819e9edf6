// What a window hears about its own geometry: the tracking limits it is asked for
// (WM_GETMINMAXINFO) and the WM_SIZE / WM_MOVE reports after its client area changed.
#pragma once

#include "platform/portable/user/window_layer.h"

namespace portable::user {

MINMAXINFO queryMinMax(HWND window);
void clampToTracking(HWND window, LONG& width, LONG& height);
// Sends WM_SIZE and WM_MOVE when the client area changed since the last report (always when
// `force`); a minimised window reports SIZE_MINIMIZED with an empty client area.
void reportGeometry(HWND window, bool force);

}  // namespace portable::user
