#include "pictures/embedded_pictures.h"

#include <memory>

#include "build_settings.h"
#include "image/image32.h"
#include "pictures/decoded_picture.h"
#include "pictures/decoded_pictures.h"
#include "pictures/masked_lcg.h"
#include "pictures/resource_loading.h"

const char* const pictureResourceType = "JPGDATA";

bool loadPicture(Image32*& image, const std::uint8_t* data, std::int32_t size) {
    DecodedPicture picture;
    if (!decodeJpegMemory(picture, data, size)) return false;

    delete image;
    image = nullptr;
    image = new Image32(picture.width, picture.height, 0);
    image->setPixels(picture.pixels);
    return true;
}

bool loadEmbeddedPictures() {
    std::uint8_t* overlayBytes = nullptr;
    std::int32_t overlaySize = 0;
    if (!loadScrambledResource(overlayPictureId, pictureResourceType, overlayBytes, overlaySize)) return false;
    const std::unique_ptr<std::uint8_t[]> overlayBuffer(overlayBytes);

    std::uint8_t* sceneBytes = nullptr;
    std::int32_t sceneSize = 0;
    if (!loadScrambledResource(scenePictureId, pictureResourceType, sceneBytes, sceneSize)) return false;
    const std::unique_ptr<std::uint8_t[]> sceneBuffer(sceneBytes);

    // A refused call leaves its buffer scrambled, and the decode below then fails on it.
    unscramble(overlayBytes, overlaySize, buildSettings::keystreamSeed, buildSettings::keystreamWidth);
    unscramble(sceneBytes, sceneSize, buildSettings::keystreamSeed, buildSettings::keystreamWidth);

    if (!loadPicture(scenePicture, sceneBytes, sceneSize)) return false;
    return loadPicture(overlayPicture, overlayBytes, overlaySize);
}
