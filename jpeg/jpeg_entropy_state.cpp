// The entropy decoder's state through a scan: set at the scan's start, at each restart interval
// and where the data ends.
//
// Restart intervals: at the end of each interval the decoder looks for the next marker and
// resynchronises on it, so that cut or damaged data costs the intervals it touches and not the
// picture.
//
// The entropy readers never read past a marker, so between the input's position and the next
// marker there are only data bytes (with stuffed FF 00 pairs and fill FF bytes): the search
// passes over any amount of them. What the marker found says:
//   - the expected RSTn: the next interval starts after it;
//   - one of the three RST numbers after it: the intervals before that marker are missing;
//     the next interval is filled and the marker is met again at the end of it;
//   - an RST number before it (one of the last four): a marker of an interval already passed,
//     or a stray one; the search goes on behind it;
//   - any other marker, or the end of the input: the scan's data has ended. The marker stays
//     unread for the marker loop, and the rest of the scan is decoded from the fill bits as
//     in a picture without restarts (sequential) or left as earlier scans made it
//     (coefficient planes).
#include "jpeg/jpeg_entropy_state.h"

#include "jpeg/jpeg_decoder.h"

namespace {

constexpr int firstRestartMarker = 0xD0;
constexpr int lastRestartMarker = 0xD7;
// How far ahead of the expected number an RST marker is taken for missing intervals.
constexpr int intervalsMissingAtMost = 3;

}  // namespace

void JpegDecoder::resetEntropyState() {
    for (std::uint32_t& predictor : entropy_.dcPredictor) {
        predictor = 0;
    }
    entropy_.endOfBandRun = 0;
    entropy_.restart = {};
    if (tables_.restartInterval != 0) {
        entropy_.restart.toGo = tables_.restartInterval;
    }
}

void JpegDecoder::chooseReader() {
    // Scans into planes always read through the 64-bit reader (the same bits as the 32-bit one),
    // sequential rows on the fast path only.
    entropy_.wideReader = fastPath_ || planes_.inUse;
}

int JpegDecoder::findMarkerInData() {
    for (;;) {
        if (input_.exhausted()) {
            return -1;
        }
        if (input_.nextByte() != 0xFF) {
            continue;
        }
        std::uint8_t code = 0xFF;
        while (code == 0xFF) {
            if (input_.exhausted()) {
                return -1;
            }
            code = input_.nextByte();
        }
        if (code != 0x00) {
            return code;  // 00 after FF is a stuffed data byte
        }
    }
}

void JpegDecoder::processRestart() {
    entropy_.restart.intervalWithoutData = false;
    for (;;) {
        const int marker = findMarkerInData();
        if (marker == firstRestartMarker + entropy_.restart.nextNumber) {
            startInterval();
            return;
        }
        if (marker >= firstRestartMarker && marker <= lastRestartMarker) {
            const int ahead = (marker - firstRestartMarker - entropy_.restart.nextNumber) & 7;
            if (ahead > intervalsMissingAtMost) {
                continue;
            }
            input_.pushBack(static_cast<std::uint8_t>(marker));
            input_.pushBack(0xFF);
            startInterval();
            entropy_.restart.intervalWithoutData = true;
            ++entropy_.damage.intervalsFilled;
            return;
        }
        if (marker >= 0) {
            input_.pushBack(static_cast<std::uint8_t>(marker));
            input_.pushBack(0xFF);
        }
        entropy_.restart.dataEnded = true;
        entropy_.damage.dataEndedEarly = true;
        primeEntropyReader();
        return;
    }
}

void JpegDecoder::startInterval() {
    for (std::uint32_t& predictor : entropy_.dcPredictor) {
        predictor = 0;
    }
    entropy_.restart.toGo = tables_.restartInterval;
    entropy_.restart.nextNumber = (entropy_.restart.nextNumber + 1) & 7;
    entropy_.endOfBandRun = 0;
    primeEntropyReader();
}

void JpegDecoder::primeEntropyReader() {
    if (entropy_.wideReader) {
        entropy_.reader64.prime(input_);
    } else {
        entropy_.reader32.prime(input_);
    }
}
