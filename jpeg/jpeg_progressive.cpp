// Progressive decoding: every scan up to EOI into whole-image coefficient planes (DC first and
// refinement, AC first and refinement with end-of-band runs), then one MCU row at a time out of
// the planes.
#include "jpeg/coefficient_runs.h"
#include "jpeg/decode_failure.h"
#include "jpeg/jpeg_decoder.h"
#include "jpeg/jpeg_errors.h"
#include "jpeg/zigzag.h"

namespace {

// Decodes a progressive picture in two phases: scans gather coefficients in whole-image planes,
// then MCU rows are copied out of them. decodeProgressiveScans allocates the planes and, for each
// scan, parses the header, sets up the tables and walks the blocks with one of four routines.
// Later scans refine what earlier ones stored, so no block is complete before EOI. The end-of-band
// run, DC predictors and restart count carry over from block to block. At EOI the scan state is
// switched to all components, which copyProgressiveMcuRow relies on.
inline std::uint32_t shiftedValue(std::int32_t value, int shift) {
    return static_cast<std::uint32_t>(value) << shift;
}

// Where block (x, y) sits among its plane's blocks; a block outside the plane fails the decode.
template <typename Plane>
std::size_t blockIndex(const Plane& plane, int x, int y) {
    if (x >= plane.widthInBlocks || y >= plane.heightInBlocks) {
        raiseDecodeFailure(JpegError::blockOutOfRange);
    }
    // Computed in size_t rather than int because a plane can be large. In a plane 4 blocks wide,
    // block (1, 2) has index 9.
    return static_cast<std::size_t>(y) * static_cast<std::size_t>(plane.widthInBlocks) + static_cast<std::size_t>(x);
}

// The number of bands an end-of-band symbol of run r covers: 2^r plus r more bits.
template <typename Reader, typename Input>
std::int32_t endOfBandRunLength(int r, Reader& reader, Input& input) {
    std::int32_t length = 1 << r;
    // With r = 0 no bits are read and the run is the current block alone. With r = 3 and bits 101
    // it is 8 + 5 = 13. Callers take r = 15 as sixteen zeros, so 32767 is the longest run.
    if (r > 0) {
        length += static_cast<std::int32_t>(reader.get(input, r));
    }
    return length;
}

}  // namespace

void JpegDecoder::allocatePlanes() {
    for (int c = 0; c < componentCount_; ++c) {
        CoefficientPlanes& plane = planes_[c];
        // Sized in whole MCUs, because an interleaved scan also codes the padding blocks at the
        // right and bottom edges.
        plane.widthInBlocks = components_[c].hSamp * mcusPerRow_;
        plane.heightInBlocks = components_[c].vSamp * mcuRows_;
        const std::size_t blocks = static_cast<std::size_t>(plane.widthInBlocks) * static_cast<std::size_t>(plane.heightInBlocks);
        plane.dc = static_cast<std::int16_t*>(allocateBlock(blocks * sizeof(std::int16_t)));
        // Refinement tests what a coefficient already holds, so these blocks must be zero before
        // the first scan. Position 0 of each block stays unused, since the DC has its own array.
        plane.ac = static_cast<std::int16_t*>(allocateBlock(blocks * 64 * sizeof(std::int16_t)));
        planeRow_[c] = 0;
    }
}

void JpegDecoder::decodeProgressiveScans() {
    allocatePlanes();
    for (;;) {
        const int marker = readMarker();
        if (marker == 0xD9) {
            break;
        }
        if (marker != 0xDA) {
            raiseDecodeFailure(JpegError::unexpectedMarker);
        }
        parseScanHeader();
        setUpScan();
        // A DC scan must be exactly 0..0 and may interleave components; an AC scan covers a band
        // within 1..63 of one component. So 0..5 fails and 1..5 passes. The limit of 63 also keeps
        // k inside the zig-zag table.
        if (spectralStart_ > spectralEnd_ || spectralEnd_ > 63 || (spectralStart_ == 0 && spectralEnd_ != 0) ||
            (spectralStart_ > 0 && scanComponentCount_ != 1)) {
            raiseDecodeFailure(JpegError::badProgressiveScan);
        }
        // A refinement scan adds exactly one bit: 2 to 1 is accepted, 2 to 0 is not. A first scan,
        // with approxHigh_ 0, may start at any bit.
        if (approxHigh_ != 0 && approxLow_ != approxHigh_ - 1) {
            raiseDecodeFailure(JpegError::badSuccessiveApproximation);
        }
        walkProgressiveScan();
        header_.prime(input_);
    }
    // The output walks all components in frame order.
    scanComponentCount_ = componentCount_;
    for (int c = 0; c < componentCount_; ++c) {
        scanComponents_[c] = c;
    }
    // The geometry still describes the last scan, often a single component, so it is computed
    // again for the rows that are copied out.
    computeScanGeometry();
}

void JpegDecoder::walkProgressiveScan() {
    using BlockRoutine = void (JpegDecoder::*)(int, int, int);
    BlockRoutine routine;
    // The band and bit positions are fixed for the whole scan, so the routine is chosen once,
    // outside the block loops.
    if (spectralStart_ == 0) {
        routine = approxHigh_ == 0 ? &JpegDecoder::decodeDcFirst : &JpegDecoder::decodeDcRefine;
    } else {
        routine = approxHigh_ == 0 ? &JpegDecoder::decodeAcFirst : &JpegDecoder::decodeAcRefine;
    }
    for (int row = 0; row < mcuRowsInScan_; ++row) {
        for (int mcu = 0; mcu < mcusPerScanLine_; ++mcu) {
            // Tested before an MCU rather than after it, so that no restart marker is expected
            // behind the scan's last MCU.
            if (restartInterval_ != 0 && restartsToGo_ == 0) {
                entropy32_ = processRestart<JpegEntropyBitReader32>();
            }
            // With one component an MCU is a single block, whatever the sampling factors, and the
            // loops cover the component's own block grid.
            if (scanComponentCount_ == 1) {
                (this->*routine)(scanComponents_[0], mcu, row);
            } else {
                for (int i = 0; i < scanComponentCount_; ++i) {
                    const int c = scanComponents_[i];
                    const int h = components_[c].hSamp;
                    const int v = components_[c].vSamp;
                    // Blocks are coded row by row inside the MCU. With h = 2, MCU 3 covers columns
                    // 6 and 7.
                    for (int dy = 0; dy < v; ++dy) {
                        for (int dx = 0; dx < h; ++dx) {
                            (this->*routine)(c, mcu * h + dx, row * v + dy);
                        }
                    }
                }
            }
            --restartsToGo_;
        }
    }
}

void JpegDecoder::decodeDcFirst(int c, int x, int y) {
    CoefficientPlanes& plane = planes_[c];
    const std::size_t at = blockIndex(plane, x, y);
    const int size = decodeSymbol(*decodingTables_[components_[c].dcSelector], entropy32_, input_);
    if (size > 16) {
        raiseDecodeFailure(JpegError::dcSizeOver16);
    }
    if (size != 0) {
        dcPredictor_[c] += static_cast<std::uint32_t>(extendValue(entropy32_.get(input_, size), size));
    }
    // The predictor is kept unshifted, since the next difference applies to it; only the stored
    // value is shifted. Predictor 10, difference 5 and approxLow_ 1 store 30.
    plane.dc[at] = low16(dcPredictor_[c] << approxLow_);
}

void JpegDecoder::decodeDcRefine(int c, int x, int y) {
    CoefficientPlanes& plane = planes_[c];
    // Refinement sends one raw bit per block, without a Huffman code or prediction.
    if (entropy32_.get(input_, 1) == 0) {
        return;
    }
    std::int16_t& entry = plane.dc[blockIndex(plane, x, y)];
    // Setting the bit is right for negative values too, in two's complement: at bit 0, 30 becomes
    // 31 and -4 becomes -3.
    entry = low16(static_cast<std::uint16_t>(entry) | (1u << approxLow_));
}

void JpegDecoder::decodeAcFirst(int c, int x, int y) {
    // A block inside an end-of-band run has no bits of its own in a first scan.
    if (endOfBandRun_ > 0) {
        --endOfBandRun_;
        return;
    }
    CoefficientPlanes& plane = planes_[c];
    std::int16_t* block = plane.ac + blockIndex(plane, x, y) * 64;
    const DecodingTable& table = *decodingTables_[components_[c].acSelector];
    for (int k = spectralStart_; k <= spectralEnd_;) {
        const int rs = decodeSymbol(table, entropy32_, input_);
        const int r = rs >> 4;
        const int s = rs & 15;
        if (s != 0) {
            k = afterZeroRun(k, r);
            // For rs = 0x22 at k = 5, positions 5 and 6 stay zero and the value goes to 7. Bits 00
            // of size 2 mean -3, stored as -12 when approxLow_ is 2.
            block[zigzagToNatural[k]] = low16(shiftedValue(extendValue(entropy32_.get(input_, s), s), approxLow_));
            ++k;
        } else if (r == 15) {
            k = afterSixteenZeros(k);
        } else {
            // This block is the first of the run, so only the others remain to be skipped.
            endOfBandRun_ = endOfBandRunLength(r, entropy32_, input_) - 1;
            return;
        }
    }
}

void JpegDecoder::decodeAcRefine(int c, int x, int y) {
    CoefficientPlanes& plane = planes_[c];
    std::int16_t* block = plane.ac + blockIndex(plane, x, y) * 64;
    const std::int32_t plus = 1 << approxLow_;
    const std::int32_t minus = static_cast<std::int32_t>(shiftedValue(-1, approxLow_));
    // A correction bit refines a coefficient that already has a value.
    auto refine = [&](std::int16_t& coefficient) {
        // The correction moves the value away from zero: with plus = 2, 12 becomes 14 and -12
        // becomes -14. The mask test keeps a bit that is already set from being added twice.
        if (entropy32_.get(input_, 1) != 0 && (coefficient & plus) == 0) {
            coefficient = low16(static_cast<std::uint32_t>(coefficient + (coefficient >= 0 ? plus : minus)));
        }
    };
    int k = spectralStart_;
    if (endOfBandRun_ == 0) {
        const DecodingTable& table = *decodingTables_[components_[c].acSelector];
        while (k <= spectralEnd_) {
            const int rs = decodeSymbol(table, entropy32_, input_);
            int r = rs >> 4;
            const int s = rs & 15;
            std::int32_t newValue = 0;
            if (s == 1) {
                // A coefficient that becomes non-zero here has magnitude one at this bit, so only
                // its sign is sent. It is read now because it precedes the correction bits of the
                // coefficients passed on the way.
                newValue = entropy32_.get(input_, 1) != 0 ? plus : minus;
            } else if (s == 0) {
                if (r != 15) {
                    // Unlike in decodeAcFirst, this block stays counted: the tail below finishes
                    // its band and then takes it off the run.
                    endOfBandRun_ = endOfBandRunLength(r, entropy32_, input_);
                    break;
                }
            } else {
                raiseDecodeFailure(JpegError::badCoefficientData);
            }
            while (k <= spectralEnd_) {
                std::int16_t& coefficient = block[zigzagToNatural[k]];
                // Only zero coefficients count towards the run; the others each take a correction
                // bit. With r = 1 over 0, 4, 0, the 4 is refined and the new value lands on the
                // second zero.
                if (coefficient != 0) {
                    refine(coefficient);
                } else {
                    if (--r < 0) {
                        break;
                    }
                }
                ++k;
            }
            // newValue is 0 after a run of sixteen zeros, where the last zero is just stepped
            // over. k reaches 64 if the block ends before the run does.
            if (newValue != 0 && k < 64) {
                block[zigzagToNatural[k]] = low16(static_cast<std::uint32_t>(newValue));
            }
            ++k;
        }
    }
    if (endOfBandRun_ > 0) {
        // Coefficients with a value still have correction bits inside an end-of-band run; leaving
        // them unread would shift every later symbol.
        for (; k <= spectralEnd_; ++k) {
            std::int16_t& coefficient = block[zigzagToNatural[k]];
            if (coefficient != 0) {
                refine(coefficient);
            }
        }
        --endOfBandRun_;
    }
}

void JpegDecoder::copyProgressiveMcuRow() {
    int block = 0;
    for (int mcu = 0; mcu < mcusPerScanLine_; ++mcu) {
        for (int b = 0; b < blocksInMcu_; ++b, ++block) {
            const int c = mcuMembership_[b];
            const CoefficientPlanes& plane = planes_[c];
            int x;
            int y;
            if (blocksInMcu_ == 1 && scanComponentCount_ == 1) {
                x = mcu;
                y = planeRow_[c];
            } else {
                // b's position among the h x v blocks of its component in this MCU.
                int first = b;
                // A component's blocks are contiguous in the membership list, so walking back
                // finds its first. With h = 2, index 3 is column 1 of row 1.
                while (first > 0 && mcuMembership_[first - 1] == c) {
                    --first;
                }
                const int index = b - first;
                const int h = components_[c].hSamp;
                x = mcu * h + index % h;
                y = planeRow_[c] + index / h;
            }
            const std::size_t at = blockIndex(plane, x, y);
            std::int16_t* target = coefficients_ + block * 64;
            const std::int16_t* source = plane.ac + at * 64;
            for (int i = 1; i < 64; ++i) {
                target[i] = source[i];
            }
            target[0] = plane.dc[at];
            if (!scaledDequant_) {
                const std::int16_t* quant = quantTables_[components_[c].quantSelector];
                int last = 63;
                // Skips the trailing zeros, so that sparse blocks cost few multiplications. The
                // quantizer table is indexed by zig-zag position, the block by natural position.
                while (last > 0 && target[zigzagToNatural[last]] == 0) {
                    --last;
                }
                for (int k = last; k >= 0; --k) {
                    std::int16_t& coefficient = target[zigzagToNatural[k]];
                    if (coefficient != 0) {
                        coefficient = low16(static_cast<std::uint32_t>(coefficient) * static_cast<std::uint32_t>(quant[k]));
                    }
                }
            }
        }
    }
    for (int c = 0; c < componentCount_; ++c) {
        // The next call continues here, so rows must be copied from top to bottom, once each.
        planeRow_[c] += scanComponentCount_ == 1 ? 1 : components_[c].vSamp;
    }
}
