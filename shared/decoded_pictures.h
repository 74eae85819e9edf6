// The two decoded pictures of the picture store: null until loadEmbeddedPictures fills them,
// never freed before the process ends.
#pragma once

class Image32;

extern Image32* scenePicture;    // resource 115, the picture the scene animates
extern Image32* overlayPicture;  // resource 112, the picture faded in over the scene
