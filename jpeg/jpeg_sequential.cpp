// Sequential entropy decoding: one MCU row at a time into the coefficient buffer, with lazy
// clearing of the positions the previous row left non-zero, and restart intervals.
#include <algorithm>

#include "jpeg/decode_failure.h"
#include "jpeg/jpeg_decoder.h"
#include "jpeg/jpeg_errors.h"
#include "jpeg/zigzag.h"

namespace {

inline std::int16_t low16(std::uint32_t v) {
    return static_cast<std::int16_t>(static_cast<std::uint16_t>(v));
}

// Clears the zig-zag positions [from, to) of a block.
inline void clearPositions(std::int16_t* block, int from, int to) {
    for (int j = from; j < to; ++j) {
        block[zigzagToNatural[j]] = 0;
    }
}

}  // namespace

void JpegDecoder::decodeMcuRow() {
    if (wideReader_) {
        decodeMcuRowWith(entropy64_);
    } else {
        decodeMcuRowWith(entropy32_);
    }
}

template <typename Reader>
void JpegDecoder::decodeMcuRowWith(Reader& reader) {
    JpegInputBuffer& input = input_;
    const bool scaled = scaledDequant_;
    int block = 0;
    for (int mcu = 0; mcu < mcusPerScanLine_; ++mcu) {
        if (restartInterval_ != 0 && restartsToGo_ == 0) {
            processRestart(reader);
        }
        for (int b = 0; b < blocksInMcu_; ++b, ++block) {
            const int c = mcuMembership_[b];
            std::int16_t* coefficients = coefficients_ + block * 64;
            const int oldExtent = coefficientExtent_[block];
            const std::int16_t* quant = quantTables_[components_[c].quantSelector];

            const int dcSize = decodeHuffmanSymbol(*blockDcTable_[b], reader, input);
            if (dcSize > 16) {
                raiseDecodeFailure(JpegError::dcSizeOver16);
            }
            if (dcSize != 0) {
                dcPredictor_[c] += static_cast<std::uint32_t>(extendValue(reader.get(input, dcSize), dcSize));
            }
            coefficients[0] = scaled ? low16(dcPredictor_[c])
                                     : low16(dcPredictor_[c] * static_cast<std::uint32_t>(quant[0]));

            const HuffmanDecodingTable& ac = *blockAcTable_[b];
            int k = 1;
            while (k < 64) {
                const std::int32_t fast = ac.fastAc[reader.peek16() >> 7];
                if (fast != 0) {
                    const int r = (fast >> 8) & 15;
                    if (k + r > 63) {
                        raiseDecodeFailure(JpegError::badCoefficientData);
                    }
                    if (k < oldExtent) {
                        clearPositions(coefficients, k, std::min(k + r, oldExtent));
                    }
                    k += r;
                    reader.consume(input, fast & 0xFF);
                    const std::uint32_t value = static_cast<std::uint32_t>(fast >> 16);
                    coefficients[zigzagToNatural[k]] =
                        scaled ? low16(value) : low16(value * static_cast<std::uint32_t>(quant[k]));
                    ++k;
                    continue;
                }
                const int rs = decodeHuffmanSymbol(ac, reader, input);
                const int r = rs >> 4;
                const int s = rs & 15;
                if (s != 0) {
                    if (k + r > 63) {
                        raiseDecodeFailure(JpegError::badCoefficientData);
                    }
                    if (k < oldExtent) {
                        clearPositions(coefficients, k, std::min(k + r, oldExtent));
                    }
                    k += r;
                    const std::int32_t value = extendValue(reader.get(input, s), s);
                    coefficients[zigzagToNatural[k]] =
                        scaled ? low16(static_cast<std::uint32_t>(value))
                               : low16(static_cast<std::uint32_t>(value) * static_cast<std::uint32_t>(quant[k]));
                    ++k;
                } else if (r == 15) {
                    if (k + 15 > 63) {
                        raiseDecodeFailure(JpegError::badCoefficientData);
                    }
                    if (k < oldExtent) {
                        clearPositions(coefficients, k, std::min(k + 16, oldExtent));
                    }
                    k += 16;
                } else {
                    break;
                }
            }
            if (k < oldExtent) {
                clearPositions(coefficients, k, oldExtent);
            }
            coefficientExtent_[block] = k;
        }
        --restartsToGo_;
    }
}

template <typename Reader>
void JpegDecoder::processRestart(Reader& reader) {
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
    reader.prime(input_);
}

template void JpegDecoder::processRestart<JpegEntropyBitReader32>(JpegEntropyBitReader32&);

void JpegDecoder::finishImage() {
    if (!progressive_) {
        header_.prime(input_);
        readMarker();
    }
    input_.subtractUnread();
}
