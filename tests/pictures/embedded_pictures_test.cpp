// loadEmbeddedPictures: the program's own two pictures, and what happens when one of them fails.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "build_settings.h"
#include "image/image32.h"
#include "pictures/embedded_pictures.h"
#include "pictures/masked_lcg.h"
#include "platform/portable/resources/resource_table.h"
#include "resources/embedded_resources.h"
#include "shared/decoded_pictures.h"
#include "test_files.h"

namespace {

// Scrambling uses unscramble itself, which relies on a second run with the same seed and width
// undoing the first. The bytes are taken by value, so the caller's vector stays as it was.
std::vector<std::uint8_t> scrambled(std::vector<std::uint8_t> bytes) {
    unscramble(bytes.data(), static_cast<std::int32_t>(bytes.size()), buildSettings::keystreamSeed,
               buildSettings::keystreamWidth);
    return bytes;
}

class EmbeddedPictures : public ::testing::Test {
protected:
    // The pictures are globals shared by the whole test program, so each test starts by clearing
    // what an earlier one may have left.
    void SetUp() override { clearPictures(); }
    void TearDown() override {
        clearPictures();
        // The installed table may be the fixture's own member, which dies with the test, so it
        // must not stay installed.
        portable::installResourceTable(nullptr);
    }
    static void clearPictures() {
        delete scenePicture;
        delete overlayPicture;
        // Resetting the pointers lets this run again without deleting twice; deleting a null
        // pointer does nothing.
        scenePicture = nullptr;
        overlayPicture = nullptr;
    }
    // A table holding copies of the given (already scrambled) bytes as 112 and 115; an empty
    // vector leaves that resource out.
    void install(const std::vector<std::uint8_t>& overlay, const std::vector<std::uint8_t>& scene) {
        // The entries point into these members, so the copies must be in place first and live as
        // long as the table is installed.
        overlayBytes = overlay;
        sceneBytes = scene;
        entries.clear();
        if (!overlayBytes.empty()) entries.push_back({"JPGDATA", 112, overlayBytes.data(), overlayBytes.size()});
        if (!sceneBytes.empty()) entries.push_back({"JPGDATA", 115, sceneBytes.data(), sceneBytes.size()});
        // Taken only after the last push_back, since a growing vector may move its entries.
        table.data = entries.data();
        table.dataCount = entries.size();
        portable::installResourceTable(&table);
    }
    std::vector<std::uint8_t> overlayBytes, sceneBytes;
    std::vector<portable::DataResource> entries;
    portable::ResourceTable table{};
};

TEST_F(EmbeddedPictures, DecodesTheProgramsOwnPictures) {
    portable::installResourceTable(&embeddedResourceTable());
    ASSERT_TRUE(loadEmbeddedPictures());
    ASSERT_NE(scenePicture, nullptr);
    ASSERT_NE(overlayPicture, nullptr);
    EXPECT_EQ(scenePicture->width, 745);
    EXPECT_EQ(scenePicture->height, 550);
    EXPECT_EQ(overlayPicture->width, 720);
    EXPECT_EQ(overlayPicture->height, 540);
    // The top byte of each 32-bit pixel must be zero.
    for (const Image32* image : {scenePicture, overlayPicture})
        for (std::int64_t i = 0; i < image->pixelCount(); ++i) ASSERT_EQ(image->pixels[i] >> 24, 0u);
}

TEST_F(EmbeddedPictures, SceneDecodedButOverlayNotLeavesTheOverlayNull) {
    const auto scene = scrambled(readBytes(pictureSource("scene.jpg")));
    ASSERT_FALSE(scene.empty());
    const auto overlaySource = readBytes(pictureSource("overlay.jpg"));
    ASSERT_FALSE(overlaySource.empty());
    // Cutting before scrambling gives a resource that is found and unscrambles to a proper
    // beginning, so the failure comes from decoding and not from the lookup.
    const auto brokenOverlay = scrambled({overlaySource.begin(), overlaySource.begin() + 30});
    install(brokenOverlay, scene);

    EXPECT_FALSE(loadEmbeddedPictures());
    // A false result does not mean that nothing was loaded: the scene stays and needs deleting.
    ASSERT_NE(scenePicture, nullptr);
    EXPECT_EQ(scenePicture->width, 745);
    EXPECT_EQ(overlayPicture, nullptr);
}

TEST_F(EmbeddedPictures, AMissingResourceLoadsNothing) {
    const auto scene = scrambled(readBytes(pictureSource("scene.jpg")));
    const auto overlay = scrambled(readBytes(pictureSource("overlay.jpg")));
    ASSERT_FALSE(scene.empty());
    ASSERT_FALSE(overlay.empty());
    const std::vector<std::uint8_t> none;
    // The first pass leaves out 112, the second 115. Unlike a broken overlay, a missing one also
    // keeps the intact scene from being loaded.
    for (const bool dropOverlay : {true, false}) {
        install(dropOverlay ? none : overlay, dropOverlay ? scene : none);
        EXPECT_FALSE(loadEmbeddedPictures());
        EXPECT_EQ(scenePicture, nullptr);
        EXPECT_EQ(overlayPicture, nullptr);
    }
}

TEST_F(EmbeddedPictures, UnscrambledResourcesAreNotAccepted) {
    // Bytes embedded without the keystream come out of unscramble as noise.
    install(readBytes(pictureSource("overlay.jpg")), readBytes(pictureSource("scene.jpg")));
    EXPECT_FALSE(loadEmbeddedPictures());
    EXPECT_EQ(scenePicture, nullptr);
    EXPECT_EQ(overlayPicture, nullptr);
}

}  // namespace
