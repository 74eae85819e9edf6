// Where the entropy decoding stands in the scan: the bit readers, the DC predictors, the
// end-of-band run, the restart intervals, and what was passed over in cut or damaged data. Set by
// jpeg_entropy_state.cpp at each scan and each restart interval; advanced by the decoding loops of
// jpeg_sequential.cpp and jpeg_planes.cpp, both of which decode entropy data.
#pragma once

#include <cstdint>

#include "jpeg/entropy_bit_readers.h"
#include "jpeg/jpeg_frame.h"

// What the decoder passed over to deliver a whole picture from cut or damaged data. A picture
// decoded with any of these is complete in size; the parts named here are filled.
struct JpegDamage {
    bool dataEndedEarly = false;       // a scan's data ended before its last MCU
    bool endMarkerMissing = false;     // the input ended before an end-of-image marker
    std::int32_t intervalsFilled = 0;  // restart intervals filled for corrupt or missing data
};

// Restart intervals of the scan being decoded.
struct JpegRestartState {
    std::int32_t toGo = 0;             // MCUs left in the current interval
    std::int32_t nextNumber = 0;       // n of the RSTn expected next
    bool intervalWithoutData = false;  // the rest of the current interval is filled, not decoded
    bool dataEnded = false;            // the scan's data ended: no restart markers follow
};

struct JpegEntropyState {
    JpegEntropyBitReader32 reader32;
    JpegEntropyBitReader64 reader64;
    bool wideReader = false;  // the scan reads through reader64
    std::uint32_t dcPredictor[JpegFrame::maxComponents] = {};  // wraps; only the low 16 bits are ever used
    JpegRestartState restart;
    std::int32_t endOfBandRun = 0;
    JpegDamage damage;
};
