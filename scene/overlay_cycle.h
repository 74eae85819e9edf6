// The pictures around the overlay timer: preparing the scene input and the overlay copy for the
// display depth, and fading the overlay over the canvas within its on phase.
#pragma once

class Image32;

// Dither level for a display depth in bits per pixel: -3 up to 8, -5 for 9..23, -8 (none) above.
int ditherLevelForDepth(int depth);
// Weight of the overlay at time t (s) of an on phase of length L (s): ramp, hold at 0.5, ramp.
double overlayWeight(double t, double length);
// Makes new pictures when the display depth changed since the last call; true when it did.
bool preparePictures();
void blendOverlay(Image32& canvas, const Image32& overlay, double t, double length);
