#include "pictures/embedded_pictures.h"

#include <memory>

#include "build_settings.h"
#include "image/image32.h"
#include "pictures/masked_lcg.h"
#include "pictures/picture_decoding.h"
#include "pictures/resource_loading.h"
#include "shared/decoded_pictures.h"

const char* const pictureResourceType = "JPGDATA";

bool loadPicture(Image32*& image, const std::uint8_t* data, std::int32_t size) {
    DecodedPicture picture;
    if (!decodeJpegMemory(picture, data, size)) return false;

    // The new image is made before the old one goes, so that a refused allocation leaves the
    // target as it was.
    Image32* replacement = Image32::create(picture.width, picture.height, 0);
    if (!replacement) return false;
    replacement->setPixels(picture.pixels);
    delete image;
    image = replacement;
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
