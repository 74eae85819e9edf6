// The texts that name the picture: window title, site label, caption and web link.
#pragma once

#include <string>

#include "build_settings.h"

// The decimal number of the picture, appended to the title, the bottom-right caption and the link.
inline constexpr int pictureNumber = buildSettings::pictureNumber;

// Formats PlayerState::siteLabel, webLink, captionText and windowTitle. False, with the four
// texts left as they were, when memory runs out.
bool buildStrings();

// "<host>/orv/index.html?vrix<number>": the web link without a scheme, as the shell gets it.
std::string webLinkFor(const char* host, const char* numberText);
