// Scans into whole-image coefficient planes: every scan of a progressive frame (DC first and
// refinement, AC first and refinement with end-of-band runs), or every scan of a sequential
// frame whose components come in separate scans; then one MCU row at a time out of the planes.
// The work of a scan is bounded by its data: a scan without data is not walked, and a walk
// stops where the data runs out.
#include "jpeg/jpeg_planes.h"

#include <algorithm>

#include "jpeg/coefficient_runs.h"
#include "jpeg/decode_failure.h"
#include "jpeg/jpeg_decoder.h"
#include "jpeg/jpeg_errors.h"
#include "jpeg/zigzag.h"

namespace {

inline std::uint32_t shiftedValue(std::int32_t value, int shift) {
    return static_cast<std::uint32_t>(value) << shift;
}

// Where block (x, y) sits among its plane's blocks; a block outside the plane fails the decode.
template <typename Plane>
std::size_t blockIndex(const Plane& plane, int x, int y) {
    if (x >= plane.widthInBlocks || y >= plane.heightInBlocks) {
        raiseDecodeFailure(JpegError::blockOutOfRange);
    }
    return static_cast<std::size_t>(y) * static_cast<std::size_t>(plane.widthInBlocks) + static_cast<std::size_t>(x);
}

// The number of bands an end-of-band symbol of run r covers: 2^r plus r more bits.
template <typename Reader, typename Input>
std::int32_t endOfBandRunLength(int r, Reader& reader, Input& input) {
    std::int32_t length = 1 << r;
    if (r > 0) {
        length += static_cast<std::int32_t>(reader.get(input, r));
    }
    return length;
}

}  // namespace

void JpegDecoder::choosePlanesForFrame() {
    planes_.inUse = frame_.progressive;
}

void JpegDecoder::choosePlanesForFirstScan() {
    // A first scan without every component is one of several: the picture is gathered in
    // whole-image planes from all of them before any row is formed.
    for (int c = 0; c < frame_.componentCount; ++c) {
        bool inScan = false;
        for (int i = 0; i < scan_.scanComponentCount; ++i) {
            inScan = inScan || scan_.scanComponents[i] == c;
        }
        planes_.inUse = planes_.inUse || !inScan;
    }
}

void JpegDecoder::allocatePlanes() {
    for (int c = 0; c < frame_.componentCount; ++c) {
        JpegCoefficientPlane& plane = planes_.plane[c];
        if (frame_.componentCount == 1) {
            // A lone component's scans are never interleaved: its own block grid, whatever its
            // sampling factors say.
            plane.widthInBlocks = (frame_.width + 7) / 8;
            plane.heightInBlocks = (frame_.height + 7) / 8;
        } else {
            // Interleaved scans reach the blocks of every whole MCU, padding included.
            plane.widthInBlocks = frame_.components[c].hSamp * output_.mcusPerRow;
            plane.heightInBlocks = frame_.components[c].vSamp * output_.mcuRows;
        }
        const std::size_t blocks = static_cast<std::size_t>(plane.widthInBlocks) * static_cast<std::size_t>(plane.heightInBlocks);
        plane.blocks = static_cast<std::int16_t*>(pool_.take(blocks * 64 * sizeof(std::int16_t)));
        plane.reach = static_cast<std::uint8_t*>(pool_.take(blocks));
        planes_.planeRow[c] = 0;
    }
}

void JpegDecoder::decodeProgressiveScans(bool firstScanSetUp) {
    allocatePlanes();
    if (!firstScanSetUp) {
        const int marker = readMarker();
        if (marker == 0xD9) {
            raiseDecodeFailure(JpegError::noScan);
        }
        if (marker != 0xDA) {
            raiseDecodeFailure(JpegError::unexpectedMarker);
        }
        parseScanHeader();
        setUpScan();
    }
    for (;;) {
        if (frame_.progressive) {
            if (scan_.spectralStart > scan_.spectralEnd || scan_.spectralEnd > 63 || (scan_.spectralStart == 0 && scan_.spectralEnd != 0) ||
                (scan_.spectralStart > 0 && scan_.scanComponentCount != 1)) {
                raiseDecodeFailure(JpegError::badProgressiveScan);
            }
            if (scan_.approxHigh != 0 && scan_.approxLow != scan_.approxHigh - 1) {
                raiseDecodeFailure(JpegError::badSuccessiveApproximation);
            }
        }
        walkScan();
        header_.prime(input_);
        const int marker = readMarker(true);
        if (marker == 0xD9) {
            entropy_.damage.endMarkerMissing = !markerWasInInput();
            break;
        }
        if (marker != 0xDA) {
            raiseDecodeFailure(JpegError::unexpectedMarker);
        }
        parseScanHeader();
        setUpScan();
    }
    useAllFrameComponents();
}

bool JpegDecoder::scanCarriesNoData() {
    // Only fill in the freshly primed reader: the scan starts at a marker or the input's end.
    if (!scanDataUsedUp(entropy_.reader64.bitsHeld())) {
        return false;
    }
    if (input_.exhausted()) {
        return true;
    }
    // A restart marker at the start still has data behind it. At a marker the reader leaves
    // the marker's bytes unread, so they are in the buffer (fill bytes FF before the code too).
    const std::uint8_t* at = input_.cursor();
    std::int32_t i = 1;
    while (i < input_.available() && at[i] == 0xFF) {
        ++i;
    }
    return i >= input_.available() || !(at[i] >= 0xD0 && at[i] <= 0xD7);
}

void JpegDecoder::walkScan() {
    if (scanCarriesNoData()) {
        return;  // nothing to walk: the planes stay as they are
    }
    if (++planes_.scansWithData > maxScansWithData) {
        raiseDecodeFailure(JpegError::tooManyScans);
    }
    // Each kind of scan walks with its own routine called directly.
    using Reader = JpegEntropyBitReader64;
    if (!frame_.progressive) {
        walkScanWith([this](Reader& r, int c, int x, int y) { decodeSequentialBlock(r, c, x, y); });
    } else if (scan_.spectralStart == 0 && scan_.approxHigh == 0) {
        walkScanWith([this](Reader& r, int c, int x, int y) { decodeDcFirst(r, c, x, y); });
    } else if (scan_.spectralStart == 0) {
        walkScanWith([this](Reader& r, int c, int x, int y) { decodeDcRefine(r, c, x, y); });
    } else if (scan_.approxHigh == 0) {
        walkScanWith([this](Reader& r, int c, int x, int y) { decodeAcFirst(r, c, x, y); });
    } else {
        walkScanWith([this](Reader& r, int c, int x, int y) { decodeAcRefine(r, c, x, y); });
    }
}

template <typename Routine>
void JpegDecoder::walkScanWith(Routine routine) {
    const std::int32_t total = scan_.mcusPerScanLine * scan_.mcuRowsInScan;
    if (tables_.restartInterval == 0) {
        if (walkMcus(routine, 0, total) < total) {
            entropy_.damage.dataEndedEarly = true;
        }
        return;
    }
    for (std::int32_t mcu = 0; mcu < total;) {
        if (entropy_.restart.toGo == 0) {
            processRestart();
            if (entropy_.restart.dataEnded) {
                return;  // the rest of the scan has no data
            }
        }
        const std::int32_t end = std::min(total, mcu + entropy_.restart.toGo);
        if (!entropy_.restart.intervalWithoutData) {
            try {
                // Data that runs out inside an interval leaves its rest unchanged; the marker
                // after it is sought all the same.
                if (walkMcus(routine, mcu, end) < end) {
                    ++entropy_.damage.intervalsFilled;
                }
            } catch (const JpegDecodeFailure& failure) {
                if (failure.code != JpegError::badCoefficientData && failure.code != JpegError::dcSizeOver16) {
                    throw;
                }
                ++entropy_.damage.intervalsFilled;
            }
        }
        entropy_.restart.toGo -= end - mcu;
        mcu = end;
    }
}

template <typename Routine>
std::int32_t JpegDecoder::walkMcus(Routine routine, std::int32_t first, std::int32_t end) {
    const bool acFirst = frame_.progressive && scan_.spectralStart > 0 && scan_.approxHigh == 0;
    JpegEntropyBitReader64 reader = entropy_.reader64;
    reader.hold(input_);
    std::int32_t mcu = first;
    int row = first / scan_.mcusPerScanLine;
    int column = first % scan_.mcusPerScanLine;
    while (mcu < end) {
        if (acFirst && entropy_.endOfBandRun > 0) {
            // Blocks inside an end-of-band run take nothing from a first AC scan (of one
            // component: an MCU is one block), so the run is passed over at once.
            const std::int32_t skipped = std::min(entropy_.endOfBandRun, end - mcu);
            entropy_.endOfBandRun -= skipped;
            mcu += skipped;
            column += skipped;
            row += column / scan_.mcusPerScanLine;
            column %= scan_.mcusPerScanLine;
            continue;
        }
        // A block outside an end-of-band run needs bits; with only fill left, the scan's data
        // has run out. (Blocks inside a run of a refinement scan take bits only for the values
        // they already have, and are walked.)
        if (entropy_.endOfBandRun == 0) {
            reader.ensure(input_, 1);  // the check needs a bit in hand
            if (scanDataUsedUp(reader.bitsHeld())) {
                break;
            }
        }
        if (scan_.scanComponentCount == 1) {
            routine(reader, scan_.scanComponents[0], column, row);
        } else {
            for (int i = 0; i < scan_.scanComponentCount; ++i) {
                const int c = scan_.scanComponents[i];
                const int h = frame_.components[c].hSamp;
                const int v = frame_.components[c].vSamp;
                for (int dy = 0; dy < v; ++dy) {
                    for (int dx = 0; dx < h; ++dx) {
                        routine(reader, c, column * h + dx, row * v + dy);
                    }
                }
            }
        }
        ++mcu;
        if (++column == scan_.mcusPerScanLine) {
            column = 0;
            ++row;
        }
    }
    reader.release(input_);
    entropy_.reader64 = reader;
    return mcu;
}

void JpegDecoder::decodeDcFirst(JpegEntropyBitReader64& reader, int c, int x, int y) {
    JpegCoefficientPlane& plane = planes_.plane[c];
    const std::size_t at = blockIndex(plane, x, y);
    reader.ensure(input_);  // a DC symbol and its value: at most 32 bits
    const int size = decodeSymbol(*scan_.decodingTables[scan_.perComponent[c].dcSelector], reader, input_);
    if (size > 16) {
        raiseDecodeFailure(JpegError::dcSizeOver16);
    }
    if (size != 0) {
        entropy_.dcPredictor[c] += static_cast<std::uint32_t>(extendValue(reader.get(input_, size), size));
    }
    plane.blocks[at * 64] = low16(entropy_.dcPredictor[c] << scan_.approxLow);
}

void JpegDecoder::decodeDcRefine(JpegEntropyBitReader64& reader, int c, int x, int y) {
    JpegCoefficientPlane& plane = planes_.plane[c];
    reader.ensure(input_, 1);
    if (reader.get(input_, 1) == 0) {
        return;
    }
    std::int16_t& entry = plane.blocks[blockIndex(plane, x, y) * 64];
    entry = low16(static_cast<std::uint16_t>(entry) | (1u << scan_.approxLow));
}

void JpegDecoder::decodeAcFirst(JpegEntropyBitReader64& reader, int c, int x, int y) {
    if (entropy_.endOfBandRun > 0) {
        --entropy_.endOfBandRun;
        return;
    }
    JpegCoefficientPlane& plane = planes_.plane[c];
    const std::size_t at = blockIndex(plane, x, y);
    std::int16_t* block = plane.blocks + at * 64;
    std::uint8_t& reach = plane.reach[at];
    const DecodingTable& table = *scan_.decodingTables[scan_.perComponent[c].acSelector];
    for (int k = scan_.spectralStart; k <= scan_.spectralEnd;) {
        reader.ensure(input_);  // a symbol and its value or run bits: at most 32 bits
        const int rs = decodeSymbol(table, reader, input_);
        const int r = rs >> 4;
        const int s = rs & 15;
        if (s != 0) {
            k = afterZeroRun(k, r);
            block[zigzagToNatural[k]] = low16(shiftedValue(extendValue(reader.get(input_, s), s), scan_.approxLow));
            reach = std::max<std::uint8_t>(reach, static_cast<std::uint8_t>(k));
            ++k;
        } else if (r == 15) {
            k = afterSixteenZeros(k);
        } else {
            entropy_.endOfBandRun = endOfBandRunLength(r, reader, input_) - 1;
            return;
        }
    }
}

void JpegDecoder::decodeAcRefine(JpegEntropyBitReader64& reader, int c, int x, int y) {
    JpegCoefficientPlane& plane = planes_.plane[c];
    const std::size_t at = blockIndex(plane, x, y);
    std::int16_t* block = plane.blocks + at * 64;
    std::uint8_t& reach = plane.reach[at];
    const std::int32_t plus = 1 << scan_.approxLow;
    const std::int32_t minus = static_cast<std::int32_t>(shiftedValue(-1, scan_.approxLow));
    // A correction bit refines a coefficient that already has a value.
    auto refine = [&](std::int16_t& coefficient) {
        reader.ensure(input_, 1);
        if (reader.get(input_, 1) != 0 && (coefficient & plus) == 0) {
            coefficient = low16(static_cast<std::uint32_t>(coefficient + (coefficient >= 0 ? plus : minus)));
        }
    };
    int k = scan_.spectralStart;
    if (entropy_.endOfBandRun == 0) {
        const DecodingTable& table = *scan_.decodingTables[scan_.perComponent[c].acSelector];
        while (k <= scan_.spectralEnd) {
            reader.ensure(input_);  // a symbol and its bit or run bits: at most 32 bits
            const int rs = decodeSymbol(table, reader, input_);
            int r = rs >> 4;
            const int s = rs & 15;
            std::int32_t newValue = 0;
            if (s == 1) {
                newValue = reader.get(input_, 1) != 0 ? plus : minus;
            } else if (s == 0) {
                if (r != 15) {
                    entropy_.endOfBandRun = endOfBandRunLength(r, reader, input_);
                    break;
                }
            } else {
                raiseDecodeFailure(JpegError::badCoefficientData);
            }
            // Up to the new value's place: values already there take a correction bit, zeros
            // count the run down. Past the block's reach there are only zeros, counted at once.
            const int lastValue = std::min<int>(scan_.spectralEnd, reach);
            while (k <= lastValue) {
                std::int16_t& coefficient = block[zigzagToNatural[k]];
                if (coefficient != 0) {
                    refine(coefficient);
                } else {
                    if (--r < 0) {
                        break;
                    }
                }
                ++k;
            }
            if (r >= 0) {
                k = std::min(k + r, scan_.spectralEnd + 1);
            }
            if (newValue != 0 && k < 64) {
                block[zigzagToNatural[k]] = low16(static_cast<std::uint32_t>(newValue));
                reach = std::max<std::uint8_t>(reach, static_cast<std::uint8_t>(k));
            }
            ++k;
        }
    }
    if (entropy_.endOfBandRun > 0) {
        // Past the block's reach every coefficient is 0 and takes no correction bit.
        const int last = std::min<int>(scan_.spectralEnd, reach);
        for (; k <= last; ++k) {
            std::int16_t& coefficient = block[zigzagToNatural[k]];
            if (coefficient != 0) {
                refine(coefficient);
            }
        }
        --entropy_.endOfBandRun;
    }
}

void JpegDecoder::decodeSequentialBlock(JpegEntropyBitReader64& reader, int c, int x, int y) {
    JpegCoefficientPlane& plane = planes_.plane[c];
    const std::size_t at = blockIndex(plane, x, y);
    std::int16_t* block = plane.blocks + at * 64;
    std::uint8_t& reach = plane.reach[at];
    if (reach != 0) {
        std::fill(block + 1, block + 64, std::int16_t{0});  // a component sent twice: the last scan holds
        reach = 0;
    }
    reader.ensure(input_);  // a DC symbol and its value: at most 32 bits
    const int size = decodeSymbol(*scan_.decodingTables[scan_.perComponent[c].dcSelector], reader, input_);
    if (size > 16) {
        raiseDecodeFailure(JpegError::dcSizeOver16);
    }
    if (size != 0) {
        entropy_.dcPredictor[c] += static_cast<std::uint32_t>(extendValue(reader.get(input_, size), size));
    }
    block[0] = low16(entropy_.dcPredictor[c]);
    const DecodingTable& table = *scan_.decodingTables[scan_.perComponent[c].acSelector];
    for (int k = 1; k < 64;) {
        reader.ensure(input_);  // a symbol and its value or run bits: at most 32 bits
        const int rs = decodeSymbol(table, reader, input_);
        const int r = rs >> 4;
        const int s = rs & 15;
        if (s != 0) {
            k = afterZeroRun(k, r);
            block[zigzagToNatural[k]] = low16(static_cast<std::uint32_t>(extendValue(reader.get(input_, s), s)));
            reach = static_cast<std::uint8_t>(k);
            ++k;
        } else if (r == 15) {
            k = afterSixteenZeros(k);
        } else {
            break;  // end of block
        }
    }
}

void JpegDecoder::copyProgressiveMcuRow() {
    // Each block's place among its component's blocks of the MCU: (dx, dy) from the MCU's
    // corner in that component's plane.
    int dx[maxBlocksInMcu];
    int dy[maxBlocksInMcu];
    for (int b = 0, index = 0; b < scan_.blocksInMcu; ++b) {
        index = b > 0 && scan_.mcuMembership[b - 1] == scan_.mcuMembership[b] ? index + 1 : 0;
        const int h = scan_.blocksInMcu == 1 ? 1 : frame_.components[scan_.mcuMembership[b]].hSamp;
        dx[b] = index % h;
        dy[b] = index / h;
    }
    int block = 0;
    for (int mcu = 0; mcu < scan_.mcusPerScanLine; ++mcu) {
        for (int b = 0; b < scan_.blocksInMcu; ++b, ++block) {
            const int c = scan_.mcuMembership[b];
            const JpegCoefficientPlane& plane = planes_.plane[c];
            const int h = scan_.blocksInMcu == 1 ? 1 : frame_.components[c].hSamp;
            const std::size_t at = blockIndex(plane, mcu * h + dx[b], planes_.planeRow[c] + dy[b]);
            const std::int16_t* source = plane.blocks + at * 64;
            coefficientRow_.coefficientExtent[block] = plane.reach[at] == 0 ? 1 : 64;
            if (scaledDequant_) {
                coefficientRow_.blockCoefficients[block] = source;  // the fast transform dequantises as it reads
                continue;
            }
            std::int16_t* target = coefficientRow_.coefficients + block * 64;
            std::copy(source, source + 64, target);
            const std::int16_t* quant = tables_.quantTables[frame_.components[c].quantSelector];
            for (int k = plane.reach[at]; k >= 0; --k) {
                std::int16_t& coefficient = target[zigzagToNatural[k]];
                if (coefficient != 0) {
                    coefficient = low16(static_cast<std::uint32_t>(coefficient) * static_cast<std::uint32_t>(quant[k]));
                }
            }
        }
    }
    for (int c = 0; c < frame_.componentCount; ++c) {
        planes_.planeRow[c] += scan_.scanComponentCount == 1 ? 1 : frame_.components[c].vSamp;
    }
}
