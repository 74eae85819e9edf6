#include "pnm_writer.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace {

// Output is gathered into writes of about this size.
constexpr std::size_t bufferBytes = std::size_t{1} << 20;

// R, G, B of each 4-byte pixel, packed. Each pixel is stored as 4 bytes whose last one the
// next pixel overwrites; the last pixel is stored as 3.
void packRgb(const std::uint8_t* pixels, std::int32_t width, std::uint8_t* out) {
    std::int32_t x = 0;
    for (; x + 1 < width; ++x) {
        std::memcpy(out + 3 * x, pixels + 4 * x, 4);
    }
    if (x < width) {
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
    buffer_.resize(bufferBytes > rowBytes + 64 ? bufferBytes : rowBytes + 64);
    held_ = static_cast<std::size_t>(std::snprintf(reinterpret_cast<char*>(buffer_.data()), 64, "%s\n%d %d\n255\n",
                                                   grey ? "P5" : "P6", static_cast<int>(width), static_cast<int>(height)));
    return true;
}

bool PnmWriter::writeRow(const std::uint8_t* row) {
    if (!error_.empty()) return false;
    const std::size_t rowBytes = static_cast<std::size_t>(width_) * (grey_ ? 1 : 3);
    if (buffer_.size() - held_ < rowBytes && !flush()) return false;
    std::uint8_t* out = buffer_.data() + held_;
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
        const ssize_t n = ::write(fd_, buffer_.data() + written, held_ - written);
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
