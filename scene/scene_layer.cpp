/*
 * Draws one effect over a region of the shared canvas. bind borrows the scene's images and seeds
 * the tracks, advance moves the pan window and the tracks, and render picks a drawing routine by
 * the kinds of modifier present, then applies the tint. The layer owns its pan window, modifiers
 * and tint tables, while unbind merely drops the borrowed images.
 */
#include "scene/scene_layer.h"

#include "image/image32.h"
#include "scene/layer_modifier.h"
#include "scene/layer_rendering.h"
#include "scene/pan_window.h"
#include "scene/scene.h"

SceneLayer::~SceneLayer() {
    delete pan;
    pan = nullptr;
    for (LayerModifier*& m : modifiers) {
        destroyModifier(m);
        m = nullptr;
    }
    tint.releaseTables();
}

void SceneLayer::setModifier(LayerModifier* modifier, int slot) {
    if (!modifier) return;
    if (slot < 0 || slot >= modifierSlots) {
        destroyModifier(modifier);
        return;
    }
    destroyModifier(modifiers[slot]);
    // A modifier behind an empty slot is kept but has no effect, since countModifiers stops at the
    // first null.
    modifiers[slot] = modifier;
}

void SceneLayer::setPan(PanWindow* window) {
    if (window == pan) return;
    delete pan;
    pan = window;
}

int SceneLayer::countModifiers() const {
    int n = 0;
    while (n < modifierSlots && modifiers[n]) ++n;
    return n;
}

int SceneLayer::countBlockModifiers() const {
    int b = 0;
    for (int j = 0; j < countModifiers(); ++j) b += modifiers[j]->type == blockMove ? 1 : 0;
    return b;
}

int SceneLayer::countDisplacedModifiers() const {
    int d = 0;
    for (int j = 0; j < countModifiers(); ++j) {
        d += (modifiers[j]->type == bitDisplaced || modifiers[j]->type == lutDisplaced) ? 1 : 0;
    }
    return d;
}

int SceneLayer::instanceCount() {
    trackX.updateSpan();
    trackY.updateSpan();
    // An empty region (or a block size below 1) has no block starts to draw from.
    if (trackX.span <= 0 || trackY.span <= 0 || trackX.size <= 0 || trackY.size <= 0) return 0;
    // Spans of 720 and 200 at density 0.5 with 2 x 1 blocks give 72000 / 2 = 36000 blocks.
    const double spans = static_cast<double>(trackX.span) * static_cast<double>(trackY.span) * density;
    const std::int32_t sizes = trackX.size * trackY.size;
    const double count = spans / static_cast<double>(sizes);
    if (!(count > 0.0)) return 0;
    // Converting a double beyond the int range is undefined, so larger counts stop here.
    if (count >= 2147483647.0) return 2147483647;
    return static_cast<int>(count);
}

bool SceneLayer::bind(std::uint32_t& seedCounter, Scene& scene, Image32* picture, Image32*& sceneScratchA,
                      Image32*& sceneScratchB) {
    // The one step that can fail goes first, before any member or the counter is written.
    if (countBlockModifiers() > 0 && picture) {
        if (!sceneScratchA) sceneScratchA = Image32::createCopy(*picture);
        if (!sceneScratchB) sceneScratchB = Image32::createCopy(*picture);
        if (!sceneScratchA || !sceneScratchB) return false;  // the scene's own slots keep what was made
    }
    source = picture;
    target = scene.canvas;
    scratchA = sceneScratchA;
    scratchB = sceneScratchB;
    // A counter of 8 gives seeds 8, 10, 12 and 14 and leaves 16 for the next layer.
    const std::uint32_t c = seedCounter;
    trackX.reseed(c, c + 2);
    trackY.reseed(c + 4, c + 6);
    seedCounter = c + 8;
    const int w = picture ? picture->width : 0;
    const int h = picture ? picture->height : 0;
    trackX.clampRange(0, w - 1);
    trackY.clampRange(0, h - 1);
    return true;
}

void SceneLayer::unbind() {
    source = nullptr;
    target = nullptr;
    scratchA = nullptr;
    scratchB = nullptr;
    // Other layers may have this window as their source, so Scene::detach unbinds them all.
    if (pan) pan->releaseWindow();
}

bool SceneLayer::advance(double dt, double& shiftX, double& shiftY, bool moved) {
    bool result = false;
    // Goes first because it writes the shifts that both tracks take in below.
    if (pan) result = pan->step(dt, shiftX, shiftY, moved);
    trackX.advance(dt, shiftX);
    trackY.advance(dt, shiftY);
    return result;
}

void SceneLayer::render(bool redraw) {
    if (!source || !target) return;
    const int n = countModifiers();
    if (n > 0) {
        const int b = countBlockModifiers();
        const int d = countDisplacedModifiers();
        if (n == 1 && b == 1) {
            renderBlocks(*this, redraw);
        } else if (b > 0 || d > 0) {
            renderMixed(*this, redraw);
        } else {
            renderInPlace(*this, redraw);
        }
    }
    // Runs even with no modifier, which is how a layer with just a pan window reaches the canvas.
    tint.blendRect(*target, *source, trackX.lo, trackY.lo, trackX.hi, trackY.hi);
}
