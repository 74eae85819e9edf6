// Binary PPM (P6) and PGM (P5) output of a decoded picture.
#pragma once

#include <cstdint>
#include <string>

struct DecodedPicture;

// Writes the picture's 0x00RRGGBB pixels as P6, or as P5 from the blue byte (equal to red and
// green in a grey picture) when `grey` is set. False when the file cannot be written.
bool writePnm(const std::string& path, const DecodedPicture& picture, bool grey);
