// One captured frame written as an 8-bit RGB PNG file.
#pragma once

#include <string>

#include "platform/portable/hosts/headless/headless.h"

namespace render {

// Writes `frame` to `path`; false (with `error` set) when the file cannot be written.
bool writePngFile(const portable::CapturedFrame& frame, const std::string& path, std::string& error);

}  // namespace render
