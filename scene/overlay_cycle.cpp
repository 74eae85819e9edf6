#include "scene/overlay_cycle.h"

#include <new>

#include "image/channel_blend.h"
#include "image/image32.h"
#include "image/image_geometry.h"
#include "scene/scene_driver.h"
#include "shared/decoded_pictures.h"
#include "shared/player_state.h"

namespace {

// Border cut from the scene picture: left, right, top, bottom.
constexpr int cropLeft = 15;
constexpr int cropRight = 10;
constexpr int cropTop = 5;
constexpr int cropBottom = 5;

constexpr double rampSeconds = 1.5;
constexpr double rampSlope = 0.333;  // weight per second on the ramps
constexpr double holdWeight = 0.5;

// The picture without its border; null when memory runs out.
Image32* cropScenePicture(const Image32& picture) {
    const int w = picture.width;
    const int h = picture.height;
    Image32* cropped = Image32::create(w - cropLeft - cropRight, h - cropTop - cropBottom, 0);
    if (cropped) copyRect(*cropped, 0, 0, picture, cropLeft, cropTop, w - 1 - cropRight, h - 1 - cropBottom);
    return cropped;
}

}  // namespace

int ditherLevelForDepth(int depth) {
    if (depth <= 8) return -3;
    if (depth <= 23) return -5;
    return -8;
}

double overlayWeight(double t, double length) {
    if (t < rampSeconds) return t * rampSlope;
    if (t < length - rampSeconds) return holdWeight;
    return (length - t) * rampSlope;
}

bool preparePictures() {
    const int depth = playerState.displayDepth;
    if (depth == SceneDriver::lastDepth) return false;
    if (!scenePicture || !overlayPicture) return false;  // nothing decoded to prepare from

    // Both new images are made before anything is replaced: when memory runs out the old pictures
    // (which the scene still reads) stay, and the next frame tries again.
    Image32* input = cropScenePicture(*scenePicture);
    Image32* overlay = SceneDriver::overlay ? nullptr : Image32::createCopy(*overlayPicture);
    if (!input || (!SceneDriver::overlay && !overlay)) {
        delete input;
        delete overlay;
        return false;
    }
    delete SceneDriver::sceneInput;
    SceneDriver::sceneInput = input;
    if (overlay)
        SceneDriver::overlay = overlay;
    else
        SceneDriver::overlay->copyFrom(*overlayPicture);

    const int level = ditherLevelForDepth(depth);
    const std::uint32_t state = SceneDriver::overlay->addDitherNoise(level, 0);
    SceneDriver::sceneInput->addDitherNoise(level, state);
    SceneDriver::lastDepth = depth;
    return true;
}

void blendOverlay(Image32& canvas, const Image32& overlay, double t, double length) {
    if (!SceneDriver::overlayBlend) SceneDriver::overlayBlend = new (std::nothrow) ChannelBlend;
    if (!SceneDriver::overlayBlend) return;  // no blend this frame; the next one asks again
    const double w = overlayWeight(t, length);
    SceneDriver::overlayBlend->setWeights(w, w, w);
    std::int32_t dstX = 0, dstY = 0, left = 0, top = 0, right = -1, bottom = -1;
    centreBlitRectToImages(canvas, dstX, dstY, overlay, left, top, right, bottom);
    SceneDriver::overlayBlend->blendAt(canvas, dstX, dstY, overlay, left, top, right, bottom);
}
