/*
 * Gives open and close empty bodies, so overriding them is optional.
 */
#include "jpeg/jpeg_input_stream.h"

JpegInputStream::~JpegInputStream() = default;

void JpegInputStream::open() {}

void JpegInputStream::close() {}
