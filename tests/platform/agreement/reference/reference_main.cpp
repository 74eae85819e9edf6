// The Windows side of the agreement test: prints the listing of names.txt as the Windows headers
// declare it, one "key=value" line each, on standard output (or into the file given as argument).
#include "tests/platform/agreement/listing.h"

#include <cstdio>

int main(int argc, char** argv) {
    platform_agreement::Listing listing;
    platform_agreement::collectListing(listing);
    const std::string text = platform_agreement::formatListing(listing);
    std::FILE* out = argc > 1 ? std::fopen(argv[1], "wb") : stdout;
    if (!out) {
        std::fprintf(stderr, "cannot write %s\n", argv[1]);
        return 1;
    }
    const bool written = std::fwrite(text.data(), 1, text.size(), out) == text.size();
    const bool closed = out == stdout ? std::fflush(out) == 0 : std::fclose(out) == 0;
    return written && closed ? 0 : 1;
}
