#include "input_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <limits>
#include <new>
#include <utility>

namespace {

constexpr std::size_t maxInputBytes = static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max());
constexpr std::size_t unknownSizeChunk = std::size_t{1} << 20;  // growth step for pipes

// Gives the buffer room for `capacity` bytes, keeping what it holds; false with the system's
// reason when the memory is refused.
bool reserve(InputBytes& bytes, std::size_t capacity, std::string& why) {
    std::unique_ptr<std::uint8_t[]> room(new (std::nothrow) std::uint8_t[capacity]);
    if (!room) {
        why = std::strerror(ENOMEM);
        return false;
    }
    if (bytes.size > 0) std::memcpy(room.get(), bytes.held.get(), bytes.size);
    bytes.held = std::move(room);
    bytes.capacity = capacity;
    return true;
}

// Closes a descriptor it opened, never standard input.
struct InputDescriptor {
    int fd = -1;
    bool owned = false;
    ~InputDescriptor() {
        if (owned && fd >= 0) ::close(fd);
    }
};

}  // namespace

std::string inputName(const std::string& path) { return path == "-" ? "standard input" : path; }

const std::uint8_t* InputBytes::data() const {
    static const std::uint8_t noBytes = 0;
    return held ? held.get() : &noBytes;
}

bool readWholeInput(const std::string& path, InputBytes& bytes, std::string& why) {
    InputDescriptor input;
    if (path == "-") {
        input.fd = STDIN_FILENO;
    } else {
        input.fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
        input.owned = true;
    }
    if (input.fd < 0) {
        why = std::strerror(errno);
        return false;
    }
    struct stat status {};
    if (::fstat(input.fd, &status) != 0) {
        why = std::strerror(errno);
        return false;
    }
    if (S_ISDIR(status.st_mode)) {
        why = std::strerror(EISDIR);
        return false;
    }
    // A regular file is read into a buffer of its size in one go (one more byte shows whether
    // it grew); anything else grows the buffer as it delivers.
    const bool sized = S_ISREG(status.st_mode) && static_cast<std::size_t>(status.st_size) <= maxInputBytes;
    bytes.size = 0;
    if (!reserve(bytes, sized ? static_cast<std::size_t>(status.st_size) + 1 : unknownSizeChunk, why)) return false;
    for (;;) {
        if (bytes.size == bytes.capacity) {
            if (bytes.capacity > maxInputBytes) break;
            if (!reserve(bytes, bytes.capacity + unknownSizeChunk, why)) return false;
        }
        const ssize_t got = ::read(input.fd, bytes.held.get() + bytes.size, bytes.capacity - bytes.size);
        if (got < 0) {
            if (errno == EINTR) continue;
            why = std::strerror(errno);
            return false;
        }
        if (got == 0) break;
        bytes.size += static_cast<std::size_t>(got);
    }
    if (bytes.size > maxInputBytes) {
        why = "larger than 2 GB";
        return false;
    }
    return true;
}
