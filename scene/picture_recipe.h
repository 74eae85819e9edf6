// The built-in recipe of the animated picture: four layers over a 720 x 540 window.
#pragma once

class Scene;

// Fills slots 0 to 3 of the scene. False, with the scene left as it was, when memory runs out.
bool composePicture(Scene& scene);
