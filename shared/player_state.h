// PlayerState: the one process-wide record that the shell, the presentation and the scene share.
#pragma once

#include <string>

#include "platform/win32.h"
#include "shared/pixel_converter.h"
#include "shared/run_mode.h"

class DisplayDevice;
class OffscreenSurface;

// What PlayerState::displayStyle shows: the converted picture or one of the digit mosaics
// (drawn by the presentation's digit mosaic; the key M steps through them in this order).
enum DisplayStyle : int {
    displayPicture = 0,
    mosaicSolidCells = 1,      // each cell filled with its picture colour
    mosaicLowerDigits = 2,     // digits in the colour half a cell lower, on the cell's colour
    mosaicBlackDigits = 3,     // black digits on the cell's colour
    mosaicColouredDigits = 4,  // digits in the cell's colour on black
};
inline constexpr int displayStyleCount = 5;

struct PlayerState {
    HINSTANCE instance = nullptr;
    HWND mainWindow = nullptr;
    int displayWidth = 720;   // set again by WinMain and by chooseDisplayMode
    int displayHeight = 540;
    int displayDepth = 0;     // bits per pixel of the work surface, from configureConverter
    int fullScreen = 0;
    int displayStyle = displayPicture;  // a DisplayStyle
    BYTE stretchToDisplay = 1;
    BYTE appActive = 0;
    int overlayOn = 0;
    int windowShown = 0;
    int infoLineOn = 0;
    POINT lastCursor{0, 0};   // screen coordinates
    RECT savedWindowRect{0, 0, 0, 0};
    DisplayDevice* display = nullptr;         // owned
    OffscreenSurface* workSurface = nullptr;  // owned
    OffscreenSurface* siteCaption = nullptr;  // owned
    OffscreenSurface* titleCaption = nullptr; // owned
    PixelConverter converter;                 // constructed before WinMain runs
    std::string windowTitle;
    std::string siteLabel;
    std::string webLink;
    std::string captionText;
    RunMode runMode;  // the player, or the picture as a screen saver or in another program's window
};

extern PlayerState playerState;

// The scene driver's pacing sleep per frame, indexed by !appActive: 10 ms active, 100 ms inactive.
inline constexpr int frameSleepMs[2] = {10, 100};
