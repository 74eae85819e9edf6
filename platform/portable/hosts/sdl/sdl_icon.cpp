#include "platform/portable/hosts/sdl/sdl_icon.h"

#include <cstdlib>
#include <utility>

namespace portable::sdl {

namespace {

constexpr std::size_t directorySize = 6;    // reserved, type, count
constexpr std::size_t entrySize = 16;       // one ICONDIRENTRY
constexpr std::size_t dibHeaderSize = 40;   // BITMAPINFOHEADER
constexpr int largestIcon = 256;

std::uint32_t read16(const unsigned char* p) { return std::uint32_t{p[0]} | (std::uint32_t{p[1]} << 8); }
std::uint32_t read32(const unsigned char* p) { return read16(p) | (read16(p + 2) << 16); }
std::int32_t readSigned32(const unsigned char* p) { return static_cast<std::int32_t>(read32(p)); }

struct Entry {
    std::size_t offset = 0;
    std::size_t length = 0;
};

// Bytes of one bitmap row of `width` pixels at `bits` per pixel, padded to 4 bytes.
std::size_t rowBytes(int width, int bits) { return ((static_cast<std::size_t>(width) * bits + 31) / 32) * 4; }

// Decodes the DIB of one entry; false when it is not a 24 or 32-bit uncompressed bitmap that
// fits inside the entry.
bool decodeDib(const unsigned char* dib, std::size_t length, IconImage& out) {
    if (length < dibHeaderSize) return false;
    const std::size_t headerSize = read32(dib);
    if (headerSize < dibHeaderSize || headerSize > length) return false;
    const std::int32_t width = readSigned32(dib + 4);
    const std::int32_t doubledHeight = readSigned32(dib + 8);  // colour rows + mask rows
    const int bits = static_cast<int>(read16(dib + 14));
    const std::uint32_t compression = read32(dib + 16);
    if (compression != 0 || (bits != 24 && bits != 32)) return false;
    if (width <= 0 || width > largestIcon || doubledHeight <= 0 || doubledHeight > 2 * largestIcon) return false;
    const int height = doubledHeight / 2;
    if (height <= 0) return false;

    const std::size_t colourRow = rowBytes(width, bits);
    const std::size_t maskRow = rowBytes(width, 1);
    const std::size_t colourBytes = colourRow * static_cast<std::size_t>(height);
    const std::size_t maskBytes = maskRow * static_cast<std::size_t>(height);
    if (colourBytes > length - headerSize) return false;
    const unsigned char* colour = dib + headerSize;
    // The mask is optional for 32-bit entries with alpha; 24-bit ones need it.
    const bool hasMask = maskBytes <= length - headerSize - colourBytes;
    const unsigned char* mask = hasMask ? colour + colourBytes : nullptr;
    if (bits == 24 && !hasMask) return false;

    IconImage image;
    image.width = width;
    image.height = height;
    image.pixels.resize(static_cast<std::size_t>(width) * height);
    bool anyAlpha = false;
    for (int y = 0; y < height; ++y) {
        const int fileRow = height - 1 - y;  // bitmaps are stored bottom row first
        const unsigned char* src = colour + colourRow * fileRow;
        for (int x = 0; x < width; ++x) {
            const unsigned char* p = src + x * (bits / 8);
            std::uint32_t alpha = bits == 32 ? p[3] : 0xFF;
            anyAlpha = anyAlpha || (bits == 32 && alpha != 0);
            image.pixels[static_cast<std::size_t>(y) * width + x] =
                (alpha << 24) | (std::uint32_t{p[2]} << 16) | (std::uint32_t{p[1]} << 8) | p[0];
        }
    }
    // Without alpha (24-bit, or a 32-bit entry whose alpha is all zero) the mask decides: a set
    // bit is a transparent pixel.
    if (bits == 24 || !anyAlpha) {
        for (int y = 0; y < height; ++y) {
            const unsigned char* m = mask ? mask + maskRow * (height - 1 - y) : nullptr;
            for (int x = 0; x < width; ++x) {
                const bool transparent = m && ((m[x / 8] >> (7 - x % 8)) & 1);
                std::uint32_t& p = image.pixels[static_cast<std::size_t>(y) * width + x];
                p = (p & 0xFFFFFF) | (transparent ? 0u : 0xFF000000u);
            }
        }
    }
    out = std::move(image);
    return true;
}

}  // namespace

bool decodeIcon(const unsigned char* data, std::size_t size, int preferredSize, IconImage& out) {
    if (!data || size < directorySize) return false;
    if (read16(data) != 0 || read16(data + 2) != 1) return false;  // reserved 0, type 1 = icon
    const std::size_t count = read16(data + 4);
    if (count > (size - directorySize) / entrySize) return false;

    // Entries in order of preference: closest width first, the larger on a tie.
    std::vector<std::pair<int, Entry>> candidates;
    for (std::size_t i = 0; i < count; ++i) {
        const unsigned char* e = data + directorySize + i * entrySize;
        const int width = e[0] == 0 ? largestIcon : e[0];  // 0 stands for 256
        Entry entry{read32(e + 12), read32(e + 8)};
        if (entry.offset > size || entry.length > size - entry.offset) continue;
        const int distance = std::abs(width - preferredSize) * 2 + (width < preferredSize ? 1 : 0);
        candidates.push_back({distance, entry});
    }
    std::vector<bool> tried(candidates.size(), false);
    for (std::size_t round = 0; round < candidates.size(); ++round) {
        std::size_t best = candidates.size();
        for (std::size_t i = 0; i < candidates.size(); ++i)
            if (!tried[i] && (best == candidates.size() || candidates[i].first < candidates[best].first)) best = i;
        tried[best] = true;
        const Entry& entry = candidates[best].second;
        if (decodeDib(data + entry.offset, entry.length, out)) return true;
    }
    return false;
}

}  // namespace portable::sdl
