#include "scene/composition.h"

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

SceneLayer* makeLayer(double density, const AxisSettings& x, const AxisSettings& y, int x0, int y0, int x1,
                      int y1) {
    auto* layer = new SceneLayer;
    layer->density = density;
    applyAxis(layer->trackX, x);
    applyAxis(layer->trackY, y);
    layer->setRegion(x0, y0, x1, y1);
    return layer;
}

// Slot 0: a fixed 720 x 540 window on the top-left of the input, copied over the whole canvas.
void composeWindowLayer(Scene& scene) {
    auto* pan = new PanWindow;
    pan->width = canvasWidth;
    pan->height = canvasHeight;
    auto* layer = new SceneLayer;
    layer->setPan(pan);
    layer->setRegion(0, 0, canvasWidth - 1, canvasHeight - 1);
    layer->tint.setWeights(1.0, 1.0, 1.0);
    scene.setLayer(layer, 0);
}

}  // namespace

void composePicture(Scene& scene) {
    BlockModifier blockTemplate;
    LutModifier lutTemplate;

    composeWindowLayer(scene);

    // Slot 1: the lower band; 2 x 1 blocks of the picture exchanged with blocks up to 10 px to
    // either side and up to 10 rows lower, drifting right at 2 px/s.
    SceneLayer* lower = makeLayer(0.5, {2.0, 2, -10, 10}, {0.0, 1, 0, 10}, 0, 333, 719, 539);
    blockTemplate.readCanvas = 0;
    blockTemplate.swap = 1;
    blockTemplate.mixMode = 0;
    lower->setModifier(copyModifier(blockTemplate), 0);
    scene.setLayer(lower, 1);

    // Slot 2: the upper part; 8 x 4 blocks of the canvas half-blended with blocks up to 2 px
    // away, drifting left and up.
    SceneLayer* upper = makeLayer(2.0, {-4.0, 8, -2, 2}, {-1.0, 4, -2, 2}, 0, 0, 719, 327);
    blockTemplate.readCanvas = 1;
    blockTemplate.swap = 1;
    blockTemplate.mixMode = 1;
    upper->setModifier(copyModifier(blockTemplate), 0);
    scene.setLayer(upper, 2);

    // Slot 3: 30 x 6 blocks of the upper part brightened by 1.5 % each, compounding where they
    // overlap.
    SceneLayer* shimmer = makeLayer(5.0, {-4.0, 30, 0, 0}, {-1.0, 6, 0, 0}, 0, 0, 719, 326);
    lutTemplate.type = lutInPlace;
    lutTemplate.readCanvas = 1;
    lutTemplate.buildLinear(-0.5, 1.015, -0.5, 1.015, -0.5, 1.015);
    shimmer->setModifier(copyModifier(lutTemplate), 0);
    scene.setLayer(shimmer, 3);
}
