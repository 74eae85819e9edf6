// The decoder's non-local error exit: thrown by any internal step, caught only by the three
// public operations of JpegDecoder (constructor, start, readRow).
#pragma once

#include "jpeg/jpeg_errors.h"

struct JpegDecodeFailure {
    JpegError::Code code;
};

[[noreturn]] inline void raiseDecodeFailure(JpegError::Code code) {
    throw JpegDecodeFailure{code};
}
