// tavrelle-scramble: XORs a file with the keystream of the embedded pictures (the same
// operation removes it again).
//   tavrelle-scramble --width W --seed S INPUT OUTPUT
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <limits>
#include <string>
#include <vector>

#include "pictures/masked_lcg.h"

namespace {

// Returns the exit code so that callers can end with "return usage(...)". A null message prints
// the syntax alone.
int usage(const char* message) {
    if (message) std::fprintf(stderr, "tavrelle-scramble: %s\n", message);
    std::fprintf(stderr, "usage: tavrelle-scramble --width W --seed S INPUT OUTPUT\n"
                         "  W: keystream width in bits, 1 to 32; S: seed, a 32-bit number (decimal or 0x...)\n");
    return 2;
}

// Base 0 lets the prefix choose the notation, so a leading 0 means octal: "010" is 8. errno is
// cleared first because strtoull does not reset it on success. `out` stays unchanged on failure.
bool parseUnsigned(const char* text, std::uint32_t& out) {
    errno = 0;
    char* end = nullptr;
    const unsigned long long v = std::strtoull(text, &end, 0);
    if (errno != 0 || end == text || *end != '\0' || text[0] == '-' || v > 0xFFFFFFFFull) return false;
    out = static_cast<std::uint32_t>(v);
    return true;
}

}  // namespace

// Exit codes: 0 for success, 2 for bad arguments or file errors, 1 when unscramble refuses.
int main(int argc, char** argv) {
    std::uint32_t width = 0, seed = 0;
    bool haveWidth = false, haveSeed = false;
    std::vector<const char*> files;
    for (int i = 1; i < argc; ++i) {
        // An option given last, without a value, fails this test and ends in the '-' branch, which
        // prints the usage. A repeated option overrides the earlier one.
        if (std::strcmp(argv[i], "--width") == 0 && i + 1 < argc) {
            haveWidth = parseUnsigned(argv[++i], width);
            if (!haveWidth) return usage("the width is not a number");
        } else if (std::strcmp(argv[i], "--seed") == 0 && i + 1 < argc) {
            haveSeed = parseUnsigned(argv[++i], seed);
            if (!haveSeed) return usage("the seed is not a 32-bit number");
        } else if (argv[i][0] == '-') {
            return usage(nullptr);
        } else {
            files.push_back(argv[i]);
        }
    }
    if (!haveWidth || !haveSeed || files.size() != 2) return usage(nullptr);
    if (width < 1 || width > 32) return usage("the width must be 1 to 32");

    std::ifstream in(files[0], std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "tavrelle-scramble: cannot read %s\n", files[0]);
        return 2;
    }
    std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    // The length is passed on as a signed 32-bit number, so a larger file is refused.
    if (in.bad() || bytes.size() > static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max())) {
        std::fprintf(stderr, "tavrelle-scramble: cannot read %s\n", files[0]);
        return 2;
    }
    // An empty input skips the keystream and gives an empty output.
    if (!bytes.empty() &&
        !unscramble(bytes.data(), static_cast<std::int32_t>(bytes.size()), seed, static_cast<std::int32_t>(width))) {
        std::fprintf(stderr, "tavrelle-scramble: the keystream refused width %u\n", width);
        return 1;
    }
    // Opening truncates the output, so this waits until the input is fully read and transformed;
    // an earlier failure leaves an existing file as it was.
    std::ofstream out(files[1], std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    // Closing flushes the last bytes, so the check below covers a failed open, write or flush
    // alike.
    out.close();
    if (!out) {
        std::fprintf(stderr, "tavrelle-scramble: cannot write %s\n", files[1]);
        return 2;
    }
    return 0;
}
