// PanWindow: a fixed-size window onto the scene's input picture at a movable position. The
// window image (the mirrored tiling of the picture at the window's position) is what the canvas
// and every later layer read. Each step reports its movement as shifts that the layers subtract
// from their drift so that block patterns stay on the picture's content.
#pragma once

class Image32;

struct PanWindow {
    Image32* source = nullptr;  // not owned
    Image32* window = nullptr;  // owned, width x height
    double velocityX = 0.0;     // drift, px/s
    double velocityY = 0.0;
    int pendingX = 0;  // steering for the next step
    int pendingY = 0;
    double offsetX = 0.0;  // position relative to (minX, minY)
    double offsetY = 0.0;
    int lastX = 0;  // position of the last copy into the window
    int lastY = 0;
    int width = 1;
    int height = 1;
    int startX = 0;
    int startY = 0;
    int minX = 0;
    int maxX = 0;
    int minY = 0;
    int maxY = 0;
    int wrapX = 0;  // the range spans a full mirror period: wrap instead of bouncing
    int wrapY = 0;
    int directionX = 1;  // sign of the drift, reversed at each bounce
    int directionY = 1;

    PanWindow() = default;
    PanWindow(const PanWindow&) = delete;
    PanWindow& operator=(const PanWindow&) = delete;
    ~PanWindow() { releaseWindow(); }

    void steer(double vx, double vy, int px, int py) {
        velocityX = vx;
        velocityY = vy;
        pendingX = px;
        pendingY = py;
    }
    // Binds to a picture, re-clamps the ranges, restarts at the start point and fills the window;
    // returns the window image, or null (nothing changed) when its memory is refused.
    Image32* attach(Image32* picture);
    bool step(double dt, double& shiftX, double& shiftY, bool force);
    bool moveBy(double dx, double dy, bool force);
    void releaseWindow();
};
