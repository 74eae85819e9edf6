// tavrelle-icons: writes every picture of an icon resource (.ico) as a PNG file in an icon theme's
// layout, so that the installed icons are the ones the program's window shows, in every size the
// resource holds:
//   tavrelle-icons ICON.ico THEME_DIR NAME   writes THEME_DIR/WxH/apps/NAME.png for each entry
// Bitmap entries are decoded by the window's own icon reader; entries stored as PNG are copied.
#include <png.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "platform/portable/hosts/sdl/sdl_icon.h"

namespace {

namespace fs = std::filesystem;

constexpr std::size_t directorySize = 6;  // reserved, type, count
constexpr std::size_t entrySize = 16;     // one directory entry
constexpr unsigned char pngSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};

std::uint32_t read16(const unsigned char* p) {
    return std::uint32_t{p[0]} | (std::uint32_t{p[1]} << 8);
}
std::uint32_t read32(const unsigned char* p) {
    return read16(p) | (read16(p + 2) << 16);
}

struct IconEntry {
    int width = 0;
    int height = 0;
    std::size_t offset = 0;
    std::size_t length = 0;
};

// The directory of an icon file; empty, with `error` set, when it is not one.
std::vector<IconEntry> readDirectory(const std::vector<unsigned char>& bytes, std::string& error) {
    if (bytes.size() < directorySize || read16(bytes.data()) != 0 || read16(bytes.data() + 2) != 1) {
        error = "not an icon file";
        return {};
    }
    const std::size_t count = read16(bytes.data() + 4);
    if (count == 0 || count > (bytes.size() - directorySize) / entrySize) {
        error = "the icon directory is empty or longer than the file";
        return {};
    }
    std::vector<IconEntry> entries;
    for (std::size_t i = 0; i < count; ++i) {
        const unsigned char* e = bytes.data() + directorySize + i * entrySize;
        IconEntry entry{e[0] == 0 ? 256 : e[0], e[1] == 0 ? 256 : e[1], read32(e + 12), read32(e + 8)};
        if (entry.offset > bytes.size() || entry.length > bytes.size() - entry.offset) {
            error = "entry " + std::to_string(i) + " lies outside the file";
            return {};
        }
        entries.push_back(entry);
    }
    return entries;
}

bool isPng(const std::vector<unsigned char>& bytes, const IconEntry& entry) {
    return entry.length >= sizeof pngSignature &&
           std::memcmp(bytes.data() + entry.offset, pngSignature, sizeof pngSignature) == 0;
}

// libpng reports errors by longjmp; nothing with a destructor lives between the setjmp and the
// calls that may jump.
bool encodeRgba(std::FILE* file, int width, int height, png_bytep* rows) {
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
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
    png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8,
                 PNG_COLOR_TYPE_RGB_ALPHA, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    png_write_image(png, rows);
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return true;
}

// The icon's 0xAARRGGBB pixels as PNG rows of R, G, B, A bytes.
bool writeRgbaPng(const portable::sdl::IconImage& image, const fs::path& path, std::string& error) {
    std::vector<unsigned char> bytes(image.pixels.size() * 4);
    for (std::size_t i = 0; i < image.pixels.size(); ++i) {
        const std::uint32_t p = image.pixels[i];
        bytes[i * 4 + 0] = static_cast<unsigned char>(p >> 16);
        bytes[i * 4 + 1] = static_cast<unsigned char>(p >> 8);
        bytes[i * 4 + 2] = static_cast<unsigned char>(p);
        bytes[i * 4 + 3] = static_cast<unsigned char>(p >> 24);
    }
    std::vector<png_bytep> rows(static_cast<std::size_t>(image.height));
    for (int y = 0; y < image.height; ++y)
        rows[static_cast<std::size_t>(y)] = bytes.data() + static_cast<std::size_t>(y) * image.width * 4;
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) {
        error = "cannot create " + path.string() + ": " + std::strerror(errno);
        return false;
    }
    const bool encoded = encodeRgba(file, image.width, image.height, rows.data());
    const bool closed = std::fclose(file) == 0;
    if (!encoded || !closed) {
        error = "cannot write " + path.string();
        return false;
    }
    return true;
}

bool writeBytes(const unsigned char* data, std::size_t length, const fs::path& path, std::string& error) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(length));
    out.close();
    if (!out) {
        error = "cannot write " + path.string();
        return false;
    }
    return true;
}

// One entry into THEME_DIR/WxH/apps/NAME.png.
bool writeEntry(const std::vector<unsigned char>& bytes, const IconEntry& entry, const fs::path& themeDir,
                const std::string& name, std::string& error) {
    const std::string size = std::to_string(entry.width) + "x" + std::to_string(entry.height);
    const fs::path dir = themeDir / size / "apps";
    std::error_code ec;
    fs::create_directories(dir, ec);
    if (ec) {
        error = "cannot create " + dir.string() + ": " + ec.message();
        return false;
    }
    const fs::path path = dir / (name + ".png");
    if (isPng(bytes, entry)) return writeBytes(bytes.data() + entry.offset, entry.length, path, error);
    portable::sdl::IconImage image;
    // The reader picks the entry closest to the size asked for; a different size means that this
    // entry could not be read.
    if (!portable::sdl::decodeIcon(bytes.data(), bytes.size(), entry.width, image) ||
        image.width != entry.width || image.height != entry.height) {
        error = "the " + size + " entry is not a bitmap the window's icon reader takes";
        return false;
    }
    return writeRgbaPng(image, path, error);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: tavrelle-icons ICON.ico THEME_DIR NAME\n");
        return 2;
    }
    std::ifstream in(argv[1], std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "tavrelle-icons: cannot open %s: %s\n", argv[1], std::strerror(errno));
        return 1;
    }
    const std::vector<unsigned char> bytes{std::istreambuf_iterator<char>(in),
                                           std::istreambuf_iterator<char>()};
    std::string error;
    const std::vector<IconEntry> entries = readDirectory(bytes, error);
    std::set<std::pair<int, int>> written;  // one file per size: the first entry of a size wins
    for (const IconEntry& entry : entries) {
        if (!written.insert({entry.width, entry.height}).second) continue;
        if (!writeEntry(bytes, entry, argv[2], argv[3], error)) break;
    }
    if (!error.empty()) {
        std::fprintf(stderr, "tavrelle-icons: %s: %s\n", argv[1], error.c_str());
        return 1;
    }
    return 0;
}
