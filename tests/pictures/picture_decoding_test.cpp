// decodeJpegMemory, decodeRows, the row conversion and loadPicture.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <vector>

#include "image/image32.h"
#include "jpeg/jpeg_decoder.h"
#include "pictures/embedded_pictures.h"
#include "pictures/memory_jpeg_stream.h"
#include "pictures/picture_decoding.h"
#include "test_files.h"

namespace {

// The decoding calls take signed 32-bit sizes, so the narrowing from size_t is kept in one place.
std::int32_t sizeOf(const std::vector<std::uint8_t>& bytes) { return static_cast<std::int32_t>(bytes.size()); }

// The third argument is the distance in bytes between pixels: 1 for grey rows and 4 for colour
// rows.
TEST(RowConversion, GreyBytesBecomeEqualChannels) {
    const std::array<std::uint8_t, 3> row{0x00, 0x7F, 0xFF};
    std::array<std::uint32_t, 3> out{};
    convertGreyRow(row.data(), 3, 1, out.data());
    EXPECT_EQ(out, (std::array<std::uint32_t, 3>{0x000000, 0x7F7F7F, 0xFFFFFF}));
}

// The first pixel is 0x12 << 16 | 0x34 << 8 | 0x56 = 0x123456. The 0xEE bytes would show up in the
// top byte if the conversion let them through.
TEST(RowConversion, ColourBytesPackAsRedGreenBlueAndTheFourthByteIsDropped) {
    const std::array<std::uint8_t, 8> row{0x12, 0x34, 0x56, 0xEE, 0xFF, 0x00, 0x80, 0xEE};
    std::array<std::uint32_t, 2> out{};
    convertColourRow(row.data(), 2, 4, out.data());
    EXPECT_EQ(out, (std::array<std::uint32_t, 2>{0x123456, 0xFF0080}));
}

TEST(DecodedPicture, StartsEmptyOnTheFastPath) {
    DecodedPicture picture;
    EXPECT_EQ(picture.pixels, nullptr);
    EXPECT_EQ(picture.width, 0);
    EXPECT_EQ(picture.height, 0);
    EXPECT_TRUE(picture.fastPath);
}

TEST(DecodeJpegMemory, GreyPictureHasEqualChannelsAndAZeroTopByte) {
    const auto bytes = readBytes(corpusFile("base_grey_astro.jpg"));
    if (bytes.empty()) GTEST_SKIP() << "corpus file missing";
    DecodedPicture picture;
    ASSERT_TRUE(decodeJpegMemory(picture, bytes.data(), sizeOf(bytes)));
    ASSERT_EQ(picture.width, 512);
    ASSERT_EQ(picture.height, 512);
    // Collects the bits of all pixels, since a wholly black result would pass the equal-channel
    // checks in the loop.
    std::uint32_t seen = 0;
    for (std::int64_t i = 0; i < 512 * 512; ++i) {
        const std::uint32_t p = picture.pixels[i];
        ASSERT_EQ(p >> 24, 0u) << "pixel " << i;
        const std::uint32_t g = p & 0xFF;
        ASSERT_EQ(p, (g << 16) | (g << 8) | g) << "pixel " << i;
        seen |= p;
    }
    EXPECT_NE(seen, 0u) << "the picture is not all black";
}

// Every pixel of the record against the decoder's own rows (R, G, B at stride 4).
TEST(DecodeJpegMemory, ColourPixelsPackTheDecodersRowsInOrder) {
    const auto data = readBytes(pictureSource("scene.jpg"));
    ASSERT_FALSE(data.empty());
    DecodedPicture picture;
    ASSERT_TRUE(decodeJpegMemory(picture, data.data(), sizeOf(data)));
    ASSERT_EQ(picture.width, 745);
    ASSERT_EQ(picture.height, 550);

    // A second, independent decode of the same bytes supplies the expected rows. The decoder is
    // given the stream's address, so the stream is declared first and outlives it.
    MemoryJpegStream stream(data.data(), sizeOf(data));
    JpegDecoder decoder(&stream, true);
    ASSERT_EQ(decoder.start(), 0);
    ASSERT_EQ(decoder.pixelStride(), 4);
    for (std::int32_t y = 0; y < picture.height; ++y) {
        const std::uint8_t* row = nullptr;
        std::int32_t length = 0;
        ASSERT_EQ(decoder.readRow(row, length), 0);
        for (std::int32_t x = 0; x < picture.width; ++x) {
            const std::uint8_t* p = row + 4 * x;
            // Multiplying by 65536 and 256 puts red in bits 16-23 and green in bits 8-15, with
            // blue lowest. The index y * width + x also checks that rows are stored top down with
            // no padding between them.
            const std::uint32_t expected = p[0] * 65536u + p[1] * 256u + p[2];
            ASSERT_EQ(picture.pixels[y * picture.width + x], expected) << x << "," << y;
        }
    }
}

// A failed decode must clear the record, not keep the previous picture, so that a caller never
// sees old pixels after a false result.
TEST(DecodeJpegMemory, FailureLeavesTheRecordEmpty) {
    const auto good = readBytes(pictureSource("scene.jpg"));
    ASSERT_FALSE(good.empty());
    const std::vector<std::uint8_t> garbage(300, 0x5A);
    std::vector<std::uint8_t> truncatedHeader(good.begin(), good.begin() + 40);
    struct Case {
        const char* what;
        const std::uint8_t* data;
        std::int32_t size;
    };
    // The cases hold raw pointers into the vectors above, which must stay unchanged while the loop
    // runs. The case without bytes passes a valid pointer, so only its size can cause the refusal.
    const Case cases[] = {
        {"garbage", garbage.data(), sizeOf(garbage)},
        {"no bytes", good.data(), 0},
        {"null buffer", nullptr, 100},
        {"header cut short", truncatedHeader.data(), sizeOf(truncatedHeader)},
    };
    for (const auto& c : cases) {
        DecodedPicture picture;
        ASSERT_TRUE(decodeJpegMemory(picture, good.data(), sizeOf(good)));  // a previous picture to release
        EXPECT_FALSE(decodeJpegMemory(picture, c.data, c.size)) << c.what;
        EXPECT_EQ(picture.pixels, nullptr) << c.what;
        EXPECT_EQ(picture.width, 0) << c.what;
        EXPECT_EQ(picture.height, 0) << c.what;
    }
}

TEST(DecodeRows, RefusesAMissingDecoder) {
    DecodedPicture picture;
    EXPECT_FALSE(decodeRows(picture, nullptr));
    EXPECT_EQ(picture.pixels, nullptr);
}

TEST(DecodeRows, RefusesFourComponentsBeforeStartingTheDecoder) {
    const auto bytes = readBytes(corpusFile("rej_cmyk_logo.jpg"));
    if (bytes.empty()) GTEST_SKIP() << "corpus file missing";
    MemoryJpegStream stream(bytes.data(), sizeOf(bytes));
    JpegDecoder decoder(&stream, true);
    // No error and a count of 4 before start() show that the header was read during construction.
    // The refusal below is therefore due to the component count and not to a damaged file.
    ASSERT_EQ(decoder.errorCode(), 0);
    ASSERT_EQ(decoder.componentCount(), 4);
    DecodedPicture picture;
    EXPECT_FALSE(decodeRows(picture, &decoder));
    // decodeRows has to check the component count before it calls start(), so a refused decoder is
    // left unstarted.
    EXPECT_FALSE(decoder.started());
    EXPECT_EQ(picture.pixels, nullptr);
    EXPECT_EQ(picture.width, 0);
}

TEST(DecodeRows, ProgressiveAndBaselinePicturesBothDecode) {
    struct Case {
        const char* file;
        std::int32_t width, height;
        bool progressive;
    };
    for (const Case c : {Case{"scene.jpg", 745, 550, false}, Case{"overlay.jpg", 720, 540, true}}) {
        const auto bytes = readBytes(pictureSource(c.file));
        ASSERT_FALSE(bytes.empty()) << c.file;
        MemoryJpegStream stream(bytes.data(), sizeOf(bytes));
        JpegDecoder decoder(&stream, true);
        // The progressive flag is read before decodeRows, which confirms that the two files really
        // cover both kinds of JPEG.
        EXPECT_EQ(decoder.progressive(), c.progressive) << c.file;
        DecodedPicture picture;
        ASSERT_TRUE(decodeRows(picture, &decoder)) << c.file;
        EXPECT_EQ(picture.width, c.width);
        EXPECT_EQ(picture.height, c.height);
    }
}

// loadPicture takes the pointer by reference. On failure both the pointer and the image behind it
// must be unchanged; on success the pointer leads to the decoded image.
TEST(LoadPicture, ReplacesTheImageOnlyWhenTheDecodeSucceeds) {
    const auto good = readBytes(pictureSource("overlay.jpg"));
    ASSERT_FALSE(good.empty());
    const std::vector<std::uint8_t> bad(good.begin(), good.begin() + 20);

    Image32* image = new Image32(3, 2, 0x123456);
    Image32* const before = image;
    EXPECT_FALSE(loadPicture(image, bad.data(), sizeOf(bad)));
    ASSERT_EQ(image, before);
    EXPECT_EQ(image->width, 3);
    EXPECT_EQ(image->height, 2);
    // Index 5 is the last pixel of the 3 by 2 image, so the fill is intact to its end.
    EXPECT_EQ(image->pixels[5], 0x123456u);

    // From here on the test does not touch the earlier pointer, since the old image may no longer
    // exist. It deletes only the image it ends up with.
    ASSERT_TRUE(loadPicture(image, good.data(), sizeOf(good)));
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->width, 720);
    EXPECT_EQ(image->height, 540);
    for (std::int64_t i = 0; i < image->pixelCount(); ++i) ASSERT_EQ(image->pixels[i] >> 24, 0u);
    delete image;
}

TEST(LoadPicture, FillsAnEmptyPointer) {
    const auto good = readBytes(pictureSource("scene.jpg"));
    ASSERT_FALSE(good.empty());
    Image32* image = nullptr;
    // Ten bytes are too few to decode, so the null pointer must stay null and no half-filled image
    // may appear.
    EXPECT_FALSE(loadPicture(image, good.data(), 10));
    EXPECT_EQ(image, nullptr);
    ASSERT_TRUE(loadPicture(image, good.data(), sizeOf(good)));
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->width, 745);
    delete image;
}

}  // namespace
