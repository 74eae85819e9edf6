// The output side: layout choice and buffers, reconstruction of each MCU row into samples, and
// the forming of output rows.
#include <cstring>

#include "jpeg/accurate_idct.h"
#include "jpeg/decode_failure.h"
#include "jpeg/fast_idct.h"
#include "jpeg/fast_idct_pair.h"
#include "jpeg/jpeg_decoder.h"
#include "jpeg/jpeg_errors.h"
#include "shared/processor_lanes.h"

void JpegDecoder::setUpOutput() {
    if (frame_.componentCount != 1 && frame_.componentCount != 3) {
        raiseDecodeFailure(JpegError::badComponentCount);
    }
    // A zero factor in a one-component frame would divide by zero in the scan geometry.
    if (frame_.componentCount == 1 && (frame_.components[0].hSamp == 0 || frame_.components[0].vSamp == 0)) {
        raiseDecodeFailure(JpegError::zeroSamplingFactor);
    }
    std::int32_t hSamp[maxComponents];
    std::int32_t vSamp[maxComponents];
    for (int c = 0; c < frame_.componentCount; ++c) {
        hSamp[c] = frame_.components[c].hSamp;
        vSamp[c] = frame_.components[c].vSamp;
    }
    if (!chooseOutputLayout(frame_.componentCount, hSamp, vSamp, layout_)) {
        raiseDecodeFailure(JpegError::unsupportedSampling);
    }
    mcusPerRow_ = (frame_.width + layout_.mcuWidth - 1) / layout_.mcuWidth;
    mcuRows_ = (frame_.height + layout_.mcuHeight - 1) / layout_.mcuHeight;
    pixelStride_ = layout_.pixelStride;
    rowBytes_ = pixelStride_ * frame_.width;
    paddedRowBytes_ = pixelStride_ * ((frame_.width + 15) / 16 * 16);

    rowBuffer1_ = static_cast<std::uint8_t*>(pool_.take(static_cast<std::size_t>(paddedRowBytes_) + 8));
    rowBuffer2_ = static_cast<std::uint8_t*>(pool_.take(static_cast<std::size_t>(paddedRowBytes_) + 8));

    blocksPerMcuRow_ = layout_.blocksPerMcu * mcusPerRow_;
    if (blocksPerMcuRow_ > maxBlocksPerMcuRow) {
        raiseDecodeFailure(JpegError::blockOutOfRange);
    }
    coefficients_ = static_cast<std::int16_t*>(pool_.take(static_cast<std::size_t>(blocksPerMcuRow_) * 128 + 8));
    coefficientExtent_ = static_cast<std::int32_t*>(pool_.take(static_cast<std::size_t>(blocksPerMcuRow_) * sizeof(std::int32_t)));
    blockCoefficients_ = static_cast<const std::int16_t**>(pool_.take(static_cast<std::size_t>(blocksPerMcuRow_) * sizeof(std::int16_t*)));
    for (int b = 0; b < blocksPerMcuRow_; ++b) {
        coefficientExtent_[b] = 64;
        blockCoefficients_[b] = coefficients_ + b * 64;
    }
    samples_ = static_cast<std::uint8_t*>(pool_.take(static_cast<std::size_t>(blocksPerMcuRow_) * 64 + 8));

    rowsLeft_ = frame_.height;
    rowsInBuffer_ = 0;
    colour_ = static_cast<ColourTables*>(pool_.take(sizeof(ColourTables)));
    wideLanes_ = processorHasWideLanes();
    buildColourTables(*colour_);
}

void JpegDecoder::reconstructMcuRow() {
    // A block whose extent is 1 holds nothing but its DC: a sequential decode that ended right
    // after it, or a plane block without AC values.
    if (scaledDequant_) {
        reconstructFast();
        return;
    }
    std::int16_t scratch[64];
    for (int block = 0; block < blocksPerMcuRow_; ++block) {
        const std::int16_t* source = blockCoefficients_[block];
        if (coefficientExtent_[block] == 1) {
            std::memset(samples_ + block * 64, accurateDcOnlySample(source[0]), 64);
            continue;
        }
        for (int i = 0; i < 64; ++i) {
            scratch[i] = source[i];
        }
        accurateInverseDct(scratch, samples_ + block * 64);
    }
}

void JpegDecoder::reconstructFast() {
    const std::int16_t* quant[3] = {};
    for (int c = 0; c < frame_.componentCount && c < 3; ++c) {
        quant[c] = tables_.quantTables[frame_.components[c].quantSelector];
    }
    const std::int16_t* blockQuant[6];
    for (int b = 0; b < layout_.blocksPerMcu; ++b) {
        blockQuant[b] = quant[layoutBlockComponent(layout_.layout, b)];
    }
    // Blocks that need the transform go in pairs; a block left over at the end goes alone.
    int waiting = -1;
    const std::int16_t* waitingQuant = nullptr;
    int block = 0;
    for (int mcu = 0; mcu < mcusPerRow_; ++mcu) {
        for (int b = 0; b < layout_.blocksPerMcu; ++b, ++block) {
            const std::int16_t* table = blockQuant[b];
            const std::int16_t* coefficients = blockCoefficients_[block];
            std::uint8_t* out = samples_ + block * 64;
            if (coefficientExtent_[block] == 1) {
                std::memset(out, fastDcOnlySample(coefficients[0], table[0]), 64);
                continue;
            }
            if (waiting < 0) {
                waiting = block;
                waitingQuant = table;
                continue;
            }
            fastInverseDctPair(blockCoefficients_[waiting], waitingQuant, samples_ + waiting * 64, coefficients, table, out,
                               wideLanes_);
            waiting = -1;
        }
    }
    if (waiting >= 0) {
        std::uint8_t* out = samples_ + waiting * 64;
        std::uint8_t* const rows[8] = {out, out + 8, out + 16, out + 24, out + 32, out + 40, out + 48, out + 56};
        fastInverseDct(blockCoefficients_[waiting], waitingQuant, rows);
    }
}

const std::uint8_t* JpegDecoder::produceRow() {
    if (rowsInBuffer_ == 0) {
        if (planes_.inUse) {
            copyProgressiveMcuRow();
        } else {
            decodeMcuRow();
        }
        if (rowsLeft_ <= layout_.mcuHeight) {
            finishImage();
        }
        reconstructMcuRow();
        rowsInBuffer_ = layout_.mcuHeight;
    }
    const int r = layout_.mcuHeight - rowsInBuffer_;
    const bool pairs = layout_.layout == 3 || layout_.layout == 4;
    const std::uint8_t* row = rowBuffer1_;
    if (!pairs) {
        formRows(layout_, *colour_, samples_, mcusPerRow_, r, rowBuffer1_, rowBuffer2_, wideLanes_);
    } else if ((r & 1) == 0) {
        formRows(layout_, *colour_, samples_, mcusPerRow_, r, rowBuffer1_, rowBuffer2_, wideLanes_);
    } else {
        row = rowBuffer2_;
    }
    --rowsInBuffer_;
    --rowsLeft_;
    if (rowsLeft_ == 0) {
        rowsInBuffer_ = 0;
    }
    return row;
}
