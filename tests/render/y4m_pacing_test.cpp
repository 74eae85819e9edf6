// The Y4M stream's pacing by the clock: under the real clock each stream frame stands for one
// step of 1/rate seconds and shows the last captured frame at or before that step's start.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "tools/render/y4m_stream.h"

namespace {

// A 2 x 2 frame of one grey level at a clock time.
portable::CapturedFrame greyFrame(std::uint8_t level, DWORD timeMs) {
    portable::CapturedFrame f;
    f.timeMs = timeMs;
    f.width = 2;
    f.height = 2;
    f.rgb.assign(12, level);
    return f;
}

// The luma of the first pixel of every frame in a stream of 2 x 2 frames, and its header.
std::vector<int> lumaOfFrames(std::FILE* file, std::string& header) {
    std::rewind(file);
    std::string bytes;
    char buffer[4096];
    for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, file)) > 0;) bytes.append(buffer, n);
    const std::size_t headerEnd = bytes.find('\n');
    header = bytes.substr(0, headerEnd);
    std::vector<int> luma;
    constexpr std::size_t frameBytes = 6 + 4 + 1 + 1;  // "FRAME\n", four luma, one Cb, one Cr
    for (std::size_t at = headerEnd + 1; at + frameBytes <= bytes.size(); at += frameBytes)
        luma.push_back(static_cast<unsigned char>(bytes[at + 6]));
    return luma;
}

struct Offered {
    std::uint8_t level;
    DWORD timeMs;
};

std::vector<int> streamOf(const std::vector<Offered>& frames, bool paced, std::string& header) {
    std::FILE* file = std::tmpfile();
    EXPECT_NE(file, nullptr);
    if (!file) return {};
    render::Y4mStream stream(file, 100, 1, paced);
    for (const Offered& o : frames) EXPECT_TRUE(stream.write(greyFrame(o.level, o.timeMs)));
    EXPECT_TRUE(stream.finish());
    std::vector<int> luma = lumaOfFrames(file, header);
    std::fclose(file);
    return luma;
}

// Grey levels 0, 64, 128, 192 and 255 read back as studio-range luma.
constexpr int lumaOf0 = 16, lumaOf64 = 71, lumaOf128 = 126, lumaOf192 = 181, lumaOf255 = 235;

TEST(Y4mPacing, EachStepShowsTheLastFrameAtOrBeforeItsStart) {
    // Steps of 10 ms from 0: frames at 3 and 35 come within a step another frame then takes.
    const std::vector<Offered> frames{{0, 0}, {64, 3}, {128, 10}, {192, 35}, {255, 40}};
    std::string header;
    const std::vector<int> paced = streamOf(frames, true, header);
    EXPECT_EQ(header, "YUV4MPEG2 W2 H2 F100:1 Ip A1:1 C420jpeg");
    // Steps at 0, 10, 20, 30, 40 ms.
    EXPECT_EQ(paced, (std::vector<int>{lumaOf0, lumaOf128, lumaOf128, lumaOf128, lumaOf255}));
}

TEST(Y4mPacing, WithoutPacingEveryFrameIsWrittenOnce) {
    const std::vector<Offered> frames{{0, 0}, {64, 3}, {128, 10}, {192, 35}, {255, 40}};
    std::string header;
    EXPECT_EQ(streamOf(frames, false, header),
              (std::vector<int>{lumaOf0, lumaOf64, lumaOf128, lumaOf192, lumaOf255}));
}

TEST(Y4mPacing, ASingleFrameIsWrittenOnceAtTheEnd) {
    std::string header;
    EXPECT_EQ(streamOf({{64, 500}}, true, header), (std::vector<int>{lumaOf64}));
    EXPECT_EQ(streamOf({}, true, header), (std::vector<int>{}));
}

}  // namespace
