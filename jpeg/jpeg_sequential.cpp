// Sequential entropy decoding: one MCU row at a time into the coefficient buffer, and restart
// intervals. Clearing is lazy: `coefficientExtent` records how far each block's last decode
// reached, and only a block that held more than its DC is cleared (whole, which is cheaper than
// position by position) before it is decoded again.
#include <array>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "jpeg/coefficient_runs.h"
#include "jpeg/decode_failure.h"
#include "jpeg/jpeg_decoder.h"
#include "jpeg/jpeg_errors.h"
#include "jpeg/zigzag.h"

template <typename Reader>
void JpegDecoder::decodeDcDifference(Reader& reader, JpegInputBuffer& input, int b, int c) {
    reader.ensure(input);
    // A DC table's sizes read as symbols of run 0 in the one-step table.
    const DecodingTable& dc = *blockDcTable_[b];
    const std::int32_t fastDc = dc.fastAc[reader.peek16() >> (16 - fastAcBits)];
    if ((fastDc & (fastAcInSteps | fastAcRunField)) == 0) {
        reader.consume(input, fastDc & 63);
        dcPredictor_[c] += static_cast<std::uint32_t>(fastDc >> 16);
        return;
    }
    const int dcSize = decodeSymbol(dc, reader, input);
    if (dcSize > 16) {
        raiseDecodeFailure(JpegError::dcSizeOver16);
    }
    if (dcSize != 0) {
        dcPredictor_[c] += static_cast<std::uint32_t>(extendValue(reader.get(input, dcSize), dcSize));
    }
}

void JpegDecoder::decodeMcuRow() {
    // The reader goes in and out by value, so that its state stays in registers across the
    // stores into the coefficient buffer. The wide reader is chosen only on the fast path, which
    // always has the scaled tables.
    if (wideReader_) {
        entropy64_ = decodeMcuRowFast(entropy64_);
    } else {
        entropy32_ = scaledDequant_ ? decodeMcuRowWith<JpegEntropyBitReader32, true>(entropy32_)
                                    : decodeMcuRowWith<JpegEntropyBitReader32, false>(entropy32_);
    }
}

template <typename Reader, bool scaled>
Reader JpegDecoder::decodeMcuRowWith(Reader reader) {
    JpegInputBuffer& input = input_;
    const int mcus = mcusPerScanLine_;
    const int blocksInMcu = blocksInMcu_;
    std::int16_t* const coefficientBase = coefficients_;
    std::int32_t* const extents = coefficientExtent_;
    int block = 0;
    for (int mcu = 0; mcu < mcus; ++mcu) {
        if (restartInterval_ != 0 && restartsToGo_ == 0) {
            reader = processRestart<Reader>();
        }
        for (int b = 0; b < blocksInMcu; ++b, ++block) {
            const int c = mcuMembership_[b];
            std::int16_t* coefficients = coefficientBase + block * 64;
            const int oldExtent = extents[block];
            const std::int16_t* quant = quantTables_[components_[c].quantSelector];

            if (oldExtent > 1) {
                std::memset(coefficients, 0, 64 * sizeof(std::int16_t));
            }
            decodeDcDifference(reader, input, b, c);
            coefficients[0] = scaled ? low16(dcPredictor_[c])
                                     : low16(dcPredictor_[c] * static_cast<std::uint32_t>(quant[0]));

            const DecodingTable& ac = *blockAcTable_[b];
            int k = 1;
            while (k < 64) {
                reader.ensure(input);
                const std::int32_t fast = ac.fastAc[reader.peek16() >> (16 - fastAcBits)];
                if ((fast & fastAcNoValue) != 0) {
                    reader.consume(input, fast & 63);
                    if (((fast >> 8) & 15) != 15) {
                        break;  // end of block
                    }
                    k = afterSixteenZeros(k);
                    continue;
                }
                if ((fast & fastAcInSteps) == 0) {
                    k = afterZeroRun(k, (fast >> 8) & 15);
                    reader.consume(input, fast & 63);
                    const std::uint32_t value = static_cast<std::uint32_t>(fast >> 16);
                    coefficients[zigzagToNatural[k]] =
                        scaled ? low16(value) : low16(value * static_cast<std::uint32_t>(quant[k]));
                    ++k;
                    continue;
                }
                const int rs = decodeSymbol(ac, reader, input);
                const int r = rs >> 4;
                const int s = rs & 15;
                if (s != 0) {
                    k = afterZeroRun(k, r);
                    const std::int32_t value = extendValue(reader.get(input, s), s);
                    coefficients[zigzagToNatural[k]] =
                        scaled ? low16(static_cast<std::uint32_t>(value))
                               : low16(static_cast<std::uint32_t>(value) * static_cast<std::uint32_t>(quant[k]));
                    ++k;
                } else if (r == 15) {
                    k = afterSixteenZeros(k);
                } else {
                    break;
                }
            }
            extents[block] = k;
        }
        --restartsToGo_;
    }
    return reader;
}

namespace {

// The zig-zag order with the positions a zero run can reach past the end of a block (up to
// 63 + 15) sent to the last position. The fast loop stores there before it checks the block's
// end, and a block that went past it fails the decode, so nothing stored there is ever used.
constexpr std::array<std::uint8_t, 80> zigzagWithOverrun = [] {
    std::array<std::uint8_t, 80> table{};
    for (int k = 0; k < 80; ++k) {
        table[k] = k < 64 ? zigzagToNatural[k] : 63;
    }
    return table;
}();

inline void clearBlock(std::int16_t* coefficients) {
#if defined(__SSE2__)
    const __m128i zero = _mm_setzero_si128();
    for (int i = 0; i < 8; ++i) {
        _mm_storeu_si128(reinterpret_cast<__m128i*>(coefficients + 8 * i), zero);
    }
#else
    std::memset(coefficients, 0, 64 * sizeof(std::int16_t));
#endif
}

}  // namespace

JpegEntropyBitReader64 JpegDecoder::decodeMcuRowFast(JpegEntropyBitReader64 reader) {
    JpegInputBuffer& input = input_;
    const int mcus = mcusPerScanLine_;
    const int blocksInMcu = blocksInMcu_;
    std::int16_t* coefficients = coefficients_;
    std::int32_t* extent = coefficientExtent_;
    // How far the reader reads ahead decides where the search for a restart marker starts, which
    // matters on damaged data. With restart intervals the reader keeps 32 bits in hand before
    // every symbol; without them only what the one-step table needs (fewer top-ups).
    const int bitsBeforeSymbol = restartInterval_ != 0 ? 32 : fastAcBits;
    reader.hold(input);
    for (int mcu = 0; mcu < mcus; ++mcu) {
        if (restartInterval_ != 0 && restartsToGo_ == 0) {
            reader.release(input);
            reader = processRestart<JpegEntropyBitReader64>();
            reader.hold(input);
        }
        for (int b = 0; b < blocksInMcu; ++b, coefficients += 64, ++extent) {
            if (*extent > 1) {
                clearBlock(coefficients);
            }
            const int c = mcuMembership_[b];
            decodeDcDifference(reader, input, b, c);
            coefficients[0] = low16(dcPredictor_[c]);

            const DecodingTable& ac = *blockAcTable_[b];
            int k = 1;
            do {
                // A symbol decoded in steps takes up to 32 bits: it tops up again below.
                reader.ensure(input, bitsBeforeSymbol);
                const std::int32_t fast = ac.fastAc[reader.peek(fastAcBits)];
                if ((fast & (fastAcNoValue | fastAcInSteps)) == 0) [[likely]] {
                    k += (fast >> 8) & 15;
                    reader.consume(input, fast & 63);
                    coefficients[zigzagWithOverrun[k]] = static_cast<std::int16_t>(fast >> 16);
                    ++k;
                    continue;
                }
                if ((fast & fastAcInSteps) == 0) {
                    reader.consume(input, fast & 63);
                    if ((fast & fastAcRunField) != fastAcRunField) {
                        break;  // end of block
                    }
                    k += 16;
                    continue;
                }
                reader.ensure(input);
                const int rs = decodeSymbol(ac, reader, input);
                const int r = rs >> 4;
                const int s = rs & 15;
                if (s != 0) {
                    k += r;
                    const std::int32_t value = extendValue(reader.get(input, s), s);
                    coefficients[zigzagWithOverrun[k]] = low16(static_cast<std::uint32_t>(value));
                    ++k;
                } else if (r == 15) {
                    k += 16;
                } else {
                    break;
                }
            } while (k < 64);
            // A zero run that left the block took k past 64.
            if (k > 64) {
                raiseDecodeFailure(JpegError::badCoefficientData);
            }
            *extent = k;
        }
        --restartsToGo_;
    }
    reader.release(input);
    return reader;
}

template <typename Reader>
Reader JpegDecoder::processRestart() {
    // At most 1536 bytes to the marker, FF fill bytes included.
    int budget = 1536;
    std::uint8_t byte = input_.nextByte();
    while (byte != 0xFF) {
        if (--budget == 0) {
            raiseDecodeFailure(JpegError::badRestartMarker);
        }
        byte = input_.nextByte();
    }
    while (byte == 0xFF) {
        if (--budget == 0) {
            raiseDecodeFailure(JpegError::badRestartMarker);
        }
        byte = input_.nextByte();
    }
    if (byte != 0xD0 + nextRestartNumber_) {
        raiseDecodeFailure(JpegError::badRestartMarker);
    }
    for (std::uint32_t& predictor : dcPredictor_) {
        predictor = 0;
    }
    restartsToGo_ = restartInterval_;
    nextRestartNumber_ = (nextRestartNumber_ + 1) & 7;
    endOfBandRun_ = 0;
    Reader reader;
    reader.prime(input_);
    return reader;
}

template JpegEntropyBitReader32 JpegDecoder::processRestart<JpegEntropyBitReader32>();

void JpegDecoder::finishImage() {
    if (!progressive_) {
        header_.prime(input_);
        readMarker();
    }
    input_.subtractUnread();
}
