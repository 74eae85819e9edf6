#include "pnm_writer.h"

#include <cstdio>
#include <memory>
#include <vector>

#include "pictures/decoded_picture.h"

namespace {

struct FileCloser {
    void operator()(std::FILE* f) const { std::fclose(f); }
};

}  // namespace

bool writePnm(const std::string& path, const DecodedPicture& picture, bool grey) {
    std::unique_ptr<std::FILE, FileCloser> file(std::fopen(path.c_str(), "wb"));
    if (!file) return false;
    if (std::fprintf(file.get(), "%s\n%d %d\n255\n", grey ? "P5" : "P6", picture.width, picture.height) < 0)
        return false;

    const std::size_t channels = grey ? 1 : 3;
    std::vector<unsigned char> row(static_cast<std::size_t>(picture.width) * channels);
    for (std::int32_t y = 0; y < picture.height; ++y) {
        const std::uint32_t* in = picture.pixels + static_cast<std::int64_t>(y) * picture.width;
        unsigned char* out = row.data();
        for (std::int32_t x = 0; x < picture.width; ++x) {
            const std::uint32_t p = in[x];
            if (grey) {
                *out++ = static_cast<unsigned char>(p);
            } else {
                *out++ = static_cast<unsigned char>(p >> 16);
                *out++ = static_cast<unsigned char>(p >> 8);
                *out++ = static_cast<unsigned char>(p);
            }
        }
        if (std::fwrite(row.data(), 1, row.size(), file.get()) != row.size()) return false;
    }
    return std::fclose(file.release()) == 0;
}
