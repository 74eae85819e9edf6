// Start-up of the picture store: the two embedded pictures, unscrambled and decoded.
#pragma once

#include <cstdint>

class Image32;

// Resource ids of the two pictures, both of type "JPGDATA".
constexpr std::int32_t overlayPictureId = 112;
constexpr std::int32_t scenePictureId = 115;
extern const char* const pictureResourceType;

// Decodes one unscrambled JPEG buffer and, only when that succeeds, replaces the image that
// `image` holds with a new one of the decoded size.
bool loadPicture(Image32*& image, const std::uint8_t* data, std::int32_t size);

// Loads resources 112 and 115, removes their keystream and decodes 115 into scenePicture, then
// 112 into overlayPicture. False when anything fails (later pictures are then left alone).
bool loadEmbeddedPictures();
