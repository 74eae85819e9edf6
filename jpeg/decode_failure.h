// The decoder's non-local error exit: thrown by any internal step, caught only by the three
// public operations of JpegDecoder (constructor, start, readRow).
#pragma once

#include <cstdint>

struct JpegDecodeFailure {
    std::int32_t code;
};

[[noreturn]] inline void raiseDecodeFailure(std::int32_t code) {
    throw JpegDecodeFailure{code};
}
