// A broken picture resource ends start-up silently with status 0 before any window exists,
// whichever of the two pictures is broken and however it is broken.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "build_settings.h"
#include "pictures/masked_lcg.h"
#include "platform/portable/resources/resource_table.h"
#include "resources/embedded_resources.h"
#include "shared/player_state.h"
#include "tests/program_run/program_run.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

// Offset of the first marker segment `marker` (FF marker) in a JPEG file, walking the segments
// from the start-of-image marker; the file's size when there is none before the first scan.
std::size_t segmentOffset(const Bytes& jpeg, std::uint8_t marker) {
    std::size_t at = 2;
    while (at + 4 <= jpeg.size() && jpeg[at] == 0xFF) {
        if (jpeg[at + 1] == marker) return at;
        if (jpeg[at + 1] == 0xDA) break;
        at += 2 + ((std::size_t{jpeg[at + 2]} << 8) | jpeg[at + 3]);
    }
    return jpeg.size();
}

std::size_t frameHeaderOffset(const Bytes& jpeg) {
    for (std::uint8_t m : {0xC0, 0xC1, 0xC2}) {
        const std::size_t at = segmentOffset(jpeg, m);
        if (at < jpeg.size()) return at;
    }
    return jpeg.size();
}

Bytes scrambled(Bytes bytes, std::uint32_t seed, std::int32_t width) {
    unscramble(bytes.data(), static_cast<std::int32_t>(bytes.size()), seed, width);
    return bytes;
}

Bytes keyed(Bytes jpeg) { return scrambled(std::move(jpeg), buildSettings::keystreamSeed, buildSettings::keystreamWidth); }

// One way to break a picture: the stored bytes made from the picture's unscrambled JPEG file.
struct Breakage {
    const char* name;
    bool removeEntry;
    std::function<Bytes(const Bytes& jpeg)> stored;
};

const Breakage breakages[] = {
    {"Missing", true, nullptr},
    {"Empty", false, [](const Bytes&) { return Bytes{}; }},
    {"TruncatedInsideTheHeaders", false, [](const Bytes& j) { return keyed(Bytes(j.begin(), j.begin() + 40)); }},
    // Cut after the scan header's component count: the end markers read in its place name no
    // component of the frame. (A progressive file cut before its first scan is a whole picture
    // with no coefficients, so the cut falls inside the scan header.)
    {"TruncatedInsideTheFirstScanHeader", false,
     [](const Bytes& j) { return keyed(Bytes(j.begin(), j.begin() + static_cast<std::ptrdiff_t>(segmentOffset(j, 0xDA) + 5))); }},
    {"KeyedWithAnotherSeed", false, [](const Bytes& j) { return scrambled(j, buildSettings::keystreamSeed + 1, buildSettings::keystreamWidth); }},
    {"KeyedWithAnotherWidth", false, [](const Bytes& j) { return scrambled(j, buildSettings::keystreamSeed, buildSettings::keystreamWidth - 1); }},
    {"StoredWithoutTheKeystream", false, [](const Bytes& j) { return j; }},
    {"StartOfImageMarkerOverwritten", false,
     [](const Bytes& j) {
         Bytes b = j;
         b[1] = 0x00;
         return keyed(b);
     }},
    {"FramePrecisionOf12Bits", false,
     [](const Bytes& j) {
         Bytes b = j;
         b[frameHeaderOffset(b) + 4] = 12;
         return keyed(b);
     }},
    {"FrameWidthOfZero", false,
     [](const Bytes& j) {
         Bytes b = j;
         b[frameHeaderOffset(b) + 7] = 0;
         b[frameHeaderOffset(b) + 8] = 0;
         return keyed(b);
     }},
};

// The program's own resource table with one picture entry replaced or removed.
struct BrokenTable {
    std::vector<portable::DataResource> data;
    Bytes stored;
    portable::ResourceTable table;

    BrokenTable(UINT id, const Breakage& breakage) : table(embeddedResourceTable()) {
        for (std::size_t i = 0; i < table.dataCount; ++i) {
            portable::DataResource d = table.data[i];
            if (std::strcmp(d.type, "JPGDATA") == 0 && d.id == id) {
                if (breakage.removeEntry) continue;
                const Bytes jpeg = scrambled(Bytes(d.data, d.data + d.size), buildSettings::keystreamSeed,
                                             buildSettings::keystreamWidth);
                stored = breakage.stored(jpeg);
                d.data = stored.data();
                d.size = stored.size();
            }
            data.push_back(d);
        }
        table.data = data.data();
        table.dataCount = data.size();
    }
};

struct Case {
    UINT id;
    const Breakage* breakage;
};

std::vector<Case> allCases() {
    std::vector<Case> cases;
    for (UINT id : {112u, 115u})
        for (const Breakage& b : breakages) cases.push_back({id, &b});
    return cases;
}

class BrokenPictureResource : public ::testing::TestWithParam<Case> {};

TEST(BrokenPictureResource, TheProgramsOwnPicturesAreJpegFilesUnderTheKeystream) {
    for (UINT id : {112u, 115u}) {
        BrokenTable intact(id, {"Intact", false, [](const Bytes& j) { return keyed(j); }});
        const portable::DataResource* entry = nullptr;
        for (const portable::DataResource& d : intact.data)
            if (std::strcmp(d.type, "JPGDATA") == 0 && d.id == id) entry = &d;
        ASSERT_NE(entry, nullptr) << id;
        const Bytes jpeg = scrambled(Bytes(entry->data, entry->data + entry->size), buildSettings::keystreamSeed,
                                     buildSettings::keystreamWidth);
        ASSERT_GE(jpeg.size(), 4u);
        EXPECT_EQ(jpeg[0], 0xFF);
        EXPECT_EQ(jpeg[1], 0xD8);
        EXPECT_LT(frameHeaderOffset(jpeg), segmentOffset(jpeg, 0xDA)) << id;
        EXPECT_LT(segmentOffset(jpeg, 0xDA), jpeg.size()) << id;
    }
}

TEST_P(BrokenPictureResource, EndsStartUpSilentlyWithStatusZeroBeforeAnyWindowExists) {
    BrokenTable broken(GetParam().id, *GetParam().breakage);
    testing_support::ProgramRun run(testing_support::desktopConfig(1024, 768, portable::PixelLayout::Xrgb8888, 500));
    run.resources = &broken.table;
    int frames = 0;
    run.onFrame = [&](const portable::CapturedFrame&) { ++frames; };

    EXPECT_EQ(run.run(), 0);
    EXPECT_EQ(frames, 0);
    EXPECT_TRUE(run.host.boxes().empty());
    EXPECT_EQ(playerState.mainWindow, nullptr);
    EXPECT_FALSE(run.host.windowState().visible);
    EXPECT_TRUE(run.host.windowState().title.empty());
    EXPECT_EQ(playerState.display, nullptr);
}

INSTANTIATE_TEST_SUITE_P(Pictures, BrokenPictureResource, ::testing::ValuesIn(allCases()),
                         [](const ::testing::TestParamInfo<Case>& info) {
                             return std::string(info.param.breakage->name) +
                                    (info.param.id == 112 ? "Overlay112" : "Scene115");
                         });

}  // namespace
