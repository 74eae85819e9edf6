// The painter's row stretch: the 256-bit form against the pixel-by-pixel one and against the
// pixels worked out one by one, for every class of scale, spans starting inside the row and
// ending at its last pixel, and every pixel size, with guard bytes around the output. The source
// row is a block of its own, exactly as long as may be read, so that a wide load reaching past
// it is caught under AddressSanitizer.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "platform/portable/hosts/row_stretch.h"
#include "shared/processor_lanes.h"

namespace {

using portable::RowSampling;

constexpr std::uint8_t guard = 0xEE;
constexpr int guardBytes = 40;  // more than a 256-bit store

struct Scale {
    const char* what;
    int source, output;  // the whole row's sizes: output pixel o shows source pixel o x source / output
};

const Scale scales[] = {
    {"shrunk a little: eights reach seven or eight pixels on", 720, 700},
    {"shrunk to two thirds", 720, 480},
    {"shrunk nine to two", 450, 100},
    {"unscaled", 720, 720},
    {"720 to 800", 720, 800},
    {"720 to 1920", 720, 1920},
    {"720 to 3840", 720, 3840},
    {"twice", 100, 200},
    {"four times", 90, 360},
    {"nine times", 30, 270},  // more than eight: one source pixel fills an eight and more
    {"thirteen times", 20, 260},
};

struct Span {
    const char* what;
    int first;  // the first output pixel formed, from the row's start
    int count;  // output pixels formed; -1: to the row's end
};

const Span spans[] = {
    {"the whole row", 0, -1},
    {"from inside the row to its end", 13, -1},
    {"inside the row", 7, 41},
    {"fewer than eight", 3, 5},
    {"one pixel", 0, 1},
    {"the last nine", -9, -1},
};

std::vector<std::uint8_t> sourceRow(int pixels, int bytes) {
    std::vector<std::uint8_t> row(static_cast<std::size_t>(pixels) * static_cast<std::size_t>(bytes));
    std::uint32_t state = 12345;
    for (auto& b : row) b = static_cast<std::uint8_t>((state = state * 1103515245u + 12345u) >> 23);
    return row;
}

TEST(RowStretch, EveryFormWritesTheSourcePixelEachColumnNamesAndNothingElse) {
    std::vector<bool> forms{false};
    if (processorHasWideLanes()) forms.push_back(true);
    for (const Scale& scale : scales)
        for (const Span& span : spans)
            for (int bytes = 1; bytes <= 4; ++bytes)
                for (bool wide : forms) {
                    SCOPED_TRACE(std::string(scale.what) + ", " + span.what + ", " + std::to_string(bytes) +
                                 " bytes, " + (wide ? "wide" : "pixel by pixel"));
                    const int first = span.first >= 0 ? span.first : scale.output + span.first;
                    const int count = span.count >= 0 ? span.count : scale.output - first;
                    // The columns as the painter gives them: from the first source pixel shown.
                    const auto sourceOf = [&](int o) { return static_cast<int>(static_cast<long long>(o) * scale.source / scale.output); };
                    const int firstSource = sourceOf(first);
                    std::vector<int> columns(static_cast<std::size_t>(count));
                    for (int i = 0; i < count; ++i) columns[static_cast<std::size_t>(i)] = sourceOf(first + i) - firstSource;
                    // What may be read: the rest of the row, or only the pixels shown when the
                    // span ends inside it (a converted row holds no more).
                    const int readable = span.count < 0 ? scale.source - firstSource : columns.back() + 1;
                    const std::vector<std::uint8_t> source = sourceRow(readable, bytes);

                    RowSampling sampling;
                    sampling.columns = columns.data();
                    sampling.count = count;
                    sampling.readable = readable;
                    std::vector<int> lanes;
                    if (wide) {
                        ASSERT_TRUE(portable::planWideSampling(sampling, lanes));
                    }
                    std::vector<std::uint8_t> out(static_cast<std::size_t>(count * bytes + 2 * guardBytes), guard);
                    portable::stretchRow(source.data(), sampling, bytes, out.data() + guardBytes, wide);

                    for (int i = 0; i < guardBytes; ++i) {
                        ASSERT_EQ(out[static_cast<std::size_t>(i)], guard) << "guard byte " << i << " before";
                        ASSERT_EQ(out[out.size() - 1 - static_cast<std::size_t>(i)], guard) << "guard byte " << i << " after";
                    }
                    for (int i = 0; i < count; ++i)
                        ASSERT_EQ(std::memcmp(out.data() + guardBytes + i * bytes,
                                              source.data() + static_cast<std::size_t>(columns[static_cast<std::size_t>(i)]) * bytes,
                                              static_cast<std::size_t>(bytes)),
                                  0)
                            << "output pixel " << i << " (source pixel " << columns[static_cast<std::size_t>(i)] << ")";
                }
}

}  // namespace
