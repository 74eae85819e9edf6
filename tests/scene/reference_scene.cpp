#include "reference_scene.h"

#include <gtest/gtest.h>

#include <cstdint>

#include "image/image32.h"
#include "image/lcg32.h"
#include "scene/layer_modifier.h"
#include "scene/scene.h"
#include "scene/scene_layer.h"
#include "shared/frame_clock.h"

// Written from what a layer does, not from how the renderer is arranged: every instance's
// blocks are worked out from the tracks' fields, and every modifier acts by its type through
// one table, one pixel at a time. Of the scene's own code it uses only the layer's instance count
// and its drift of the tracks (SceneLayer::advance); the generator and the tint's blend are the
// image operations. Each of those has tests of its own.
namespace reference {

namespace {

// An inclusive rectangle of canvas pixels.
struct Rect {
    int x0, y0, x1, y1;
};

// Where a modifier acts and which record its type stands for: 1 and 3 are bit operations,
// 2 and 4 colour tables, at the instance's block C (1, 2) or at its displaced block D (3, 4);
// 5 moves block C onto D.
enum class Acts { bitAtC, tableAtC, bitAtD, tableAtD, moveCToD };
struct TypeRule {
    std::int32_t type;
    Acts acts;
    ModifierRecord record;
};
constexpr TypeRule typeRules[] = {
    {1, Acts::bitAtC, ModifierRecord::Bit},   {2, Acts::tableAtC, ModifierRecord::Lut},
    {3, Acts::bitAtD, ModifierRecord::Bit},   {4, Acts::tableAtD, ModifierRecord::Lut},
    {5, Acts::moveCToD, ModifierRecord::Block},
};

const TypeRule* ruleFor(const LayerModifier& m) {
    for (const TypeRule& rule : typeRules)
        if (rule.type == m.type) return &rule;
    ADD_FAILURE() << "modifier type " << m.type << " is none of the five the scene creates";
    return nullptr;
}

// The modifiers in use: those from slot 0 up to the first empty slot.
int modifiersInUse(const SceneLayer& layer) {
    int n = 0;
    while (n < SceneLayer::modifierSlots && layer.modifiers[n]) ++n;
    return n;
}

// A layer works with displaced blocks exactly when one of its modifiers acts at D.
bool usesDisplacedBlocks(const SceneLayer& layer) {
    for (int j = 0; j < modifiersInUse(layer); ++j) {
        const std::int32_t t = layer.modifiers[j]->type;
        if (t == 3 || t == 4 || t == 5) return true;
    }
    return false;
}

// value brought into [0, period).
int wrapped(int value, int period) {
    std::int64_t v = value;
    if (v < 0) v = period - (-v) % period;
    if (v >= period) v %= period;
    return static_cast<int>(v);
}

// Phase of a new instance: the generator's next 32 bits over 65536, kept as a float.
float newPhase(std::uint32_t& rng) {
    return static_cast<float>(static_cast<double>(Lcg32::next32(rng)) / 65536.0);
}

// Step of a new instance: stepMin when the range holds one value, else stepMin plus the next 16
// bits modulo the number of values; kept to 16 bits.
std::int16_t newStep(const AxisTrack& t, std::uint32_t& rng) {
    const std::int64_t values = static_cast<std::int64_t>(t.stepMax) - t.stepMin + 1;
    std::int64_t step = t.stepMin;
    if (values > 1) step = static_cast<std::int64_t>(Lcg32::next16(rng)) % values + t.stepMin;
    return static_cast<std::int16_t>(static_cast<std::uint16_t>(step & 0xFFFF));
}

// The instance's block on one axis: it starts at its phase plus the drift, truncated and wrapped
// into the span of starts, and is cut to the region [lo, hi].
void blockOnAxis(const AxisTrack& t, float phase, int& a, int& b) {
    const int first = t.lo - t.size + 1;
    const int span = t.hi - t.lo + t.size;
    const int start = wrapped(static_cast<int>(static_cast<double>(phase) + t.position), span) + first;
    a = start < t.lo ? t.lo : start;
    b = start + t.size - 1 > t.hi ? t.hi : start + t.size - 1;
}

// The block [a, b] moved by `step` on one axis and cut at the region's edge, the source shrunk by
// what was cut; false when nothing of it stays inside the region.
bool displacedOnAxis(const AxisTrack& t, int step, int& a, int& b, int& da, int& db) {
    da = a + step;
    db = b + step;
    if (da > t.hi || db < t.lo) return false;
    if (db > t.hi) {
        b -= db - t.hi;
        db = t.hi;
    }
    if (da < t.lo) {
        a += t.lo - da;
        da = t.lo;
    }
    return true;
}

// Every instance's phases and steps live in the tracks, one per instance; arrays too short for
// the instances grow, and the values of grown arrays are drawn anew.
void keepValuesFor(SceneLayer& layer, int count, bool displaced, bool& newPhases, bool& newSteps) {
    AxisTrack& x = layer.trackX;
    AxisTrack& y = layer.trackY;
    if (count > x.phases.count() || count > y.phases.count()) {
        x.phases.resize(count);
        y.phases.resize(count);
        newPhases = true;
    }
    if (displaced && (count > x.steps.count() || count > y.steps.count())) {
        x.steps.resize(count);
        y.steps.resize(count);
        newSteps = true;
    }
}

std::uint32_t clampChannel(std::int32_t v) {
    return static_cast<std::uint32_t>(v < 0 ? 0 : (v > 255 ? 255 : v));
}

std::uint32_t bitPixel(const BitModifier& m, std::uint32_t s) {
    switch (m.op) {
        case 0: return s & m.mask;
        case 1: return s | m.mask;
        case 2: return s ^ m.mask;
        case 4: return (s & m.mask) | m.bits;
        default: return m.mask;
    }
}

std::uint32_t tablePixel(const LutModifier& m, std::uint32_t s) {
    return static_cast<std::uint32_t>(m.lutRed[static_cast<int>((s >> 16) & 0xFF)]) +
           m.lutGreenBlue[static_cast<int>(s & 0xFFFF)];
}

// A moved pixel s landing on d by the block's mix mode: 0 copy, 1 half of each, other modes
// each channel scaled by the tables and summed.
std::uint32_t movedPixel(const BlockModifier& m, std::uint32_t d, std::uint32_t s) {
    if (m.mixMode == 0) return s;
    if (m.mixMode == 1) return ((s >> 1) & 0x7F7F7Fu) + ((d >> 1) & 0x7F7F7Fu) + (d & 0x010101u);
    const ChannelScaleTables& t = m.mixTables;
    const auto channel = [](const OwnedArray<std::int32_t>& keep, const OwnedArray<std::int32_t>& take,
                            std::uint32_t p, std::uint32_t q) {
        return clampChannel(keep[static_cast<int>(p & 0xFF)] + take[static_cast<int>(q & 0xFF)]);
    };
    return channel(t.keepRed, t.takeRed, d >> 16, s >> 16) << 16 |
           channel(t.keepGreen, t.takeGreen, d >> 8, s >> 8) << 8 | channel(t.keepBlue, t.takeBlue, d, s);
}

// Each pixel of r on the canvas becomes f of the pixel at the same place in `read`.
template <typename PerPixel>
void eachPixel(Image32& canvas, const Image32& read, const Rect& r, PerPixel&& f) {
    for (int y = r.y0; y <= r.y1; ++y)
        for (int x = r.x0; x <= r.x1; ++x) canvas.row(y)[x] = f(read.row(y)[x]);
}

void copyArea(Image32& to, const Image32& from, const Rect& r) {
    eachPixel(to, from, r, [](std::uint32_t s) { return s; });
}

// `from`'s rectangle r moved onto the canvas with its top-left at (toX, toY).
void moveArea(const BlockModifier& m, Image32& canvas, int toX, int toY, const Image32& from, const Rect& r) {
    for (int y = r.y0; y <= r.y1; ++y)
        for (int x = r.x0; x <= r.x1; ++x) {
            std::uint32_t& d = canvas.row(toY + y - r.y0)[toX + x - r.x0];
            d = movedPixel(m, d, from.row(y)[x]);
        }
}

// Block C onto D: from the picture, or from the canvas as it was before the move; exchanging
// also moves what D held onto C.
void moveBlock(const BlockModifier& m, SceneLayer& layer, const Rect& c, const Rect& d) {
    Image32& canvas = *layer.target;
    if ((m.readCanvas && !layer.scratchA) || (m.swap && !layer.scratchB)) {
        ADD_FAILURE() << "a block-moving layer without its scratch images";
        return;
    }
    const Image32* from = layer.source;
    if (m.readCanvas) {
        copyArea(*layer.scratchA, canvas, c);
        from = layer.scratchA;
    }
    if (m.swap) copyArea(*layer.scratchB, canvas, d);
    moveArea(m, canvas, d.x0, d.y0, *from, c);
    if (m.swap) moveArea(m, canvas, c.x0, c.y0, *layer.scratchB, d);
}

const Image32& readOf(std::int32_t readCanvas, const SceneLayer& layer) {
    return readCanvas ? *layer.target : *layer.source;
}

void applyModifier(const LayerModifier& m, SceneLayer& layer, const Rect& c, const Rect& d) {
    const TypeRule* rule = ruleFor(m);
    if (!rule) return;
    if (m.record() != rule->record) {
        ADD_FAILURE() << "modifier type " << m.type << " on a record of another kind";
        return;
    }
    switch (rule->acts) {
        case Acts::bitAtC:
        case Acts::bitAtD: {
            const auto& bit = static_cast<const BitModifier&>(m);
            eachPixel(*layer.target, readOf(bit.readCanvas, layer), rule->acts == Acts::bitAtC ? c : d,
                      [&](std::uint32_t s) { return bitPixel(bit, s); });
            return;
        }
        case Acts::tableAtC:
        case Acts::tableAtD: {
            const auto& table = static_cast<const LutModifier&>(m);
            eachPixel(*layer.target, readOf(table.readCanvas, layer), rule->acts == Acts::tableAtC ? c : d,
                      [&](std::uint32_t s) { return tablePixel(table, s); });
            return;
        }
        case Acts::moveCToD:
            moveBlock(static_cast<const BlockModifier&>(m), layer, c, d);
            return;
    }
}

}  // namespace

void renderLayer(SceneLayer& layer, bool redraw) {
    if (!layer.source || !layer.target) return;
    const int n = modifiersInUse(layer);
    if (n > 0) {
        const bool displaced = usesDisplacedBlocks(layer);
        const int count = layer.instanceCount();
        bool newPhases = redraw;
        bool newSteps = redraw;
        keepValuesFor(layer, count, displaced, newPhases, newSteps);
        AxisTrack& tx = layer.trackX;
        AxisTrack& ty = layer.trackY;
        // All modifiers act at one instance, in slot order, before the next instance.
        for (int i = 0; i < count; ++i) {
            if (newPhases) {
                tx.phases[i] = newPhase(tx.phaseRng);
                ty.phases[i] = newPhase(ty.phaseRng);
            }
            if (displaced && newSteps) {
                tx.steps[i] = newStep(tx, tx.stepRng);
                ty.steps[i] = newStep(ty, ty.stepRng);
            }
            Rect c{}, d{};
            blockOnAxis(tx, tx.phases[i], c.x0, c.x1);
            blockOnAxis(ty, ty.phases[i], c.y0, c.y1);
            if (displaced) {
                const bool inX = displacedOnAxis(tx, tx.steps[i], c.x0, c.x1, d.x0, d.x1);
                const bool inY = displacedOnAxis(ty, ty.steps[i], c.y0, c.y1, d.y0, d.y1);
                if (!inX || !inY) continue;  // its displaced block lies outside the region
            }
            for (int j = 0; j < n; ++j) applyModifier(*layer.modifiers[j], layer, c, d);
        }
    }
    layer.tint.blendRect(*layer.target, *layer.source, layer.trackX.lo, layer.trackY.lo, layer.trackX.hi,
                         layer.trackY.hi);
}

void advanceAll(Scene& scene) {
    const std::int32_t now = FrameClock::nowMs();
    const std::int32_t stepMs = elapsedMs(now, scene.lastStepMs);
    scene.lastStepMs = now;
    const double dt = stepMs * 0.001;
    double shiftX = 0.0;
    double shiftY = 0.0;
    bool moved = false;
    for (SceneLayer* layer : scene.layers) {
        if (!layer) continue;
        moved = layer->advance(dt, shiftX, shiftY, moved);
        renderLayer(*layer, scene.reseedPending != 0);
    }
    scene.reseedPending = 0;
}

}  // namespace reference
