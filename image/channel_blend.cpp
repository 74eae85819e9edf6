/*
 * Cross-fades one image into another with a separate weight for red, green and blue. setWeights
 * stores the triple and, unless it is one of the three cheap ones, builds lookup tables for it;
 * the blend calls then pick a path from the stored weights and either do nothing, copy, average or
 * read the tables. Weights must therefore be set before blending, and the tables must match them
 * whenever the table path is taken. The table blend handles a pixel in two halves, red on its own
 * and green with blue, and relies on the top byte being zero.
 */
#include "image/channel_blend.h"

#include <initializer_list>
#include <new>

#include "image/image32.h"
#include "image/image_geometry.h"

namespace {

std::uint32_t clampLevel(std::int32_t v) {
    return static_cast<std::uint32_t>(v < 0 ? 0 : (v > 255 ? 255 : v));
}

bool allEqual(double r, double g, double b, double v) {
    return r == v && g == v && b == v;
}

// Weight triples that take a path without tables.
bool isCheapTriple(double r, double g, double b) {
    return allEqual(r, g, b, 0.0) || allEqual(r, g, b, 1.0) || allEqual(r, g, b, 0.5);
}

// Tables of different lengths are left as they are, so a table whose allocation was refused is
// neither read nor written.
void copyTable(OwnedArray<std::int32_t>& to, const OwnedArray<std::int32_t>& from) {
    if (to.count() != from.count()) return;
    for (int i = 0; i < to.count(); ++i) to[i] = from[i];
}

}  // namespace

bool ChannelScaleTables::complete() const {
    for (const OwnedArray<std::int32_t>* t : {&takeRed, &takeGreen, &takeBlue, &keepRed, &keepGreen, &keepBlue})
        if (t->count() != levels) return false;
    return true;
}

void ChannelScaleTables::build(double keepR, double takeR, double keepG, double takeG, double keepB,
                               double takeB) {
    if (!complete()) return;
    for (int i = 0; i < levels; ++i) {
        const double level = static_cast<double>(i);
        // With takeR = 0.25, level 200 gives 50, less 0.1 is 49.9, stored as 49; its keep partner
        // at 0.75 gives 149. The pair sums to 198, so a blend can come out slightly darker than
        // its inputs but does not exceed them.
        takeRed[i] = scaleToLevel(level * takeR);
        takeGreen[i] = scaleToLevel(level * takeG);
        takeBlue[i] = scaleToLevel(level * takeB);
        keepRed[i] = scaleToLevel(level * keepR);
        keepGreen[i] = scaleToLevel(level * keepG);
        keepBlue[i] = scaleToLevel(level * keepB);
    }
}

void ChannelScaleTables::copyFrom(const ChannelScaleTables& other) {
    copyTable(takeRed, other.takeRed);
    copyTable(takeGreen, other.takeGreen);
    copyTable(takeBlue, other.takeBlue);
    copyTable(keepRed, other.keepRed);
    copyTable(keepGreen, other.keepGreen);
    copyTable(keepBlue, other.keepBlue);
}

bool ChannelBlendTables::complete() const {
    return scale.complete() && keepRedHigh.count() == ChannelScaleTables::levels &&
           takeRedHigh.count() == ChannelScaleTables::levels && keepGreenBlue.count() == greenBlueEntries &&
           takeGreenBlue.count() == greenBlueEntries;
}

// Needs a complete set, which setWeights makes sure of before it keeps one. The scale tables come
// first because the packed ones are derived from them.
void ChannelBlendTables::build(double wR, double wG, double wB) {
    scale.build(1.0 - wR, wR, 1.0 - wG, wG, 1.0 - wB, wB);
    for (int i = 0; i < ChannelScaleTables::levels; ++i) {
        // Clamping comes before the shift since a weight outside 0..1 gives entries outside a
        // byte: at weight 1.5, level 200 keeps -99, stored as 0, and takes 299, stored as 255.
        // Unclamped, these would spill into other channels.
        keepRedHigh[i] = clampLevel(scale.keepRed[i]) << 16;
        takeRedHigh[i] = clampLevel(scale.takeRed[i]) << 16;
    }
    for (int j = 0; j < greenBlueEntries; ++j) {
        const int g = j >> 8;
        const int b = j & 0xFF;
        // The index is the pixel's low 16 bits, green above blue. At weight 0.25 for both, j =
        // 0xC864 is green 200 and blue 100, which give 49 and 24, packed as 0x3118.
        takeGreenBlue[j] =
            static_cast<std::uint16_t>((clampLevel(scale.takeGreen[g]) << 8) | clampLevel(scale.takeBlue[b]));
        keepGreenBlue[j] =
            static_cast<std::uint16_t>((clampLevel(scale.keepGreen[g]) << 8) | clampLevel(scale.keepBlue[b]));
    }
}

void ChannelBlendTables::blendUnclipped(Image32& dst, std::int32_t dstX, std::int32_t dstY,
                                        const Image32& src, std::int32_t srcLeft, std::int32_t srcTop,
                                        std::int32_t srcRight, std::int32_t srcBottom) const {
    // The right edge is inclusive, hence the + 1. An empty height needs no test, as the row loop
    // then does not run.
    const std::int32_t count = srcRight - srcLeft + 1;
    if (count <= 0) return;
    const std::uint32_t* keepRH = keepRedHigh.data();
    const std::uint32_t* takeRH = takeRedHigh.data();
    const std::uint16_t* keepGB = keepGreenBlue.data();
    const std::uint16_t* takeGB = takeGreenBlue.data();
    for (std::int32_t y = srcTop; y <= srcBottom; ++y) {
        std::uint32_t* d = dst.row(dstY + (y - srcTop)) + dstX;
        const std::uint32_t* s = src.row(y) + srcLeft;
        for (std::int32_t x = 0; x < count; ++x) {
            const std::uint32_t dp = d[x];
            const std::uint32_t sp = s[x];
            // The additions cannot carry into a neighbouring channel: within 0..1 the keep and
            // take entries for 255 sum to at most 255, and beyond that range one of the two is
            // clamped to 0. The shift by 16 leaves a red index below 256 only while the pixel's
            // top byte is zero; otherwise it would run past the 256 entries.
            d[x] = (static_cast<std::uint32_t>(keepGB[dp & 0xFFFF]) + takeGB[sp & 0xFFFF]) |
                   (keepRH[dp >> 16] + takeRH[sp >> 16]);
        }
    }
}

void ChannelBlendTables::blendClipped(Image32& dst, std::int32_t dstX, std::int32_t dstY, const Image32& src,
                                      std::int32_t srcLeft, std::int32_t srcTop, std::int32_t srcRight,
                                      std::int32_t srcBottom) const {
    // The coordinates are by-value parameters, so clipping adjusts local copies and the caller's
    // stay unchanged.
    if (!clipBlitRectToImages(dst, dstX, dstY, src, srcLeft, srcTop, srcRight, srcBottom)) return;
    blendUnclipped(dst, dstX, dstY, src, srcLeft, srcTop, srcRight, srcBottom);
}

void ChannelBlend::setWeights(double red, double green, double blue) {
    if (isCheapTriple(red, green, blue)) {
        // Tables from an earlier triple are kept here, so a later triple that needs tables can
        // refill them without allocating again.
        weightRed = red;
        weightGreen = green;
        weightBlue = blue;
        return;
    }
    if (!tables) {
        // A set whose object or any of its ten arrays is refused is no set: the pointer stays
        // null and the previous weights stay.
        auto* made = new (std::nothrow) ChannelBlendTables;
        if (!made || !made->complete()) {
            delete made;
            return;
        }
        tables = made;
        tables->build(0.0, 0.0, 0.0);
    } else if (red == weightRed && green == weightGreen && blue == weightBlue) {
        // The current weights match and needed tables, so the existing entries are still right.
        // After a cheap triple in between, the comparison fails and the tables are rebuilt.
        return;
    }
    tables->build(red, green, blue);
    ++builds_;
    // Weights are stored after the build, so the table path sees a triple together with its own
    // entries.
    weightRed = red;
    weightGreen = green;
    weightBlue = blue;
}

ChannelBlend::Path ChannelBlend::choosePath() const {
    // Comparison is exact: 0.0, 0.5 and 1.0 have exact double values, and a triple merely close to
    // one of them goes to the tables.
    if (allEqual(weightRed, weightGreen, weightBlue, 0.0)) return Path::Nothing;
    if (allEqual(weightRed, weightGreen, weightBlue, 1.0)) return Path::Copy;
    // Averaging also differs in rounding: white over white stays 255 (127 + 127 + 1), where tables
    // built for 0.5 would give 127 + 127 = 254.
    if (allEqual(weightRed, weightGreen, weightBlue, 0.5)) return Path::Half;
    // Once the tables are released, a triple that needs them blends nothing until setWeights is
    // called again.
    return tables ? Path::Table : Path::Nothing;
}

void ChannelBlend::blendRect(Image32& dst, const Image32& src, std::int32_t left, std::int32_t top,
                             std::int32_t right, std::int32_t bottom) const {
    switch (choosePath()) {
        case Path::Nothing:
            return;
        case Path::Copy:
            // One position serves both images, so the rectangle must lie inside the two of them;
            // blendAt is the variant that clips.
            copyRect(dst, left, top, src, left, top, right, bottom);
            return;
        case Path::Half:
            blendHalfRect(dst, left, top, src, left, top, right, bottom);
            return;
        case Path::Table:
            tables->blendUnclipped(dst, left, top, src, left, top, right, bottom);
            return;
    }
}

void ChannelBlend::blendAt(Image32& dst, std::int32_t dstX, std::int32_t dstY, const Image32& src,
                           std::int32_t srcLeft, std::int32_t srcTop, std::int32_t srcRight,
                           std::int32_t srcBottom) const {
    switch (choosePath()) {
        case Path::Nothing:
            return;
        case Path::Copy:
            copyRectClipped(dst, dstX, dstY, src, srcLeft, srcTop, srcRight, srcBottom);
            return;
        case Path::Half:
            blendHalfRectClipped(dst, dstX, dstY, src, srcLeft, srcTop, srcRight, srcBottom);
            return;
        case Path::Table:
            tables->blendClipped(dst, dstX, dstY, src, srcLeft, srcTop, srcRight, srcBottom);
            return;
    }
}

void ChannelBlend::releaseTables() {
    delete tables;
    // Null makes a repeated release harmless and tells setWeights to allocate afresh, even for an
    // unchanged triple.
    tables = nullptr;
}
