/*
 * Finds the picture size and component sampling of a JPEG by hopping from marker to marker, using
 * each segment's stated length, until a frame header turns up. No picture data is decoded. The
 * frame's contents count only after a true result, since some fields are stored before the
 * component table is checked.
 */
#include "frame_header.h"

namespace {

constexpr std::size_t startOfImageSearch = 512;  // how far into the file an SOI may start

bool isFrameMarker(std::uint8_t m) {
    // SOF0..SOF15 without DHT (C4), JPG (C8) and DAC (CC).
    return m >= 0xC0 && m <= 0xCF && m != 0xC4 && m != 0xC8 && m != 0xCC;
}

// These markers have no length field, so the walk must step over them by the marker alone.
bool isStandalone(std::uint8_t m) { return m == 0x01 || (m >= 0xD0 && m <= 0xD8); }

}  // namespace

bool readFrameHeader(const std::uint8_t* data, std::size_t size, FrameHeader& frame) {
    std::size_t pos = 0;
    while (pos + 1 < size && pos < startOfImageSearch && !(data[pos] == 0xFF && data[pos + 1] == 0xD8)) ++pos;
    if (pos + 1 >= size || pos >= startOfImageSearch) return false;
    pos += 2;

    while (pos < size) {
        if (data[pos] != 0xFF) return false;
        while (pos < size && data[pos] == 0xFF) ++pos;  // fill bytes
        if (pos >= size) return false;
        const std::uint8_t marker = data[pos++];
        if (isStandalone(marker)) continue;
        if (marker == 0xD9 || marker == 0xDA) return false;  // EOI or SOS before any frame
        if (pos + 2 > size) return false;
        // Big-endian, and it counts its own two bytes, so pos plus length is the next marker: 00
        // 11 is 17.
        const std::size_t length = static_cast<std::size_t>(data[pos]) << 8 | data[pos + 1];
        if (length < 2 || pos + length > size) return false;
        if (isFrameMarker(marker)) {
            const std::uint8_t* s = data + pos + 2;
            if (length < 8) return false;
            frame.marker = marker;
            frame.precision = s[0];
            frame.height = s[1] << 8 | s[2];
            frame.width = s[3] << 8 | s[4];
            const int count = s[5];
            // Two length bytes, six fixed bytes and three per component: three components need 17.
            if (length < 8 + 3 * static_cast<std::size_t>(count)) return false;
            frame.components.clear();
            for (int i = 0; i < count; ++i)
                frame.components.push_back({s[6 + 3 * i], s[7 + 3 * i] >> 4, s[7 + 3 * i] & 0x0F});
            return true;
        }
        pos += length;
    }
    return false;
}

std::string samplingText(const FrameHeader& frame) {
    std::string text;
    for (const auto& c : frame.components) {
        if (!text.empty()) text += ',';
        text += std::to_string(c.h) + "x" + std::to_string(c.v);
    }
    return text;
}
