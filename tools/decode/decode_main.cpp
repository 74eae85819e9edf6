// tavrelle-decode: decodes a JPEG file with the player's own decoder.
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "frame_header.h"
#include "input_file.h"
#include "jpeg/jpeg_decoder.h"
#include "jpeg/jpeg_errors.h"
#include "pictures/memory_jpeg_stream.h"
#include "pnm_writer.h"

namespace {

// Turns the command line into one of two runs, printing a JPEG's frame facts or decoding it to a
// PNM file. Both read the whole input into memory, wrap it in a stream and hand that to the
// decoder; decoding then pulls one row at a time and passes it straight to the writer. Each
// failure prints one message through a helper whose return value becomes the exit status, so a
// caller reports and leaves in a single return statement. Damage that the decoder could fill gives
// warnings and leaves the status at 0.
constexpr int exitDecodeFailed = 1;
constexpr int exitInputOutput = 2;

// Goes to standard output for --help but to standard error after a usage error, so a faulty call
// puts no text where picture data may be expected.
const char* const helpText =
    "usage: tavrelle-decode [--accurate] INPUT.jpg OUTPUT.pnm\n"
    "       tavrelle-decode --info INPUT.jpg\n"
    "       tavrelle-decode --help\n"
    "\n"
    "Decodes INPUT.jpg with the player's JPEG decoder and writes a binary PPM (colour) or PGM\n"
    "(grey), row by row as the rows are decoded. A file name of - means standard input (INPUT)\n"
    "or standard output (OUTPUT).\n"
    "\n"
    "  --accurate  decode on the accurate path (accurate inverse DCT) instead of the fast path\n"
    "              (fast entropy reader, scaled tables and fast inverse DCT) the player uses\n"
    "  --info      print the frame's width, height, components, sampling factors (H x V per\n"
    "              component) and whether it is progressive, and decode nothing\n"
    "  -h, --help  print this help and exit\n"
    "\n"
    "A picture whose data ends early or is damaged is still written whole, its missing or\n"
    "damaged parts filled, with a warning on standard error.\n"
    "\n"
    "Exit status: 0 decoded (warnings included); 1 the decoder refused the file (the message\n"
    "names its error code), and no output file is left; 2 bad arguments, an unreadable input\n"
    "or an unwritable output.\n";

int usageError(const std::string& message) {
    std::fprintf(stderr, "tavrelle-decode: %s\n%s", message.c_str(), helpText);
    return exitInputOutput;
}

// Takes a name ready for display, since it serves inputs and outputs alike; callers translate "-"
// first.
int fileProblem(const std::string& name, const std::string& reason) {
    std::fprintf(stderr, "tavrelle-decode: %s: %s\n", name.c_str(), reason.c_str());
    return exitInputOutput;
}

int decodeFailure(const std::string& input, JpegError::Code code) {
    std::fprintf(stderr, "tavrelle-decode: %s: error %d: %s\n", inputName(input).c_str(), static_cast<int>(code),
                 jpegErrorMeaning(code));
    return exitDecodeFailed;
}

// Has no return value because a warning leaves the exit status alone.
void warn(const std::string& input, const std::string& what) {
    std::fprintf(stderr, "tavrelle-decode: %s: warning: %s\n", inputName(input).c_str(), what.c_str());
}

// What the decoder filled in, one warning each.
void reportDamage(const std::string& input, const JpegDamage& damage) {
    // Data that ends early hides the missing end marker, so one cause gives one warning.
    if (damage.dataEndedEarly) {
        warn(input, "the image data ends early; the rest of the picture is filled");
    } else if (damage.endMarkerMissing) {
        warn(input, "the input ends without an end-of-image marker");
    }
    // Independent of the check above, so both kinds can appear for one picture. A count of 1
    // prints "1 restart interval", 3 prints "3 restart intervals".
    if (damage.intervalsFilled > 0) {
        warn(input, std::to_string(damage.intervalsFilled) + " restart interval" +
                        (damage.intervalsFilled == 1 ? "" : "s") + " with corrupt or missing data filled");
    }
}

int printInfo(const std::string& input) {
    InputBytes bytes;
    std::string why;
    if (!readWholeInput(input, bytes, why)) return fileProblem(inputName(input), why);
    // The stream is given a pointer into bytes, which is declared first and therefore destroyed
    // after the stream and the decoder.
    MemoryJpegStream stream(bytes.data(), static_cast<std::int32_t>(bytes.size));
    JpegDecoder decoder(&stream, true);
    if (decoder.errorCode() != 0) return decodeFailure(input, decoder.errorCode());

    FrameHeader frame;
    // The sampling factors come from a separate parse of the same bytes. They are shown when that
    // parse succeeds and agrees with the decoder on the number of components; otherwise the line
    // says "unknown" and the run still succeeds.
    const bool haveFrame = readFrameHeader(bytes.data(), bytes.size, frame) &&
                           static_cast<int>(frame.components.size()) == decoder.componentCount();
    std::printf("width: %d\nheight: %d\ncomponents: %d\nsampling: %s\nprogressive: %s\n",
                static_cast<int>(decoder.width()), static_cast<int>(decoder.height()),
                static_cast<int>(decoder.componentCount()), haveFrame ? samplingText(frame).c_str() : "unknown",
                decoder.progressive() ? "yes" : "no");
    return 0;
}

int decodeToPnm(const std::string& input, const std::string& output, bool accurate) {
    InputBytes bytes;
    std::string why;
    if (!readWholeInput(input, bytes, why)) return fileProblem(inputName(input), why);
    MemoryJpegStream stream(bytes.data(), static_cast<std::int32_t>(bytes.size));
    // The second argument selects the fast path, hence the negation.
    JpegDecoder decoder(&stream, !accurate);
    // Started for every frame, so that one the output cannot take (four components) is refused
    // with the decoder's own code; the output is made only for a frame that started.
    if (decoder.errorCode() != 0 || decoder.start() != 0) return decodeFailure(input, decoder.errorCode());

    const std::string outputName = output == "-" ? "standard output" : output;
    PnmWriter writer;
    // One component makes a grey file, any other count that started a colour one.
    if (!writer.begin(output, decoder.componentCount() == 1, decoder.width(), decoder.height())) {
        writer.discard();
        return fileProblem(outputName, writer.error());
    }
    for (std::int32_t y = 0; y < decoder.height(); ++y) {
        const std::uint8_t* row = nullptr;
        std::int32_t length = 0;
        // A refusal can still come after rows have been written, so the partial output is
        // discarded before the error is reported.
        if (decoder.readRow(row, length) != 0) {
            writer.discard();
            return decodeFailure(input, decoder.errorCode());
        }
        if (!writer.writeRow(row)) {
            writer.discard();
            return fileProblem(outputName, writer.error());
        }
    }
    // Output errors can surface as late as this, so success is not reported before finish() has
    // agreed.
    if (!writer.finish()) {
        writer.discard();
        return fileProblem(outputName, writer.error());
    }
    // Comes last, when every row has been decoded and the damage record covers the whole picture;
    // a failed run prints its error without these warnings.
    reportDamage(input, decoder.damage());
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
            // A lone "-" has size 1 and falls through to the file names, while "-x" is rejected as
            // an option.
            info = true;
        } else if (a.size() > 1 && a[0] == '-') {
            return usageError("unknown option " + a);
        } else {
            files.push_back(a);
        }
    }
    if (info) {
        // --accurate is refused here because --info decodes no rows.
        if (files.size() != 1 || accurate) return usageError("--info takes one input file");
        return printInfo(files[0]);
    }
    if (files.size() != 2) return usageError("expected INPUT.jpg and OUTPUT.pnm");
    return decodeToPnm(files[0], files[1], accurate);
}
