// Steps through a block's 64 coefficient positions by the zero runs an AC symbol codes, and keeps
// coefficient values to 16 bits; shared by the sequential and the progressive scans.
#pragma once

#include <cstdint>

#include "jpeg/decode_failure.h"
#include "jpeg/jpeg_errors.h"

// v wrapped to a signed 16-bit coefficient.
inline std::int16_t low16(std::uint32_t v) {
    return static_cast<std::int16_t>(static_cast<std::uint16_t>(v));
}

// The position of the coefficient that follows r zeros from position k; a run that leaves the
// block fails the decode.
inline int afterZeroRun(int k, int r) {
    if (k + r > 63) {
        raiseDecodeFailure(JpegError::badCoefficientData);
    }
    return k + r;
}

// The position after sixteen zeros (the ZRL symbol) from position k.
inline int afterSixteenZeros(int k) {
    return afterZeroRun(k, 15) + 1;
}
