// SceneLayer: one animated effect over a rectangular region of the canvas. It scatters
// instanceCount blocks over the region; each block drifts with the tracks and carries a fixed
// random displacement; the modifiers decide what happens at each block, and the tint
// cross-fades the source over the whole region afterwards.
#pragma once

#include <cstdint>

#include "image/channel_blend.h"
#include "scene/axis_track.h"
#include "scene/lut_coverage.h"

class Image32;
class Scene;
struct LayerModifier;
struct PanWindow;

class SceneLayer {
  public:
    static constexpr int modifierSlots = 8;

    double density = 0.0;  // mean number of blocks covering one pixel of the region
    AxisTrack trackX;
    AxisTrack trackY;
    PanWindow* pan = nullptr;  // owned, may be null
    ChannelBlend tint;
    Image32* source = nullptr;  // the input picture after any pan window; borrowed
    Image32* target = nullptr;  // the scene's canvas; borrowed
    Image32* scratchA = nullptr;
    Image32* scratchB = nullptr;
    LayerModifier* modifiers[modifierSlots] = {};  // owned; walks stop at the first null slot
    LutCoverage coverage;                          // working memory of the single colour-table rendering

    SceneLayer() = default;
    SceneLayer(const SceneLayer&) = delete;
    SceneLayer& operator=(const SceneLayer&) = delete;
    ~SceneLayer();

    void setRegion(int x0, int y0, int x1, int y1) {
        trackX.setRange(x0, x1);
        trackY.setRange(y0, y1);
    }
    // Takes ownership; a slot outside 0..7 destroys the modifier.
    void setModifier(LayerModifier* modifier, int slot);
    void setPan(PanWindow* window);  // takes ownership, destroying any previous pan window
    int countModifiers() const;
    int countBlockModifiers() const;
    int countDisplacedModifiers() const;
    // Refreshes both tracks' first and span, then the number of blocks (0 for an empty region).
    int instanceCount();

    // Ties the layer to the scene's images and reseeds its four generators from the counter,
    // which advances by 8. False, with the layer and the counter unchanged, when the scratch
    // images it needs cannot be made.
    bool bind(std::uint32_t& seedCounter, Scene& scene, Image32* picture, Image32*& sceneScratchA,
              Image32*& sceneScratchB);
    void unbind();
    bool advance(double dt, double& shiftX, double& shiftY, bool moved);
    // Draws the layer into the target; redraw draws every random value anew.
    void render(bool redraw);
};
