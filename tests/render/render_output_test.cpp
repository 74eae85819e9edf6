// tavrelle-render's output: which frames it writes, the PNG files and the Y4M stream it makes,
// and that the same options give the same bytes.
#include <gtest/gtest.h>

#include <ostream>

#include <set>

#include "tests/render/tool_run.h"

namespace render_test {
namespace {

// The caption colour; the captions sit in the bottom corners of every frame.
constexpr std::uint32_t captionOrange = 0x00FFA000;

bool regionHolds(const PngImage& image, int left, int top, int right, int bottom, std::uint32_t colour) {
    for (int y = top; y < bottom; ++y)
        for (int x = left; x < right; ++x)
            if (image.pixel(x, y) == colour) return true;
    return false;
}

std::vector<std::string> pngNames(const Scratch& scratch) {
    std::vector<std::string> names;
    for (const std::string& f : scratch.files())
        if (f.size() > 4 && f.compare(f.size() - 4, 4, ".png") == 0) names.push_back(f);
    return names;
}

TEST(RenderOutput, DefaultRunWritesTheLastOfOneFrameAsTheWindowsClientArea) {
    Scratch scratch;
    const ToolResult r = runTool({"--png", "frame%d.png"}, scratch.dir());
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");
    ASSERT_EQ(pngNames(scratch), std::vector<std::string>{"frame0.png"});
    const std::optional<PngImage> image = readPng(scratch.path("frame0.png"));
    ASSERT_TRUE(image);
    EXPECT_EQ(image->bitDepth, 8);
    EXPECT_EQ(image->colorType, 2);  // RGB
    EXPECT_EQ(image->width, 720);
    EXPECT_EQ(image->height, 540);
    // The picture itself, not a blank surface: many colours, and both captions in their corners.
    std::set<std::uint32_t> colours;
    for (int y = 0; y < image->height; y += 7)
        for (int x = 0; x < image->width; x += 7) colours.insert(image->pixel(x, y));
    EXPECT_GT(colours.size(), 500u);
    EXPECT_TRUE(regionHolds(*image, 0, 500, 150, 540, captionOrange));
    EXPECT_TRUE(regionHolds(*image, 600, 500, 720, 540, captionOrange));
}

struct CaptureCase {
    const char* name;
    std::vector<std::string> args;
    std::vector<std::string> files;
};
void PrintTo(const CaptureCase& c, std::ostream* os) { *os << c.name; }

class RenderCapture : public testing::TestWithParam<CaptureCase> {};

TEST_P(RenderCapture, WritesExactlyTheChosenFrames) {
    const CaptureCase& c = GetParam();
    Scratch scratch;
    std::vector<std::string> args = c.args;
    args.insert(args.end(), {"--png", "f%03d.png"});
    const ToolResult r = runTool(args, scratch.dir());
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(pngNames(scratch), c.files);
    for (const std::string& f : c.files) {
        const std::optional<PngImage> image = readPng(scratch.path(f));
        ASSERT_TRUE(image) << f;
        EXPECT_EQ(image->width, 720) << f;
        EXPECT_EQ(image->height, 540) << f;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Modes, RenderCapture,
    testing::Values(
        CaptureCase{"All", {"--frames", "3", "--capture", "all"}, {"f000.png", "f001.png", "f002.png"}},
        CaptureCase{"Last", {"--frames", "5", "--capture", "last"}, {"f004.png"}},
        CaptureCase{"LastByDefault", {"--frames", "4"}, {"f003.png"}},
        CaptureCase{"Every", {"--frames", "8", "--capture", "every:3"}, {"f000.png", "f003.png", "f006.png"}},
        CaptureCase{"List", {"--frames", "6", "--capture", "4,1,4"}, {"f001.png", "f004.png"}},
        // The active window shows a frame every 10 ms of the virtual clock: up to 100 ms that is
        // frames 0 to 9 (the close at 100 ms comes before the frame that clock time would bring).
        CaptureCase{"UntilLast", {"--until", "100"}, {"f009.png"}},
        CaptureCase{"UntilEvery", {"--until", "100", "--capture", "every:5"}, {"f000.png", "f005.png"}}),
    [](const testing::TestParamInfo<CaptureCase>& info) { return std::string(info.param.name); });

TEST(RenderOutput, PngPatternPadsAndKeepsLiteralPercent) {
    Scratch scratch;
    const ToolResult r = runTool({"--frames", "2", "--capture", "all", "--png", "a%%b%-4d.png"}, scratch.dir());
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(pngNames(scratch), (std::vector<std::string>{"a%b0   .png", "a%b1   .png"}));
}

TEST(RenderOutput, Y4mStreamHasOneHeaderAndEveryCapturedFrame) {
    Scratch scratch;
    const ToolResult r = runTool({"--frames", "12", "--capture", "every:4", "--y4m", "out.y4m"}, scratch.dir());
    ASSERT_EQ(r.status, 0) << r.err;
    std::string error;
    const std::optional<Y4mStream> s = parseY4m(readFileBytes(scratch.path("out.y4m")), error);
    ASSERT_TRUE(s) << error;
    EXPECT_EQ(s->width, 720);
    EXPECT_EQ(s->height, 540);
    EXPECT_EQ(s->chroma, "420jpeg");
    EXPECT_EQ(s->rate, "100:4");  // one frame in four of the 10 ms frames
    ASSERT_EQ(s->frames.size(), 3u);
    EXPECT_NE(s->frames[0], s->frames[2]);  // the picture moves
}

TEST(RenderOutput, Y4mOnStandardOutputEqualsTheFileAndMatchesThePngColours) {
    Scratch scratch;
    const std::vector<std::string> common{"--frames", "3", "--capture", "all", "--y4m-rate", "25"};
    std::vector<std::string> toFile = common;
    toFile.insert(toFile.end(), {"--y4m", "out.y4m", "--png", "f%d.png"});
    std::vector<std::string> toStdout = common;
    toStdout.insert(toStdout.end(), {"--y4m", "-"});
    const ToolResult a = runTool(toFile, scratch.dir());
    const ToolResult b = runTool(toStdout, scratch.dir());
    ASSERT_EQ(a.status, 0) << a.err;
    ASSERT_EQ(b.status, 0) << b.err;
    const std::string file = readFileBytes(scratch.path("out.y4m"));
    EXPECT_EQ(b.out, file);
    std::string error;
    const std::optional<Y4mStream> s = parseY4m(file, error);
    ASSERT_TRUE(s) << error;
    EXPECT_EQ(s->rate, "25:1");
    ASSERT_EQ(s->frames.size(), 3u);
    // Luma of the last frame follows the PNG's colours (studio range BT.601).
    const std::optional<PngImage> png = readPng(scratch.path("f2.png"));
    ASSERT_TRUE(png);
    for (const auto& [x, y] : std::vector<std::pair<int, int>>{{10, 10}, {360, 270}, {700, 400}, {20, 525}}) {
        const std::uint32_t p = png->pixel(x, y);
        const int expected = ((66 * static_cast<int>((p >> 16) & 0xFF) + 129 * static_cast<int>((p >> 8) & 0xFF) +
                               25 * static_cast<int>(p & 0xFF) + 128) >> 8) + 16;
        EXPECT_EQ(static_cast<unsigned char>(s->frames[2][static_cast<std::size_t>(y * 720 + x)]), expected) << x << "," << y;
    }
}

TEST(RenderOutput, Y4mScalesFramesOfAnotherSizeToTheStreamsSize) {
    Scratch scratch;
    // Alt+Enter turns the 720 x 540 window into the 1024 x 768 desktop mode mid-stream.
    const ToolResult r = runTool({"--frames", "30", "--capture", "all", "--script", "100 key alt+enter", "--y4m",
                                  "out.y4m", "--png", "f%02d.png"},
                                 scratch.dir());
    ASSERT_EQ(r.status, 0) << r.err;
    const std::optional<PngImage> first = readPng(scratch.path("f00.png"));
    const std::optional<PngImage> last = readPng(scratch.path("f29.png"));
    ASSERT_TRUE(first && last);
    EXPECT_EQ(first->width, 720);
    EXPECT_EQ(last->width, 1024);
    EXPECT_EQ(last->height, 768);
    std::string error;
    const std::optional<Y4mStream> s = parseY4m(readFileBytes(scratch.path("out.y4m")), error);
    ASSERT_TRUE(s) << error;
    EXPECT_EQ(s->width, 720);
    EXPECT_EQ(s->height, 540);
    EXPECT_EQ(s->frames.size(), 30u);
}

TEST(RenderOutput, SameOptionsGiveByteIdenticalOutput) {
    const std::vector<std::string> args{"--frames", "40", "--capture", "every:13", "--png", "f%d.png", "--y4m", "s.y4m",
                                        "--script", "50 key m; 120 key p; 200 move 300 200; 250 click left"};
    Scratch one;
    Scratch two;
    const ToolResult a = runTool(args, one.dir());
    const ToolResult b = runTool(args, two.dir());
    ASSERT_EQ(a.status, 0) << a.err;
    ASSERT_EQ(b.status, 0) << b.err;
    ASSERT_EQ(one.files(), two.files());
    EXPECT_EQ(one.files().size(), 5u);  // four PNGs and the stream
    for (const std::string& f : one.files())
        EXPECT_TRUE(readFileBytes(one.path(f)) == readFileBytes(two.path(f))) << f << " differs between runs";
}

TEST(RenderOutput, UnwritableOutputEndsTheRunWithStatusOneAndTheReason) {
    Scratch scratch;
    const ToolResult png = runTool({"--png", "missing/f%d.png"}, scratch.dir());
    EXPECT_EQ(png.status, 1);
    EXPECT_NE(png.err.find("missing/f0.png: No such file or directory"), std::string::npos) << png.err;
    const ToolResult y4m = runTool({"--y4m", "missing/s.y4m"}, scratch.dir());
    EXPECT_EQ(y4m.status, 1);
    EXPECT_NE(y4m.err.find("missing/s.y4m: No such file or directory"), std::string::npos) << y4m.err;
}

// A full disk: the file opens, writing it fails, and the system's reason is said.
TEST(RenderOutput, AFullDiskIsSaidWithItsReason) {
    Scratch scratch;
    std::error_code error;
    std::filesystem::create_symlink("/dev/full", scratch.dir() / "f0.png", error);
    ASSERT_FALSE(error) << error.message();
    const ToolResult png = runTool({"--png", "f%d.png"}, scratch.dir());
    EXPECT_EQ(png.status, 1);
    EXPECT_NE(png.err.find("cannot write f0.png: No space left on device"), std::string::npos) << png.err;
    EXPECT_EQ(png.err.find("libpng"), std::string::npos) << png.err;
    const ToolResult y4m = runTool({"--frames", "3", "--capture", "all", "--y4m", "/dev/full"}, scratch.dir());
    EXPECT_EQ(y4m.status, 1);
    EXPECT_NE(y4m.err.find("/dev/full: No space left on device"), std::string::npos) << y4m.err;
}

// `tavrelle-render --y4m - | head -c N`: once the reader has gone, the run ends with the reason.
TEST(RenderOutput, AReaderThatGoesAwayEndsTheRunWithStatusOneNotASignal) {
    Scratch scratch;
    const ToolResult r = runToolIntoClosedPipe({"--until", "2000", "--capture", "all", "--y4m", "-"}, scratch.dir());
    EXPECT_EQ(r.status, 1) << "the tool did not exit by itself (a signal ended it)";
    EXPECT_NE(r.err.find("standard output: Broken pipe"), std::string::npos) << r.err;
}

// every:4 written as one unbroken sequence: the same frames as by frame number, numbered 0, 1, 2.
TEST(RenderOutput, PngNumbersWrittenGiveOneUnbrokenSequence) {
    Scratch byFrame, byWriting;
    const std::vector<std::string> common{"--frames", "9", "--capture", "every:4", "--png", "f%05d.png"};
    const ToolResult a = runTool(common, byFrame.dir());
    std::vector<std::string> sequential = common;
    sequential.insert(sequential.end(), {"--png-numbers", "written"});
    const ToolResult b = runTool(sequential, byWriting.dir());
    ASSERT_EQ(a.status, 0) << a.err;
    ASSERT_EQ(b.status, 0) << b.err;
    EXPECT_EQ(byFrame.files(), (std::vector<std::string>{"f00000.png", "f00004.png", "f00008.png"}));
    ASSERT_EQ(byWriting.files(), (std::vector<std::string>{"f00000.png", "f00001.png", "f00002.png"}));
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(readFileBytes(byWriting.path(byWriting.files()[static_cast<std::size_t>(i)])) ==
                    readFileBytes(byFrame.path(byFrame.files()[static_cast<std::size_t>(i)])))
            << i;
}

// Under the real clock the stream holds one frame per 1/rate of the run's real time, however many
// frames the program presented meanwhile (here far more than 20 a second).
TEST(RenderOutput, Y4mUnderTheRealClockKeepsTheRealPace) {
    Scratch scratch;
    const ToolResult r = runTool(
        {"--real-clock", "--until", "2000", "--capture", "all", "--y4m", "s.y4m", "--y4m-rate", "20"}, scratch.dir());
    ASSERT_EQ(r.status, 0) << r.err;
    std::string error;
    const std::optional<Y4mStream> stream = parseY4m(readFileBytes(scratch.path("s.y4m")), error);
    ASSERT_TRUE(stream) << error;
    EXPECT_EQ(stream->rate, "20:1");
    // At most 2 s at 20 frames a second (and one for the last frame); at least a few, however
    // slowly the machine started.
    EXPECT_LE(stream->frames.size(), 41u);
    EXPECT_GE(stream->frames.size(), 5u);
}

}  // namespace
}  // namespace render_test
