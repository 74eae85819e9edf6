// The command line of tavrelle-render, read into one record. Reading never touches files: the
// script file, the PNG pattern and the Y4M file are only named here.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/portable/hosts/host.h"
#include "tools/render/capture_selection.h"
#include "tools/render/progress_line.h"

namespace render {

struct RenderOptions {
    portable::DisplayMode desktop{1024, 768, portable::PixelLayout::Xrgb8888, 60};
    std::vector<portable::DisplayMode> modes;  // full-screen modes the display accepts
    bool modesGiven = false;                   // false: the default list around the desktop mode
    std::uint64_t frames = 1;                  // stop after this many presented frames...
    std::optional<DWORD> untilMs;              // ...or when the clock reaches this time
    CaptureSelection capture;
    std::string pngPattern;  // empty: no PNG files
    bool pngNumbersWritten = false;  // files numbered 0, 1, 2, ... as written, not by frame
    std::string y4mPath;     // empty: no Y4M stream; "-": standard output
    int y4mRateNumerator = 0;  // frames per second as a fraction; 0: from the capture step
    int y4mRateDenominator = 1;
    std::string scriptText;  // --script, or empty
    std::string scriptFile;  // --script-file, or empty
    bool realClock = false;
    int answer = 1;            // IDOK
    std::string answerName = "ok";  // as the command line wrote it
    ProgressLine::Mode progress = ProgressLine::Mode::Auto;
    bool help = false;
};

struct OptionsResult {
    std::optional<RenderOptions> options;  // set when the command line was sound
    std::string error;                     // what is wrong otherwise
};

OptionsResult parseRenderOptions(const std::vector<std::string>& args);

// The modes the display accepts: the given list, or by default the desktop mode, 800x600x32,
// 800x600x16 and 640x480x32 (without repeats).
std::vector<portable::DisplayMode> acceptedModes(const RenderOptions& options);

// The text --help prints.
std::string usageText();

}  // namespace render
