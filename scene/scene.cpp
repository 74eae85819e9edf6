/*
 * Runs the layers in slot order over one shared canvas. attach chains the picture through the pan
 * windows, copies the result as the canvas and binds the layers to both; stepIfDue then advances
 * and draws them one by one, so a later layer can build on what earlier ones drew. A failed attach
 * ends in detach, which keeps the layers for another try.
 */
#include "scene/scene.h"

#include "image/image32.h"
#include "scene/pan_window.h"
#include "scene/scene_layer.h"
#include "shared/frame_clock.h"

Scene::Scene() : lastStepMs(FrameClock::nowMs()) {}

Scene::~Scene() {
    for (SceneLayer*& layer : layers) {
        delete layer;
        // detach below walks the slots again, so a deleted layer must not stay in one.
        layer = nullptr;
    }
    detach();
}

void Scene::setLayer(SceneLayer* layer, int slot) {
    if (!layer) return;
    if (slot < 0 || slot >= layerSlots) {
        delete layer;
        return;
    }
    delete layers[slot];
    layers[slot] = layer;
}

bool Scene::attach(Image32* picture, std::uint32_t seedBase, int animateFlag, std::uint32_t* finalCounter) {
    Image32* current = picture;
    for (SceneLayer* layer : layers) {
        if (!layer || !layer->pan) continue;
        current = layer->pan->attach(current);
        if (!current) return failAttach();
    }
    delete canvas;
    // Made before the bind loop, because bind stores the canvas pointer in the layer.
    canvas = current ? Image32::createCopy(*current) : nullptr;
    if (current && !canvas) return failAttach();
    std::uint32_t counter = seedBase;
    for (SceneLayer* layer : layers) {
        if (layer && !layer->bind(counter, *this, current, scratchA, scratchB)) return failAttach();
    }
    animate = static_cast<std::uint8_t>(animateFlag & 0xFF);
    // Lets stepIfDue draw once even when animate is 0.
    reseedPending = 1;
    if (finalCounter) *finalCounter = counter;
    return true;
}

bool Scene::failAttach() {
    detach();
    return false;
}

void Scene::detach() {
    for (SceneLayer* layer : layers) {
        if (layer) layer->unbind();
    }
    delete scratchA;
    scratchA = nullptr;
    delete scratchB;
    scratchB = nullptr;
    delete canvas;
    canvas = nullptr;
}

bool Scene::stepIfDue() {
    if (!reseedPending && !animate) return false;
    advanceAll();
    // Cleared after the step, since advanceAll passes the flag on to render.
    reseedPending = 0;
    return true;
}

void Scene::advanceAll() {
    const std::int32_t now = FrameClock::nowMs();
    const std::int32_t stepMs = elapsedMs(now, lastStepMs);
    lastStepMs = now;
    const double dt = stepMs * 0.001;
    double shiftX = 0.0;
    double shiftY = 0.0;
    bool moved = false;
    for (SceneLayer* layer : layers) {
        if (!layer) continue;
        // Shifts written by a pan layer stay in force for later layers until another pan
        // overwrites them.
        moved = layer->advance(dt, shiftX, shiftY, moved);
        layer->render(reseedPending != 0);
    }
    renderMs = elapsedMs(FrameClock::nowMs(), lastStepMs);
}
