// The desktop's numbers: GetSystemMetrics (the frame metrics of frame_model.h and the screen's
// and work area's sizes) and SystemParametersInfoA (the work area).
#include "platform/portable/user/frame_model.h"
#include "platform/portable/user/user.h"

using namespace portable::user;

// Desktop queries are answered from two sources: a constant table for metrics independent of the
// display, and the screen and work area rectangles, requested again on each call that needs them.
// An unsupported action gives FALSE and an unknown index 0.
BOOL WINAPI SystemParametersInfoA(UINT action, UINT, void* pvParam, UINT) {
    if (action == SPI_GETWORKAREA) {
        if (!pvParam) return FALSE;
        *static_cast<RECT*>(pvParam) = workArea();
        return TRUE;
    }
    return FALSE;
}

int WINAPI GetSystemMetrics(int index) {
    // Metrics that do not depend on the display.
    static constexpr struct {
        int index;
        int value;
    } fixed[] = {
        {SM_CXVSCROLL, 16},   {SM_CYHSCROLL, 16},    {SM_CYCAPTION, captionY}, {SM_CXBORDER, borderX},
        {SM_CYBORDER, borderY}, {SM_CXDLGFRAME, dialogFrameX}, {SM_CYDLGFRAME, dialogFrameY},
        {SM_CXICON, 32},      {SM_CYICON, 32},       {SM_CXCURSOR, 32},        {SM_CYCURSOR, 32},
        {SM_CYMENU, menuY},   {SM_MOUSEPRESENT, 1},  {SM_CXMIN, minTrackX},    {SM_CYMIN, minTrackY},
        {SM_CXSIZE, 18},      {SM_CYSIZE, 18},       {SM_CXFRAME, frameX},     {SM_CYFRAME, frameY},
        {SM_CXMINTRACK, minTrackX}, {SM_CYMINTRACK, minTrackY}, {SM_CXEDGE, edgeX}, {SM_CYEDGE, edgeY},
        {SM_CXSMICON, 16},    {SM_CYSMICON, 16},     {SM_CMONITORS, 1},
    };
    // A match returns before the display is consulted; other indexes fall through to the switch
    // below.
    for (const auto& m : fixed)
        if (m.index == index) return m.value;

    const RECT screen = screenRect();
    const RECT work = workArea();
    switch (index) {
        case SM_CXSCREEN: return width(screen);
        case SM_CYSCREEN: return height(screen);
        case SM_CXFULLSCREEN: return width(work);
        // What remains for the client area under a caption: a work area 1000 high with a captionY
        // of 20 would give 980.
        case SM_CYFULLSCREEN: return height(work) - captionY;
        case SM_CXMAXTRACK: return width(screen) + maxTrackExtra;
        case SM_CYMAXTRACK: return height(screen) + maxTrackExtra;
        // The frame overhangs the work area on both sides, hence twice frameX: a width of 1000
        // with a frameX of 4 would give 1008.
        case SM_CXMAXIMIZED: return width(work) + 2 * frameX;
        case SM_CYMAXIMIZED: return height(work) + 2 * frameY;
        default: return 0;
    }
}
