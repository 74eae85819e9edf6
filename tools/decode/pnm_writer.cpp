#include "pnm_writer.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <new>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

// Output is gathered into writes of about this size.
constexpr std::size_t bufferBytes = std::size_t{1} << 20;

// R, G, B of each 4-byte pixel, packed: two pixels at a time, as one 8-byte load and one 8-byte
// store whose last two bytes the next store overwrites; the last two pixels go byte-exact.
// (Pixels are read little-endian: R in the low byte.)
void packRgb(const std::uint8_t* pixels, std::int32_t width, std::uint8_t* out) {
    std::int32_t x = 0;
#if defined(__SSE2__)
    // Four pixels: the same pair packing in both 64-bit lanes, each lane stored as 8 bytes.
    const __m128i low = _mm_set1_epi64x(0xFFFFFF);
    const __m128i high = _mm_set1_epi64x(0xFFFFFF000000);
    for (; x + 4 < width; x += 4) {
        const __m128i four = _mm_loadu_si128(reinterpret_cast<const __m128i*>(pixels + 4 * x));
        const __m128i packed = _mm_or_si128(_mm_and_si128(four, low), _mm_and_si128(_mm_srli_epi64(four, 8), high));
        _mm_storel_epi64(reinterpret_cast<__m128i*>(out + 3 * x), packed);
        _mm_storel_epi64(reinterpret_cast<__m128i*>(out + 3 * x + 6), _mm_srli_si128(packed, 8));
    }
#endif
    for (; x + 3 < width; x += 2) {
        std::uint64_t pair;
        std::memcpy(&pair, pixels + 4 * x, 8);
        const std::uint64_t packed = (pair & 0xFFFFFFu) | ((pair >> 8) & 0xFFFFFF000000u);
        std::memcpy(out + 3 * x, &packed, 8);
    }
    for (; x < width; ++x) {
        std::memcpy(out + 3 * x, pixels + 4 * x, 3);
    }
}

}  // namespace

PnmWriter::~PnmWriter() {
    if (ownsFd_ && fd_ >= 0) ::close(fd_);
}

bool PnmWriter::fail(int errorNumber) {
    if (error_.empty()) error_ = std::strerror(errorNumber);
    return false;
}

bool PnmWriter::begin(const std::string& path, bool grey, std::int32_t width, std::int32_t height) {
    path_ = path;
    grey_ = grey;
    width_ = width;
    if (path == "-") {
        fd_ = STDOUT_FILENO;
    } else {
        fd_ = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
        ownsFd_ = fd_ >= 0;
    }
    if (fd_ < 0) return fail(errno);
    struct stat status {};
    regularFile_ = ownsFd_ && ::fstat(fd_, &status) == 0 && S_ISREG(status.st_mode);
    const std::size_t rowBytes = static_cast<std::size_t>(width) * (grey ? 1 : 3);
    // Asked for without exceptions: an output buffer the memory cannot hold is the output's problem.
    bufferSize_ = bufferBytes > rowBytes + 64 ? bufferBytes : rowBytes + 64;
    buffer_.reset(new (std::nothrow) std::uint8_t[bufferSize_]);
    if (!buffer_) return fail(ENOMEM);
    held_ = static_cast<std::size_t>(std::snprintf(reinterpret_cast<char*>(buffer_.get()), 64, "%s\n%d %d\n255\n",
                                                   grey ? "P5" : "P6", static_cast<int>(width), static_cast<int>(height)));
    return true;
}

bool PnmWriter::writeRow(const std::uint8_t* row) {
    if (!error_.empty()) return false;
    const std::size_t rowBytes = static_cast<std::size_t>(width_) * (grey_ ? 1 : 3);
    if (bufferSize_ - held_ < rowBytes && !flush()) return false;
    std::uint8_t* out = buffer_.get() + held_;
    if (grey_) {
        std::memcpy(out, row, rowBytes);
    } else {
        packRgb(row, width_, out);
    }
    held_ += rowBytes;
    return true;
}

bool PnmWriter::flush() {
    std::size_t written = 0;
    while (written < held_) {
        const ssize_t n = ::write(fd_, buffer_.get() + written, held_ - written);
        if (n < 0) {
            if (errno == EINTR) continue;
            return fail(errno);
        }
        written += static_cast<std::size_t>(n);
    }
    held_ = 0;
    return true;
}

bool PnmWriter::finish() {
    if (!error_.empty() || !flush()) return false;
    if (ownsFd_) {
        const int fd = fd_;
        fd_ = -1;
        ownsFd_ = false;
        if (::close(fd) != 0) return fail(errno);
    }
    return true;
}

void PnmWriter::discard() {
    if (ownsFd_ && fd_ >= 0) {
        ::close(fd_);
        fd_ = -1;
        ownsFd_ = false;
    }
    if (regularFile_) ::unlink(path_.c_str());
}
