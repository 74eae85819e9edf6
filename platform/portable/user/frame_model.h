// The frame this layer puts around a window, as numbers: the fixed frame metrics, the insets a
// style and a menu bar give, coordinates held in bounds, and the screen and work area the host
// reports. Nothing here knows a window: it is the bottom of the window layer.
#pragma once

#include "platform/portable/types.h"

namespace portable::user {

// The fixed frame metrics of this layer, in pixels. Everything that sizes a window uses them,
// and GetSystemMetrics reports them.
inline constexpr int frameX = 4;          // SM_CXFRAME: sizing border
inline constexpr int frameY = 4;          // SM_CYFRAME
inline constexpr int dialogFrameX = 3;    // SM_CXDLGFRAME
inline constexpr int dialogFrameY = 3;    // SM_CYDLGFRAME
inline constexpr int borderX = 1;         // SM_CXBORDER
inline constexpr int borderY = 1;         // SM_CYBORDER
inline constexpr int edgeX = 2;           // SM_CXEDGE: sunken client edge
inline constexpr int edgeY = 2;           // SM_CYEDGE
inline constexpr int captionY = 20;       // SM_CYCAPTION
inline constexpr int menuY = 20;          // SM_CYMENU: one line of menu bar
inline constexpr int minTrackX = 112;     // SM_CXMINTRACK: room for the caption's buttons
inline constexpr int minTrackY = captionY + 2 * frameY;
inline constexpr int maxTrackExtra = 12;  // SM_CXMAXTRACK and SM_CYMAXTRACK exceed the screen by this

struct FrameInsets {
    LONG left = 0, top = 0, right = 0, bottom = 0;
};
FrameInsets frameInsets(DWORD style, DWORD exStyle, bool hasMenu);
// Positions and sizes are held within +-2^24 pixels, so that no sum of them can overflow.
LONG boundedCoordinate(long long value);
RECT screenRect();
RECT workArea();

inline LONG width(const RECT& r) { return r.right - r.left; }
inline LONG height(const RECT& r) { return r.bottom - r.top; }

}  // namespace portable::user
