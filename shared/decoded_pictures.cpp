/*
 * Defines the two shared picture pointers, both starting out null.
 */
#include "shared/decoded_pictures.h"

Image32* scenePicture = nullptr;
Image32* overlayPicture = nullptr;
