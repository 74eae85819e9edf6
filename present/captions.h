// The two corner captions: the site label at the bottom left and the picture title at the bottom
// right of every frame, orange letters on a black background that is keyed out when blitted.
#pragma once

#include "platform/win32.h"

// Text colour of both captions as a GDI colour reference: red 255, green 160, blue 0.
inline constexpr COLORREF captionColor = 0x0000A0FF;
// Pixels between each caption and the nearest display edges.
inline constexpr int captionMargin = 12;

// Creates PlayerState::siteCaption and PlayerState::titleCaption on the current display, black on
// black, with black as their transparent colour.
HRESULT createCaptionSurfaces();
// Redraws both caption texts in captionColor (at creation and after the surfaces were lost).
HRESULT drawCaptions();
