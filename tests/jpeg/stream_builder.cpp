/*
 * Writes JPEG streams piece by piece into one public byte vector. Header calls go through segment,
 * which adds the marker and length, while entropy data goes through bits, which collects single
 * bits and passes full bytes on with stuffing. The two paths share the vector but not the pending
 * bits, so flush must come between entropy data and a following marker; restartMarker does this
 * itself. Calls return the builder so that they can be chained in stream order.
 */
#include "tests/jpeg/stream_builder.h"

JpegStreamBuilder& JpegStreamBuilder::raw(std::initializer_list<std::uint8_t> values) {
    bytes.insert(bytes.end(), values.begin(), values.end());
    return *this;
}

JpegStreamBuilder& JpegStreamBuilder::segment(std::uint8_t marker, const std::vector<std::uint8_t>& payload) {
    // The length counts its own two bytes but not the marker: a 65-byte payload gives 67, written
    // 00 43. Payloads over 65533 bytes don't fit the field.
    const std::size_t length = payload.size() + 2;
    raw({0xFF, marker, static_cast<std::uint8_t>(length >> 8), static_cast<std::uint8_t>(length)});
    bytes.insert(bytes.end(), payload.begin(), payload.end());
    return *this;
}

JpegStreamBuilder& JpegStreamBuilder::quantTable(int destination, std::uint8_t value) {
    // One leading byte plus 64 entries. A destination of 0 to 3 leaves the high four bits 0, which
    // declares 8-bit entries.
    std::vector<std::uint8_t> payload(65, value);
    payload[0] = static_cast<std::uint8_t>(destination);
    return segment(0xDB, payload);
}

JpegStreamBuilder& JpegStreamBuilder::frame(std::uint8_t marker, int width, int height, const std::vector<TestComponent>& components) {
    // The leading 8 is the sample precision, and height comes before width. A width of 300 is
    // written 01 2C.
    std::vector<std::uint8_t> payload = {8, static_cast<std::uint8_t>(height >> 8), static_cast<std::uint8_t>(height),
                                         static_cast<std::uint8_t>(width >> 8), static_cast<std::uint8_t>(width),
                                         static_cast<std::uint8_t>(components.size())};
    for (const TestComponent& c : components) {
        payload.push_back(static_cast<std::uint8_t>(c.id));
        payload.push_back(static_cast<std::uint8_t>(c.h << 4 | c.v));
        payload.push_back(static_cast<std::uint8_t>(c.quantSelector));
    }
    return segment(marker, payload);
}

JpegStreamBuilder& JpegStreamBuilder::identityHuffmanTable(int tableClass, int destination) {
    std::vector<std::uint8_t> payload(17, 0);
    payload[0] = static_cast<std::uint8_t>(tableClass << 4 | destination);
    // Index 8 is the count for length 8 because index 0 holds class and destination. The remaining
    // 8-bit code, all ones, is reserved in JPEG, so symbol 0xFF can't be written with this table.
    payload[8] = 255;  // 255 codes of 8 bits: symbol s gets code s
    for (int s = 0; s < 255; ++s) {
        payload.push_back(static_cast<std::uint8_t>(s));
    }
    return segment(0xC4, payload);
}

JpegStreamBuilder& JpegStreamBuilder::restartInterval(int mcus) {
    return segment(0xDD, {static_cast<std::uint8_t>(mcus >> 8), static_cast<std::uint8_t>(mcus)});
}

JpegStreamBuilder& JpegStreamBuilder::scan(const std::vector<TestScanComponent>& components, int ss, int se, int ah, int al) {
    std::vector<std::uint8_t> payload = {static_cast<std::uint8_t>(components.size())};
    for (const TestScanComponent& c : components) {
        payload.push_back(static_cast<std::uint8_t>(c.id));
        payload.push_back(static_cast<std::uint8_t>(c.dcTable << 4 | c.acTable));
    }
    payload.push_back(static_cast<std::uint8_t>(ss));
    payload.push_back(static_cast<std::uint8_t>(se));
    payload.push_back(static_cast<std::uint8_t>(ah << 4 | al));
    return segment(0xDA, payload);
}

// Ends right after the scan header, so the next call can be a DC difference. Both Huffman tables
// use destination 0, which the scan selects.
JpegStreamBuilder& JpegStreamBuilder::greyBaselineHeader(int width, int height, std::uint8_t quant) {
    return soi()
        .quantTable(0, quant)
        .frame(0xC0, width, height, {{1, 1, 1, 0}})
        .identityHuffmanTable(0, 0)
        .identityHuffmanTable(1, 0)
        .scan({{1, 0, 0}});
}

void JpegStreamBuilder::byte(std::uint8_t value) {
    bytes.push_back(value);
    // A zero after FF marks it as data; otherwise a decoder would look for a marker there. raw
    // skips this step, which is why markers go through it.
    if (value == 0xFF) {
        bytes.push_back(0x00);
    }
}

JpegStreamBuilder& JpegStreamBuilder::bits(std::uint32_t value, int count) {
    for (int i = count - 1; i >= 0; --i) {
        // Bits left over stay in pending_ for the next call, so a code may straddle bytes.
        pending_ = (pending_ << 1) | ((value >> i) & 1u);
        if (++pendingBits_ == 8) {
            byte(static_cast<std::uint8_t>(pending_));
            pending_ = 0;
            pendingBits_ = 0;
        }
    }
    return *this;
}

int valueSize(int value) {
    int magnitude = value < 0 ? -value : value;
    int size = 0;
    while (magnitude != 0) {
        ++size;
        magnitude >>= 1;
    }
    return size;
}

std::uint32_t valueBits(int value) {
    const int size = valueSize(value);
    // Negative values are stored as value + 2^size - 1, which makes their top bit 0. For example,
    // -3 has size 2 and becomes 00, and -4 has size 3 and becomes 011.
    return value >= 0 ? static_cast<std::uint32_t>(value) : static_cast<std::uint32_t>(value + (1 << size) - 1);
}

JpegStreamBuilder& JpegStreamBuilder::acValue(int run, int value) {
    const int size = valueSize(value);
    // Run and size must each fit in four bits. acValue(2, -3) writes symbol 0x22 and the bits 00;
    // acValue(15, 0) writes 0xF0, a run of 16 zeros with no value bits.
    symbol(static_cast<std::uint8_t>(run << 4 | size));
    return size > 0 ? bits(valueBits(value), size) : *this;
}

JpegStreamBuilder& JpegStreamBuilder::dcValue(int value) {
    const int size = valueSize(value);
    symbol(static_cast<std::uint8_t>(size));
    return size > 0 ? bits(valueBits(value), size) : *this;
}

JpegStreamBuilder& JpegStreamBuilder::flush() {
    // Stops when bits empties the pending byte, so aligned data gets no padding. Pending 101
    // becomes 10111111.
    while (pendingBits_ != 0) {
        bits(1, 1);
    }
    return *this;
}

JpegStreamBuilder& JpegStreamBuilder::restartMarker(int n) {
    flush();
    // n must be 0 to 7; it isn't wrapped here, so the caller keeps the cycle.
    return raw({0xFF, static_cast<std::uint8_t>(0xD0 + n)});
}
