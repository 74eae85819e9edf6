/*
 * Moves a fixed-size view across a mirrored tiling of a picture and redraws it when its
 * whole-pixel position changes. attach builds the window image and fits the travel ranges to the
 * picture; step then turns drift and steering into a movement that moveBy applies. attach has to
 * come first, since moveBy draws nothing without a window and a source.
 */
#include "scene/pan_window.h"

#include <algorithm>
#include <cmath>

#include "image/image32.h"
#include "image/image_geometry.h"

namespace {

// Clamps a travel range [min, max] of one axis against a picture extent; returns the wrap flag.
int clampTravel(int& min, int& max, int extent) {
    min = std::clamp(min, -extent, extent);
    if (max < min) {
        max = min;
    } else if (max > 2 * extent) {
        max = 2 * extent;
    }
    // With extent 100, min -50 and max 400, max first drops to 200; the span of 250 reaches 200,
    // so max becomes 150 and the axis wraps.
    if (max - min >= 2 * extent) {
        max = min + 2 * extent;
        return 1;
    }
    return 0;
}

// Keeps one axis' offset inside its range: wraps with period range + 1, or bounces.
void keepInRange(double& offset, int range, int wrap, int& direction) {
    if (wrap) {
        const double period = static_cast<double>(range) + 1.0;
        if (offset < 0.0) offset = period - std::fmod(-offset, period);
        // Also catches exact multiples: with period 10, an offset of -10 becomes 10 above and 0
        // here.
        if (offset >= period) offset = std::fmod(offset, period);
        return;
    }
    if (offset < 0.0) {
        offset = 0.0;
        direction = -direction;
    } else if (offset > range) {
        offset = range;
        direction = -direction;
    }
}

}  // namespace

Image32* PanWindow::attach(Image32* picture) {
    // The new window image comes first: a refused one leaves the pan as it was.
    Image32* made = Image32::create(std::max(width, 1), std::max(height, 1), 0);
    if (!made) return nullptr;
    source = picture;
    releaseWindow();
    const int w = picture ? picture->width : 0;
    const int h = picture ? picture->height : 0;
    width = std::max(width, 1);
    height = std::max(height, 1);
    window = made;
    wrapX = clampTravel(minX, maxX, w);
    wrapY = clampTravel(minY, maxY, h);
    // std::clamp needs min <= max, which clampTravel has just ensured.
    startX = std::clamp(startX, minX, maxX);
    startY = std::clamp(startY, minY, maxY);
    offsetX = startX - minX;
    offsetY = startY - minY;
    // Forced, because the new window is still undrawn even if the position equals lastX, lastY.
    moveBy(0.0, 0.0, true);
    return window;
}

bool PanWindow::step(double dt, double& shiftX, double& shiftY, bool force) {
    // The shifts report the movement asked for, even where moveBy then wraps it or stops at an
    // edge.
    shiftX = pendingX - directionX * velocityX * dt;
    shiftY = pendingY - directionY * velocityY * dt;
    const bool refreshed = moveBy(shiftX, shiftY, force);
    pendingY = 0;
    pendingX = 0;
    return refreshed;
}

bool PanWindow::moveBy(double dx, double dy, bool force) {
    offsetX += dx;
    offsetY += dy;
    keepInRange(offsetX, maxX - minX, wrapX, directionX);
    keepInRange(offsetY, maxY - minY, wrapY, directionY);
    const int x = static_cast<int>(std::trunc(offsetX)) + minX;
    const int y = static_cast<int>(std::trunc(offsetY)) + minY;
    if (!force && x == lastX && y == lastY) return false;
    if (!window || !source || source->width <= 0 || source->height <= 0) return false;
    tileMirrored(*window, *source, x, y);
    lastX = x;
    lastY = y;
    return true;
}

void PanWindow::releaseWindow() {
    delete window;
    window = nullptr;
}
