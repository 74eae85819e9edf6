// Sequential entropy decoding: one MCU row at a time into the coefficient buffer, and restart
// intervals. Clearing is lazy: `coefficientExtent` records how far each block's last decode
// reached, and only a block that held more than its DC is cleared (whole, which is cheaper than
// position by position) before it is decoded again.
#include <algorithm>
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
    const DecodingTable& dc = *scan_.blockDcTable[b];
    const std::int32_t fastDc = dc.fastAc[reader.peek16() >> (16 - fastAcBits)];
    if ((fastDc & (fastAcInSteps | fastAcRunField)) == 0) {
        reader.consume(input, fastDc & 63);
        entropy_.dcPredictor[c] += static_cast<std::uint32_t>(fastDc >> 16);
        return;
    }
    const int dcSize = decodeSymbol(dc, reader, input);
    if (dcSize > 16) {
        raiseDecodeFailure(JpegError::dcSizeOver16);
    }
    if (dcSize != 0) {
        entropy_.dcPredictor[c] += static_cast<std::uint32_t>(extendValue(reader.get(input, dcSize), dcSize));
    }
}

namespace {

// Coefficient data that breaks the code's rules: wrong bits, not wrong structure. Inside a
// restart interval the decoder can pass over it to the next marker.
bool isCorruptDataFailure(JpegError::Code code) {
    return code == JpegError::badCoefficientData || code == JpegError::dcSizeOver16;
}

}  // namespace

void JpegDecoder::decodeMcuRow() {
    if (tables_.restartInterval == 0 || entropy_.restart.dataEnded) {
        decodeMcus(0, scan_.mcusPerScanLine);
        return;
    }
    for (int mcu = 0; mcu < scan_.mcusPerScanLine;) {
        if (entropy_.restart.toGo == 0) {
            processRestart();
            if (entropy_.restart.dataEnded) {
                // Decoded on from the end of the data, as a picture without restarts is.
                decodeMcus(mcu, scan_.mcusPerScanLine - mcu);
                return;
            }
        }
        const int count = std::min(entropy_.restart.toGo, scan_.mcusPerScanLine - mcu);
        if (entropy_.restart.intervalWithoutData) {
            clearMcus(mcu, count);
            entropy_.restart.toGo -= count;
        } else {
            decodeIntervalPart(mcu, count);
        }
        mcu += count;
    }
}

void JpegDecoder::decodeIntervalPart(int first, int count) {
    const std::int32_t toGoBefore = entropy_.restart.toGo;
    try {
        decodeMcus(first, count);
    } catch (const JpegDecodeFailure& failure) {
        if (!isCorruptDataFailure(failure.code)) {
            throw;
        }
        // The loops count the interval down after each MCU they finish: the MCU that failed and
        // the rest of the interval get no data. The next restart marker is sought from the
        // input's position, which is at or before the failing MCU's bytes.
        const int failed = first + (toGoBefore - entropy_.restart.toGo);
        clearMcus(failed, first + count - failed);
        entropy_.restart.toGo = toGoBefore - count;
        entropy_.restart.intervalWithoutData = true;
        ++entropy_.damage.intervalsFilled;
    }
}

void JpegDecoder::clearMcus(int first, int count) {
    const int firstBlock = first * scan_.blocksInMcu;
    const int blocks = count * scan_.blocksInMcu;
    std::memset(coefficientRow_.coefficients + static_cast<std::ptrdiff_t>(firstBlock) * 64, 0, static_cast<std::size_t>(blocks) * 64 * sizeof(std::int16_t));
    for (int b = firstBlock; b < firstBlock + blocks; ++b) {
        coefficientRow_.coefficientExtent[b] = 1;
    }
}

void JpegDecoder::decodeMcus(int first, int count) {
    // The reader goes in and out by value, so that its state stays in registers across the
    // stores into the coefficient buffer. The wide reader is chosen only on the fast path, which
    // always has the scaled tables.
    if (entropy_.wideReader) {
        entropy_.reader64 = decodeMcusFast(entropy_.reader64, first, count);
    } else {
        entropy_.reader32 = scaledDequant_ ? decodeMcusWith<JpegEntropyBitReader32, true>(entropy_.reader32, first, count)
                                    : decodeMcusWith<JpegEntropyBitReader32, false>(entropy_.reader32, first, count);
    }
}

template <typename Reader, bool scaled>
Reader JpegDecoder::decodeMcusWith(Reader reader, int first, int count) {
    JpegInputBuffer& input = input_;
    const int blocksInMcu = scan_.blocksInMcu;
    std::int16_t* const coefficientBase = coefficientRow_.coefficients;
    std::int32_t* const extents = coefficientRow_.coefficientExtent;
    int block = first * blocksInMcu;
    for (int mcu = 0; mcu < count; ++mcu) {
        for (int b = 0; b < blocksInMcu; ++b, ++block) {
            const int c = scan_.mcuMembership[b];
            std::int16_t* coefficients = coefficientBase + block * 64;
            const int oldExtent = extents[block];
            const std::int16_t* quant = tables_.quantTables[frame_.components[c].quantSelector];

            if (oldExtent > 1) {
                std::memset(coefficients, 0, 64 * sizeof(std::int16_t));
            }
            decodeDcDifference(reader, input, b, c);
            coefficients[0] = scaled ? low16(entropy_.dcPredictor[c])
                                     : low16(entropy_.dcPredictor[c] * static_cast<std::uint32_t>(quant[0]));

            const DecodingTable& ac = *scan_.blockAcTable[b];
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
        --entropy_.restart.toGo;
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

JpegEntropyBitReader64 JpegDecoder::decodeMcusFast(JpegEntropyBitReader64 reader, int first, int count) {
    JpegInputBuffer& input = input_;
    const int blocksInMcu = scan_.blocksInMcu;
    std::int16_t* coefficients = coefficientRow_.coefficients + static_cast<std::ptrdiff_t>(first) * blocksInMcu * 64;
    std::int32_t* extent = coefficientRow_.coefficientExtent + first * blocksInMcu;
    // A failure leaves the buffer's cursor where the reader was last held or released: at or
    // before the failing MCU's bytes, with no marker in between.
    reader.hold(input);
    for (int mcu = 0; mcu < count; ++mcu) {
        for (int b = 0; b < blocksInMcu; ++b, coefficients += 64, ++extent) {
            if (*extent > 1) {
                clearBlock(coefficients);
            }
            const int c = scan_.mcuMembership[b];
            decodeDcDifference(reader, input, b, c);
            coefficients[0] = low16(entropy_.dcPredictor[c]);

            const DecodingTable& ac = *scan_.blockAcTable[b];
            int k = 1;
            do {
                // A symbol decoded in steps takes up to 32 bits: it tops up again below.
                reader.ensure(input, fastAcBits);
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
        --entropy_.restart.toGo;
    }
    reader.release(input);
    return reader;
}

void JpegDecoder::finishImage() {
    if (!planes_.inUse) {
        // Without restarts the rest of a scan whose data ran out decodes from the fill.
        if (fillWasDecoded(entropy_.wideReader ? entropy_.reader64.bitsHeld() : entropy_.reader32.bitsHeld())) {
            entropy_.damage.dataEndedEarly = true;
        }
        header_.prime(input_);
        if (readMarker(true) == 0xD9 && !markerWasInInput()) {
            entropy_.damage.endMarkerMissing = true;
        }
    }
    input_.subtractUnread();
}
