// The two ways the layer holds the display: every surface in memory, or (as under a real
// window's host) the primary surface and the surfaces drawn onto it kept as the steps drawn onto
// them and painted by the host when presented. A person must see the same frames either way:
// each scenario runs twice and every presented frame is compared byte for byte.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/win32.h"
#include "tests/program_run/program_run.h"

namespace {

using portable::CapturedFrame;
using portable::DisplayMode;
using portable::HeadlessFault;
using portable::PixelLayout;
using testing_support::ProgramRun;

// What one run leaves behind for comparison. The status starts at -1 so that it cannot be taken
// for a successful exit before the run has set it.
struct Frames {
    std::vector<CapturedFrame> frames;
    int status = -1;
    std::uint64_t composedPresents = 0;  // frames the host painted from steps
};

// The script is a plain function pointer, so only lambdas without captures fit, and both runs get
// the same events at the same times.
struct Scenario {
    const char* name;
    DisplayMode desktop;
    DWORD endAtMs;
    void (*script)(ProgramRun& run);
};

// Builds a fresh program run for each call, so the two runs of a scenario differ only in
// composeFrames.
Frames runOnce(const Scenario& scenario, bool composeFrames) {
    portable::HeadlessConfig config = testing_support::desktopConfig(scenario.desktop.width, scenario.desktop.height,
                                                                     scenario.desktop.layout, scenario.endAtMs);
    config.composeFrames = composeFrames;
    config.keepLastFrames = 0;
    ProgramRun run(config);
    Frames result;
    // Copies each frame as it is presented. The callback and the script must both be in place
    // before run.run(), which plays the whole scenario through to its end time.
    run.onFrame = [&result](const CapturedFrame& f) { result.frames.push_back(f); };
    scenario.script(run);
    result.status = run.run();
    result.composedPresents = run.host.composedPresentCount();
    return result;
}

const DisplayMode desktop32{1024, 768, PixelLayout::Xrgb8888, 60};

// Times are in milliseconds from the start of the run, and each scenario ends some time after its
// last event so that frames showing its effect are compared too.
const Scenario scenarios[] = {
    {"WindowWithInfoLineAndMosaic", desktop32, 1500,
     [](ProgramRun& r) {
         r.key(200, 'P');
         r.key(500, 'M');
         r.key(700, 'M');
         r.key(900, 'M');
     }},
    {"FullScreenStretchedCentredAndBack", desktop32, 2000,
     [](ProgramRun& r) {
         r.key(100, VK_RETURN, true);
         r.key(600, 'T');
         r.key(900, 'T');
         r.key(1300, 'S');
         r.key(1700, 'S');
     }},
    {"CentredOnAWideDesktop", {1280, 720, PixelLayout::Xrgb8888, 60}, 1200,
     [](ProgramRun& r) {
         r.key(100, 'T');
         r.key(600, 'P');
     }},
    {"SixteenBitDesktop", {1024, 768, PixelLayout::Rgb565, 60}, 1500,
     [](ProgramRun& r) {
         r.key(300, VK_RETURN, true);
         r.key(900, 'M');
         r.key(1200, VK_RETURN, true);
     }},
    {"FiveFiveFiveDesktop", {1024, 768, PixelLayout::Rgb555, 60}, 1000, [](ProgramRun& r) { r.key(300, 'T'); }},
    {"TwentyFourBitDesktop", {1024, 768, PixelLayout::Rgb888, 60}, 1000,
     [](ProgramRun& r) { r.key(300, VK_RETURN, true); }},
    {"RedLowDesktop", {1024, 768, PixelLayout::Xbgr8888, 60}, 1000, [](ProgramRun& r) { r.key(300, 'S'); }},
    {"EightBitDesktopFullScreen", {800, 600, PixelLayout::Palette8, 60}, 1500,
     [](ProgramRun& r) {
         r.key(300, VK_RETURN, true);
         r.key(1000, VK_RETURN, true);
     }},
    {"LostSurfacesAndAForeignMode", desktop32, 2500,
     [](ProgramRun& r) {
         // Surfaces are lost once in the window and once after the switch to full screen. The
         // display is then held from 1800 to 2100 ms, which leaves 400 ms for frames to resume.
         r.fault(300, HeadlessFault::loseSurfaces());
         r.key(600, VK_RETURN, true);
         r.fault(900, HeadlessFault::loseSurfaces());
         r.fault(1300, HeadlessFault::changeModeElsewhere({800, 600, PixelLayout::Xrgb8888, 60}));
         r.fault(1800, HeadlessFault::holdDisplay(300));
     }},
    {"LocksWithoutMemoryAndBusyFlips", desktop32, 1500,
     [](ProgramRun& r) {
         // Failed locks are tried in the window and again in full screen, with the busy flips
         // between them, after Alt+Enter has made flipping possible.
         r.fault(200, HeadlessFault::lockWithoutMemory(3));
         r.key(400, VK_RETURN, true);
         r.fault(700, HeadlessFault::flipStillDrawing(5));
         r.fault(900, HeadlessFault::lockWithoutMemory(2));
     }},
    {"WindowMovedAndClicked", desktop32, 1200,
     [](ProgramRun& r) {
         portable::HostEvent moved;
         moved.kind = portable::HostEvent::Kind::WindowMoved;
         moved.x = 200;
         moved.y = 100;
         r.host.schedule(300, moved);
         r.click(600, 0);
         r.event(800, portable::HostEvent::Kind::Deactivate);
         r.event(1000, portable::HostEvent::Kind::Activate);
     }},
    // Restoring a minimised full screen presents the back buffer again: the frame before the last.
    {"FullScreenMinimisedAndRestored", desktop32, 1500,
     [](ProgramRun& r) {
         r.key(100, VK_RETURN, true);
         r.event(500, portable::HostEvent::Kind::Minimise);
         r.event(800, portable::HostEvent::Kind::Restore);
         r.key(1000, 'M');
     }},
    {"MinimisedWhileTheWindowedDisplayIsRefused", desktop32, 1500,
     [](ProgramRun& r) {
         // The refusal lasts from 300 to 1000 ms, so minimising, restoring, the click and the
         // Alt+Enter at 750 ms all happen while a windowed primary surface cannot be had.
         r.fault(300, HeadlessFault::refuseSurfaceKind(portable::SurfaceKind::WindowedPrimary));
         r.event(400, portable::HostEvent::Kind::Minimise);
         r.event(700, portable::HostEvent::Kind::Restore);
         r.click(720, 0);
         r.key(750, VK_RETURN, true);
         r.fault(1000, HeadlessFault::allowSurfaceKind(portable::SurfaceKind::WindowedPrimary));
     }},
};

class PresentRoad : public testing::TestWithParam<Scenario> {};

TEST_P(PresentRoad, ComposedFramesEqualTheFramesOfMemorySurfaces) {
    const Frames memory = runOnce(GetParam(), false);
    const Frames composed = runOnce(GetParam(), true);
    ASSERT_EQ(memory.status, 0);
    ASSERT_EQ(composed.status, 0);
    ASSERT_GT(memory.frames.size(), 20u);
    // Has to stop the test on a mismatch: the loop below indexes both vectors by the same i.
    ASSERT_EQ(composed.frames.size(), memory.frames.size());
    // These two counts prove that the runs really took different ways: no frame was composed in
    // the first and every frame was in the second. Otherwise equal frames would say nothing.
    EXPECT_EQ(memory.composedPresents, 0u);
    EXPECT_EQ(composed.composedPresents, composed.frames.size());
    int differing = 0;
    for (std::size_t i = 0; i < memory.frames.size(); ++i) {
        const CapturedFrame& a = memory.frames[i];
        const CapturedFrame& b = composed.frames[i];
        // Compares mode, size, position and every colour byte. The presentation time takes no
        // part.
        const bool same = a.fullScreen == b.fullScreen && a.width == b.width && a.height == b.height &&
                          a.area.left == b.area.left && a.area.top == b.area.top && a.rgb == b.rgb;
        // The increment happens for each differing frame, but only the first three are described,
        // so one fault running through a scenario does not flood the output. The total is checked
        // after the loop.
        if (!same && differing++ < 3)
            ADD_FAILURE() << "frame " << i << " differs (" << a.width << "x" << a.height << " against " << b.width << "x"
                          << b.height << ")";
    }
    EXPECT_EQ(differing, 0);
}

INSTANTIATE_TEST_SUITE_P(Scenarios, PresentRoad, testing::ValuesIn(scenarios),
                         [](const testing::TestParamInfo<Scenario>& info) { return std::string(info.param.name); });

}  // namespace
