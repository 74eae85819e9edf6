#include "scene/picture_recipe.h"

#include <initializer_list>
#include <new>

#include "scene/layer_modifier.h"
#include "scene/pan_window.h"
#include "scene/scene.h"
#include "scene/scene_layer.h"

namespace {

constexpr int canvasWidth = 720;
constexpr int canvasHeight = 540;

// One axis of a layer's settings: drift speed (px/s), block size and displacement range.
struct AxisSettings {
    double speed;
    int size;
    int stepMin;
    int stepMax;
};

void applyAxis(AxisTrack& track, const AxisSettings& s) {
    track.speed = s.speed;
    track.size = s.size;
    track.stepMin = s.stepMin;
    track.stepMax = s.stepMax;
}

// A new layer with the one-element arrays its tracks start with; null when memory runs out.
SceneLayer* newLayer() {
    auto* layer = new (std::nothrow) SceneLayer;
    if (!layer) return nullptr;
    for (const AxisTrack* t : {&layer->trackX, &layer->trackY}) {
        if (t->phases.count() != 1 || t->steps.count() != 1) {
            delete layer;
            return nullptr;
        }
    }
    return layer;
}

// A layer with its settings and one modifier over a region; null (and the modifier destroyed)
// when memory runs out.
SceneLayer* makeLayer(double density, const AxisSettings& x, const AxisSettings& y, int x0, int y0, int x1,
                      int y1, LayerModifier* modifier) {
    SceneLayer* layer = modifier ? newLayer() : nullptr;
    if (!layer) {
        destroyModifier(modifier);
        return nullptr;
    }
    layer->density = density;
    applyAxis(layer->trackX, x);
    applyAxis(layer->trackY, y);
    layer->setRegion(x0, y0, x1, y1);
    layer->setModifier(modifier, 0);
    return layer;
}

// Slot 0: a fixed 720 x 540 window on the top-left of the input, copied over the whole canvas.
SceneLayer* makeWindowLayer() {
    auto* pan = new (std::nothrow) PanWindow;
    SceneLayer* layer = pan ? newLayer() : nullptr;
    if (!layer) {
        delete pan;
        return nullptr;
    }
    pan->width = canvasWidth;
    pan->height = canvasHeight;
    layer->setPan(pan);
    layer->setRegion(0, 0, canvasWidth - 1, canvasHeight - 1);
    layer->tint.setWeights(1.0, 1.0, 1.0);
    return layer;
}

}  // namespace

bool composePicture(Scene& scene) {
    BlockModifier blockTemplate;
    LutModifier lutTemplate;
    if (!blockTemplate.complete() || !lutTemplate.complete()) return false;
    constexpr int layerCount = 4;
    SceneLayer* layers[layerCount] = {};

    layers[0] = makeWindowLayer();

    // Slot 1: the lower band; 2 x 1 blocks of the picture exchanged with blocks up to 10 px to
    // either side and up to 10 rows lower, drifting right at 2 px/s.
    blockTemplate.readCanvas = 0;
    blockTemplate.swap = 1;
    blockTemplate.mixMode = 0;
    layers[1] = makeLayer(0.5, {2.0, 2, -10, 10}, {0.0, 1, 0, 10}, 0, 333, 719, 539, copyModifier(blockTemplate));

    // Slot 2: the upper part; 8 x 4 blocks of the canvas half-blended with blocks up to 2 px
    // away, drifting left and up.
    blockTemplate.readCanvas = 1;
    blockTemplate.swap = 1;
    blockTemplate.mixMode = 1;
    layers[2] = makeLayer(2.0, {-4.0, 8, -2, 2}, {-1.0, 4, -2, 2}, 0, 0, 719, 327, copyModifier(blockTemplate));

    // Slot 3: 30 x 6 blocks of the upper part brightened by 1.5 % each, compounding where they
    // overlap.
    lutTemplate.type = lutInPlace;
    lutTemplate.readCanvas = 1;
    lutTemplate.buildLinear(-0.5, 1.015, -0.5, 1.015, -0.5, 1.015);
    layers[3] = makeLayer(5.0, {-4.0, 30, 0, 0}, {-1.0, 6, 0, 0}, 0, 0, 719, 326, copyModifier(lutTemplate));

    // The scene takes the layers only when all of them could be made.
    bool complete = true;
    for (SceneLayer* layer : layers) complete = complete && layer;
    for (int slot = 0; slot < layerCount; ++slot) {
        if (complete)
            scene.setLayer(layers[slot], slot);
        else
            delete layers[slot];
    }
    return complete;
}
