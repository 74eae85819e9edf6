// Bit readers of the entropy-coded data. Both deliver the same bits: the 32-bit reader fetches
// two bytes at a time, the 64-bit reader of the fast path up to eight. At a marker they read
// 1-bits.
#pragma once

#include <cstdint>
#include <cstring>

#include "jpeg/input_buffer.h"

// One byte of entropy-coded data: FF 00 stands for FF; at a marker FF is returned and the marker
// stays unread, so that the decoder reads 1-bits for as long as it asks. Past the end of the
// stream the input is an endless run of end markers, read the same way: as 1-bits. (Taking the
// alternating FF D9 end bytes as data instead would decode them as long runs of coefficients and
// fail a truncated picture part-way instead of delivering all its rows.)
inline std::uint8_t nextEntropyByte(JpegInputBuffer& input) {
    const bool hadData = input.available() > 0 || (input.refillInput(), input.available() > 0);
    if (!hadData) {
        input.noteFillByte();
        return 0xFF;
    }
    const std::uint8_t first = input.nextByte();
    if (first != 0xFF) {
        return first;
    }
    const bool hasNext = input.available() > 0 || (input.refillInput(), input.available() > 0);
    const std::uint8_t next = input.nextByte();
    if (!hasNext) {
        input.pushBack(0xFF);
        input.noteFillByte();
        return 0xFF;
    }
    if (next == 0x00) {
        return 0xFF;
    }
    input.pushBack(next);
    input.pushBack(0xFF);
    input.noteFillByte();
    return 0xFF;
}

class JpegEntropyBitReader32 {
public:
    // Every read checks for itself.
    void ensure(JpegInputBuffer&) {}

    // Drops all buffered bits and starts at the cursor.
    void prime(JpegInputBuffer& input) {
        input.resetFillCount();
        std::uint32_t bytes = 0;
        for (int i = 0; i < 4; ++i) {
            bytes = (bytes << 8) | nextEntropyByte(input);
        }
        bits_ = bytes;
        spareBits_ = 16;
    }

    // The next 16 bits, not consumed.
    std::uint32_t peek16() const { return bits_ >> 16; }

    // Bits fetched and not yet consumed (fill included).
    int bitsHeld() const { return 16 + spareBits_; }

    // The next n bits (1 to 16).
    std::uint32_t get(JpegInputBuffer& input, int n) {
        const std::uint32_t result = bits_ >> (32 - n);
        consume(input, n);
        return result;
    }

    void consume(JpegInputBuffer& input, int n) {
        bits_ <<= n;
        spareBits_ -= n;
        if (spareBits_ <= 0) {
            std::uint32_t pair = static_cast<std::uint32_t>(nextEntropyByte(input)) << 8;
            pair |= nextEntropyByte(input);
            bits_ |= pair << (-spareBits_);
            spareBits_ += 16;
        }
    }

private:
    std::uint32_t bits_ = 0;  // left-aligned: 16 + spareBits_ valid bits
    int spareBits_ = 0;
};

// The fast path's reader: a 64-bit register with the next bits left-aligned. The decoder calls
// `ensure` before each symbol for the bits that symbol can take (a code and its value take at
// most 32 bits) and then consumes without further checks; `ensure` tops the register up with
// whole bytes, as many plain bytes at a time as fit when none of them is FF, else byte by byte
// through nextEntropyByte (so that it never reads past a marker).
//
// Between `hold` and `release` the reader keeps the buffer's cursor in its own state, so that a
// loop holding the reader in a local keeps the cursor in a register too; nothing else may read
// the buffer in between. `prime` leaves the buffer released.
class JpegEntropyBitReader64 {
public:
    // Drops all buffered bits and starts at the cursor.
    void prime(JpegInputBuffer& input) {
        input.resetFillCount();
        register_ = 0;
        validBits_ = 0;
        hold(input);
        refill(input);
        release(input);
    }

    void hold(const JpegInputBuffer& input) {
        cursor_ = input.cursor();
        available_ = input.available();
    }

    // Moves the buffer's cursor past the bytes the reader has taken.
    void release(JpegInputBuffer& input) const {
        input.skip(static_cast<std::int32_t>(cursor_ - input.cursor()));
    }

    // At least 32 bits are valid afterwards. Only while held.
    void ensure(JpegInputBuffer& input) {
        if (validBits_ < 32) {
            refill(input);
        }
    }

    // At least n bits (up to 32) are valid afterwards. Only while held.
    void ensure(JpegInputBuffer& input, int n) {
        if (validBits_ < n) {
            refill(input);
        }
    }

    std::uint32_t peek16() const { return static_cast<std::uint32_t>(register_ >> 48); }

    // Bits fetched and not yet consumed (fill included). Only while released.
    int bitsHeld() const { return validBits_; }

    // The next n bits (1 to 16), not consumed.
    std::uint32_t peek(int n) const { return static_cast<std::uint32_t>(register_ >> (64 - n)); }

    // The next n bits (1 to 16); the caller has made sure that they are held.
    std::uint32_t get(JpegInputBuffer&, int n) {
        const std::uint32_t result = static_cast<std::uint32_t>(register_ >> (64 - n));
        register_ <<= n;
        validBits_ -= n;
        return result;
    }

    void consume(JpegInputBuffer&, int n) {
        register_ <<= n & 63;  // n is at most 16; the mask costs nothing on x86
        validBits_ -= n;
    }

private:
    struct Bits {
        std::uint64_t value;
        int count;
    };

    void refill(JpegInputBuffer& input) {
        if (available_ >= 8 && refillPlain()) {
            return;
        }
        release(input);
        const Bits slow = refillByBytes(register_, validBits_, input);
        register_ = slow.value;
        validBits_ = slow.count;
        hold(input);
    }

    // Eight bytes at the cursor, as many as fit taken at once when none of them is FF; false
    // (nothing taken) when one is.
    bool refillPlain() {
        const int wanted = (64 - validBits_) >> 3;  // whole bytes that fit
        std::uint64_t raw;
        std::memcpy(&raw, cursor_, 8);
        const std::uint64_t bigEndian = __builtin_bswap64(raw);
        // Refills come below 32 valid bits: 4 to 8 bytes are wanted.
        const std::uint64_t used = ~std::uint64_t{0} << (64 - 8 * wanted);
        // Bytes that are FF become 00 here; bytes not taken are forced non-zero.
        const std::uint64_t inverted = ~bigEndian | ~used;
        if (((inverted - 0x0101010101010101ull) & ~inverted & 0x8080808080808080ull) != 0) {
            return false;
        }
        cursor_ += wanted;
        available_ -= wanted;
        register_ |= (bigEndian & used) >> validBits_;
        validBits_ += 8 * wanted;
        return true;
    }

    [[gnu::noinline]] static Bits refillByBytes(std::uint64_t value, int count, JpegInputBuffer& input) {
        while (count <= 56) {
            value |= static_cast<std::uint64_t>(nextEntropyByte(input)) << (56 - count);
            count += 8;
        }
        return {value, count};
    }

    std::uint64_t register_ = 0;  // left-aligned: validBits_ valid bits from bit 63 down
    int validBits_ = 0;
    const std::uint8_t* cursor_ = nullptr;  // the buffer's cursor while held
    std::int32_t available_ = 0;
};
