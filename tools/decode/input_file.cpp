#include "input_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <limits>

namespace {

constexpr std::size_t maxInputBytes = static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max());
constexpr std::size_t unknownSizeChunk = std::size_t{1} << 20;  // growth step for pipes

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

bool readWholeInput(const std::string& path, std::vector<std::uint8_t>& bytes, std::string& why) {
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
    bytes.resize(sized ? static_cast<std::size_t>(status.st_size) + 1 : unknownSizeChunk);
    std::size_t held = 0;
    for (;;) {
        if (held == bytes.size()) {
            if (bytes.size() > maxInputBytes) break;
            bytes.resize(bytes.size() + unknownSizeChunk);
        }
        const ssize_t got = ::read(input.fd, bytes.data() + held, bytes.size() - held);
        if (got < 0) {
            if (errno == EINTR) continue;
            why = std::strerror(errno);
            return false;
        }
        if (got == 0) break;
        held += static_cast<std::size_t>(got);
    }
    if (held > maxInputBytes) {
        why = "larger than 2 GB";
        return false;
    }
    bytes.resize(held);
    return true;
}
