// Scene: up to sixteen layers that draw, in slot order, into one canvas every step.
#pragma once

#include <cstdint>

class Image32;
class SceneLayer;

class Scene {
  public:
    static constexpr int layerSlots = 16;

    Image32* canvas = nullptr;    // owned; a copy of the (windowed) input picture
    Image32* scratchA = nullptr;  // owned; only when some layer holds a block modifier
    Image32* scratchB = nullptr;
    SceneLayer* layers[layerSlots] = {};  // owned; null slots are skipped
    int reseedPending = 0;                // redraw every random value at the next step
    std::uint8_t animate = 0;
    std::int32_t lastStepMs = 0;
    std::int32_t renderMs = 0;  // duration of the last step

    Scene();
    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;
    ~Scene();

    // Takes ownership; a slot outside 0..15 destroys the layer.
    void setLayer(SceneLayer* layer, int slot);
    // Binds every layer to the picture (through any pan windows) and hands back the final seed
    // counter. False when memory runs out: the scene is then left detached, as it was.
    bool attach(Image32* picture, std::uint32_t seedBase, int animateFlag, std::uint32_t* finalCounter = nullptr);
    // Releases the images; layers keep their parameters and track positions.
    void detach();
    bool stepIfDue();
    void advanceAll();

  private:
    bool failAttach();  // undoes a partial attach
};
