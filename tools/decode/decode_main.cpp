// tavrelle-decode: decodes a JPEG file with the player's own decoder and row conversion.
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <limits>
#include <string>
#include <vector>

#include "frame_header.h"
#include "jpeg/jpeg_decoder.h"
#include "jpeg/jpeg_errors.h"
#include "pictures/decoded_picture.h"
#include "pictures/memory_jpeg_stream.h"
#include "pnm_writer.h"

namespace {

constexpr int exitDecodeFailed = 1;
constexpr int exitInputOutput = 2;

const char* const helpText =
    "usage: tavrelle-decode [--accurate] INPUT.jpg OUTPUT.pnm\n"
    "       tavrelle-decode --info INPUT.jpg\n"
    "       tavrelle-decode --help\n"
    "\n"
    "Decodes INPUT.jpg with the player's JPEG decoder and writes a binary PPM (colour) or PGM\n"
    "(grey) through the same row conversion the player uses for its pictures. The decoder runs\n"
    "on its fast path (fast entropy reader, scaled tables and fast inverse DCT) unless\n"
    "--accurate is given.\n"
    "--info prints the frame's width, height, components, sampling factors (H x V per\n"
    "component) and whether it is progressive.\n"
    "\n"
    "Exit status: 0 decoded; 1 the decoder refused the file (the message names its error code);\n"
    "2 bad arguments, an unreadable input or an unwritable output.\n";

int usageError(const char* message) {
    std::fprintf(stderr, "tavrelle-decode: %s\n%s", message, helpText);
    return exitInputOutput;
}

int decodeFailure(const std::string& input, std::int32_t code) {
    std::fprintf(stderr, "tavrelle-decode: %s: error %d: %s\n", input.c_str(), static_cast<int>(code),
                 jpegErrorMeaning(code));
    return exitDecodeFailed;
}

bool readInput(const std::string& path, std::vector<std::uint8_t>& bytes, std::string& why) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        why = errno ? std::strerror(errno) : "cannot open";
        return false;
    }
    bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    if (in.bad()) {
        why = "read error";
        return false;
    }
    if (bytes.size() > static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max())) {
        why = "file too large";
        return false;
    }
    return true;
}

// readInput with its reason reported on stderr.
bool loadInput(const std::string& path, std::vector<std::uint8_t>& bytes) {
    std::string why;
    if (readInput(path, bytes, why)) return true;
    std::fprintf(stderr, "tavrelle-decode: cannot read %s: %s\n", path.c_str(), why.c_str());
    return false;
}

// The decoder reads an empty file as an empty buffer, not as a source that cannot be read.
const std::uint8_t* bufferOf(const std::vector<std::uint8_t>& bytes) {
    static const std::uint8_t noBytes = 0;
    return bytes.empty() ? &noBytes : bytes.data();
}

int printInfo(const std::string& input) {
    std::vector<std::uint8_t> bytes;
    if (!loadInput(input, bytes)) return exitInputOutput;
    MemoryJpegStream stream(bufferOf(bytes), static_cast<std::int32_t>(bytes.size()));
    JpegDecoder decoder(&stream, true);
    if (decoder.errorCode() != 0) return decodeFailure(input, decoder.errorCode());

    FrameHeader frame;
    const bool haveFrame = readFrameHeader(bytes.data(), bytes.size(), frame) &&
                           static_cast<int>(frame.components.size()) == decoder.componentCount();
    std::printf("width: %d\nheight: %d\ncomponents: %d\nsampling: %s\nprogressive: %s\n",
                static_cast<int>(decoder.width()), static_cast<int>(decoder.height()),
                static_cast<int>(decoder.componentCount()), haveFrame ? samplingText(frame).c_str() : "unknown",
                decoder.progressive() ? "yes" : "no");
    return 0;
}

int decodeToPnm(const std::string& input, const std::string& output, bool accurate) {
    std::vector<std::uint8_t> bytes;
    if (!loadInput(input, bytes)) return exitInputOutput;
    MemoryJpegStream stream(bufferOf(bytes), static_cast<std::int32_t>(bytes.size()));
    DecodedPicture picture(!accurate);
    JpegDecoder decoder(&stream, picture.fastPath);
    // Started here for every frame, so that a frame the row conversion cannot take (four
    // components) is refused with the decoder's own code.
    if (decoder.errorCode() == 0) decoder.start();
    if (!decodeRows(picture, &decoder)) {
        // Without a decoder code only the pixel array can have failed.
        const std::int32_t code = decoder.errorCode() != 0 ? decoder.errorCode() : JpegError::outOfMemory;
        return decodeFailure(input, code);
    }
    if (!writePnm(output, picture, decoder.componentCount() == 1)) {
        std::fprintf(stderr, "tavrelle-decode: cannot write %s: %s\n", output.c_str(),
                     errno ? std::strerror(errno) : "write error");
        return exitInputOutput;
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> files;
    bool accurate = false, info = false;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--help" || a == "-h") {
            std::fputs(helpText, stdout);
            return 0;
        }
        if (a == "--accurate") {
            accurate = true;
        } else if (a == "--info") {
            info = true;
        } else if (a.size() > 1 && a[0] == '-') {
            return usageError(("unknown option " + a).c_str());
        } else {
            files.push_back(a);
        }
    }
    if (info) {
        if (files.size() != 1 || accurate) return usageError("--info takes one input file");
        return printInfo(files[0]);
    }
    if (files.size() != 2) return usageError("expected INPUT.jpg and OUTPUT.pnm");
    return decodeToPnm(files[0], files[1], accurate);
}
