#include "tools/render/png_file.h"

#include <png.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

namespace render {

namespace {

// libpng reports errors by longjmp; this stage keeps no objects with destructors between the
// setjmp and the calls that may jump, so the jump skips nothing that needs cleaning up.
// libpng's own handler prints its message before it jumps; the caller says what went wrong with
// the system's reason instead.
[[noreturn]] void jumpQuietly(png_structp png, png_const_charp) { png_longjmp(png, 1); }

bool encode(std::FILE* file, const portable::CapturedFrame& frame, png_bytep* rows) {
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, jumpQuietly, nullptr);
    if (!png) return false;
    png_infop info = png_create_info_struct(png);
    if (!info) {
        png_destroy_write_struct(&png, nullptr);
        return false;
    }
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    png_init_io(png, file);
    // Frames are many and large: fast deflate with the one-byte-left filter keeps a run of
    // hundreds of frames quick, at files about a tenth larger than the default setting makes.
    png_set_compression_level(png, 1);
    png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_SUB);
    png_set_IHDR(png, info, static_cast<png_uint_32>(frame.width), static_cast<png_uint_32>(frame.height), 8,
                 PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    png_write_image(png, rows);
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return true;
}

}  // namespace

bool writePngFile(const portable::CapturedFrame& frame, const std::string& path, std::string& error) {
    if (frame.width <= 0 || frame.height <= 0) {
        error = "frame " + std::to_string(frame.index) + " is empty; no PNG written to " + path;
        return false;
    }
    std::vector<png_bytep> rows(static_cast<std::size_t>(frame.height));
    const std::size_t stride = static_cast<std::size_t>(frame.width) * 3;
    for (int y = 0; y < frame.height; ++y) {
        rows[static_cast<std::size_t>(y)] = const_cast<png_bytep>(frame.rgb.data() + static_cast<std::size_t>(y) * stride);
    }
    errno = 0;
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) {
        error = "cannot create " + path + ": " + std::strerror(errno);
        return false;
    }
    // The encoder writes through the stream, so a failed write leaves its error number behind;
    // the close reports what was still buffered.
    errno = 0;
    const bool encoded = encode(file, frame, rows.data());
    int reason = errno;
    const bool closed = std::fclose(file) == 0;
    if (encoded && !closed) reason = errno;  // errno is left alone by a close that succeeds
    if (!encoded || !closed) {
        error = "cannot write " + path + ": " + (reason != 0 ? std::strerror(reason) : "the PNG encoder failed");
        return false;
    }
    return true;
}

}  // namespace render
