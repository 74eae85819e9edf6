/*
 * Runs a decoder over JPEG bytes held in memory and gathers all it reports into one outcome.
 * decodeWhole wraps the bytes in a stream, copies the header fields, starts the decoder and pulls
 * rows until a non-zero result ends the loop. Rows are packed end to end, without padding.
 * readFileBytes loads a file into the same kind of vector.
 */
#include "tests/jpeg/memory_stream.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "jpeg/jpeg_decoder.h"

std::int32_t TestMemoryStream::read(std::uint8_t* buffer, std::int32_t maxBytes, bool& endOfStream) {
    // The counter rises on failing calls too, so one read fails and later ones carry on from the
    // unmoved position. With 0 the first call fails.
    if (reads++ == failAtRead) {
        return -1;
    }
    const std::size_t left = bytes_.size() - position_;
    // The smallest limit wins: 10 bytes left, room for 8 and a chunk of 3 deliver 3. maxBytes must
    // not be negative, because the cast would turn it into a huge size.
    const std::size_t count = std::min<std::size_t>({left, static_cast<std::size_t>(maxBytes), static_cast<std::size_t>(chunk_)});
    if (count > 0) {
        std::memcpy(buffer, bytes_.data() + position_, count);
    }
    position_ += count;
    // The end is reported together with the last bytes, not by a later empty read. The flag is
    // never cleared here, so the caller must initialise it.
    if (position_ == bytes_.size()) {
        endOfStream = true;
    }
    return static_cast<std::int32_t>(count);
}

DecodeOutcome decodeWhole(const std::vector<std::uint8_t>& bytes, bool fastPath) {
    DecodeOutcome outcome;
    TestMemoryStream stream(bytes);
    JpegDecoder decoder(&stream, fastPath);
    outcome.constructionError = decoder.errorCode();
    outcome.width = decoder.width();
    outcome.height = decoder.height();
    outcome.components = decoder.componentCount();
    outcome.startResult = decoder.start();
    if (outcome.startResult == 0) {
        outcome.pixelStride = decoder.pixelStride();
        const int channels = outcome.pixelStride == 1 ? 1 : 3;
        outcome.pixels.reserve(static_cast<std::size_t>(outcome.width) * outcome.height * channels);
        for (;;) {
            const std::uint8_t* row = nullptr;
            std::int32_t length = 0;
            outcome.lastRowResult = decoder.readRow(row, length);
            if (outcome.lastRowResult != 0) {
                break;
            }
            ++outcome.rowsDelivered;
            for (int x = 0; x < outcome.width; ++x) {
                for (int ch = 0; ch < channels; ++ch) {
                    outcome.pixels.push_back(row[x * outcome.pixelStride + ch]);
                }
            }
        }
    }
    // Read after the row loop, so errors and damage met while decoding rows are included, as is a
    // failed start.
    outcome.errorCode = decoder.errorCode();
    outcome.damage = decoder.damage();
    return outcome;
}

std::vector<std::uint8_t> readFileBytes(const char* path) {
    std::vector<std::uint8_t> bytes;
    std::FILE* file = std::fopen(path, "rb");
    if (file == nullptr) {
        // A file that can't be opened gives the same empty vector as an empty file.
        return bytes;
    }
    std::uint8_t chunk[65536];
    std::size_t got;
    while ((got = std::fread(chunk, 1, sizeof chunk, file)) > 0) {
        bytes.insert(bytes.end(), chunk, chunk + got);
    }
    std::fclose(file);
    return bytes;
}
