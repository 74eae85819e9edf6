// A plain, literal rendering of layers and scene steps, one instance and one pixel at a time from
// what each modifier type does, kept to check that the fast rendering gives bit-identical canvases.
#pragma once

class Scene;
class SceneLayer;

namespace reference {

void renderLayer(SceneLayer& layer, bool redraw);
// Scene::advanceAll with every layer drawn by renderLayer.
void advanceAll(Scene& scene);

}  // namespace reference
