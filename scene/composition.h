// The built-in recipe of the animated picture: four layers over a 720 x 540 window.
#pragma once

class Scene;

void composePicture(Scene& scene);
