// The converter configured from the work surface's format, and the canvas converted through it,
// for each desktop layout.
#include <gtest/gtest.h>

#include "image/image32.h"
#include "present/converter_setup.h"
#include "scene/scene_driver.h"
#include "shared/pixel_converter.h"
#include "shared/player_state.h"
#include "tests/program_run/program_run.h"

namespace {

using portable::CapturedFrame;
using portable::PixelLayout;
using testing_support::ProgramRun;

// Runs the program once per desktop layout and, on the first presented frame, checks the
// converter's depth, shifts and standard flag against a table. The same frame is then compared
// with the scene canvas pixel by pixel, on the bits that the layout can carry. A separate test
// calls the converter setup directly, without a running program, with no work surface to query.
struct LayoutCase {
    const char* name;
    PixelLayout layout;
    int depth;          // PlayerState::displayDepth
    int converterBits;  // PixelConverter::bitsPerPixel
    bool standard;
    int redShift, greenShift, blueShift;
    int keptBits[3];  // bits of red, green and blue that reach the display; 0: not compared
};

// Depth alone does not settle the converter: xrgb8888 and xbgr8888 are both 32 bits but have red
// and blue swapped, and only the first counts as standard. On palette8 the display depth stays 8
// while the converter works with 16 bits.
const LayoutCase layoutCases[] = {
    {"rgb555", PixelLayout::Rgb555, 16, 16, false, 10, 5, 0, {5, 5, 5}},
    {"rgb565", PixelLayout::Rgb565, 16, 16, true, 11, 5, 0, {5, 6, 5}},
    {"rgb888", PixelLayout::Rgb888, 24, 24, true, 16, 8, 0, {8, 8, 8}},
    {"xrgb8888", PixelLayout::Xrgb8888, 32, 32, true, 16, 8, 0, {8, 8, 8}},
    {"xbgr8888", PixelLayout::Xbgr8888, 32, 32, false, 0, 8, 16, {8, 8, 8}},
    {"palette8", PixelLayout::Palette8, 8, 16, false, 0, 0, 0, {0, 0, 0}},
};

class ConverterFromSurface : public ::testing::TestWithParam<LayoutCase> {};

TEST_P(ConverterFromSurface, ReadsTheWorkSurfaceFormatAndConvertsTheCanvasThroughIt) {
    const LayoutCase& c = GetParam();
    ProgramRun run(testing_support::desktopConfig(1024, 768, c.layout, 150));
    bool checked = false;
    int mismatches = 0;
    run.onFrame = [&](const CapturedFrame& f) {
        // One frame is enough, so later frames return here and mismatches holds the count of a
        // single picture.
        if (checked) return;
        checked = true;
        const PixelConverter& conv = playerState.converter;
        EXPECT_EQ(playerState.displayDepth, c.depth);
        EXPECT_EQ(conv.bitsPerPixel, c.converterBits);
        EXPECT_EQ(conv.isStandard(), c.standard);
        EXPECT_EQ(conv.redShift, c.redShift);
        EXPECT_EQ(conv.greenShift, c.greenShift);
        EXPECT_EQ(conv.blueShift, c.blueShift);
        if (c.keptBits[0] == 0) return;  // a palette display shows the mosaic, not the picture
        const Image32& canvas = *SceneDriver::canvas;
        for (int y = 0; y < 500; ++y)  // above the captions
            for (int x = 0; x < canvas.width; ++x) {
                const std::uint32_t p = canvas.row(y)[x], v = f.pixel(x, y);
                const int shifts[3] = {16, 8, 0};
                for (int ch = 0; ch < 3; ++ch) {
                    // Dropping the low bits hides the precision lost in a narrow layout. With 5
                    // kept bits drop is 3, so 0x47 and 0x40 both become 8 and count as equal.
                    const int drop = 8 - c.keptBits[ch];
                    if ((((p >> shifts[ch]) & 0xFF) >> drop) != (((v >> shifts[ch]) & 0xFF) >> drop)) {
                        ++mismatches;
                        // Leaves the channel loop, so a pixel wrong in several channels is counted
                        // once.
                        break;
                    }
                }
            }
    };
    EXPECT_EQ(run.run(), 0);
    // Without a presented frame mismatches would stay 0 and the test would pass without comparing
    // anything.
    EXPECT_TRUE(checked);
    EXPECT_EQ(mismatches, 0);
}

// The case name becomes part of the test name, so it must be unique and hold only letters, digits
// or underscores.
INSTANTIATE_TEST_SUITE_P(Layouts, ConverterFromSurface, ::testing::ValuesIn(layoutCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ConverterSetup, AFailedFormatQueryConfiguresTheStandard32BitLayout) {
    testing_support::resetProgramState();
    // Starts from a 16-bit 5-5-5 setup, so the 32-bit values expected below can only come from the
    // call under test.
    playerState.converter.setMasks(16, 0x7C00, 0x03E0, 0x001F);
    playerState.displayDepth = 16;
    playerState.workSurface = nullptr;  // nothing to ask: the query fails
    configureConverter();
    EXPECT_EQ(playerState.displayDepth, 32);
    EXPECT_TRUE(playerState.converter.isStandard());
    EXPECT_EQ(playerState.converter.bitsPerPixel, 32);
    EXPECT_EQ(playerState.converter.redMask, 0xFF0000u);
    EXPECT_EQ(playerState.converter.pack(0x11, 0x22, 0x33), 0x00112233u);
    EXPECT_EQ(playerState.converter.lookup(0x00112233), 0x00112233u);  // the tables were rebuilt
}

}  // namespace
