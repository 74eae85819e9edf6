// Decoding the corpus' benchmark pictures from memory: this decoder (fast and accurate paths)
// against TurboJPEG (fast flags and defaults) and stb_image, with the ratios to the peers.
#include "tests/jpeg/memory_stream.h"
#include "tests/jpeg/stream_builder.h"
#include <benchmark/benchmark.h>
#include <turbojpeg.h>

#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "jpeg/jpeg_decoder.h"

#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_JPEG
#include <stb/stb_image.h>

#ifndef TAVRELLE_JPEG_CORPUS_DIR
// Lets the file compile when the build does not define the corpus directory.
#define TAVRELLE_JPEG_CORPUS_DIR ""
#endif

namespace {

// Each name serves as file name, as the last part of the benchmark names and as the key for the
// ratios, so an entry added here gets five benchmarks and a line in the ratio table.
const char* const benchFiles[] = {
    "bench_2048x1536_420_q85.jpg",
    "bench_2048x1536_420_q85_prog.jpg",
    "bench_720x540_420_q85.jpg",
    "bench_720x540_420_q85_prog.jpg",
};

// Callers treat an empty result as a missing picture and skip the benchmark.
std::vector<std::uint8_t> loadFile(const std::string& name) {
    return readFileBytes((std::string(TAVRELLE_JPEG_CORPUS_DIR) + "/" + name).c_str());
}

// Reads once through bytes it does not own. There is no rewind, so the decode loops make a new
// stream for each iteration.
class BufferStream : public JpegInputStream {
public:
    BufferStream(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
    // Hands out at most what is left. With 10 bytes and reads of 4 it returns 4, 4 and 2, and the
    // last sets endOfStream. If the data ends exactly at a full read, the flag comes with the next
    // read, which returns 0. maxBytes must not be negative, as the cast would turn it into a huge
    // count.
    std::int32_t read(std::uint8_t* buffer, std::int32_t maxBytes, bool& endOfStream) override {
        const std::size_t count = std::min(size_ - position_, static_cast<std::size_t>(maxBytes));
        std::memcpy(buffer, data_ + position_, count);
        position_ += count;
        if (count < static_cast<std::size_t>(maxBytes)) {
            // The flag is only ever raised here; its starting value is up to the caller.
            endOfStream = true;
        }
        return static_cast<std::int32_t>(count);
    }

private:
    const std::uint8_t* data_;
    std::size_t size_;
    std::size_t position_ = 0;
};

// The file is loaded before the loop; each iteration then pays for a complete decode, including
// setting up the decoder.
void decodeOwn(benchmark::State& state, const std::string& name, bool fastPath) {
    const std::vector<std::uint8_t> bytes = loadFile(name);
    if (bytes.empty()) {
        state.SkipWithError("benchmark picture not found");
        return;
    }
    std::vector<std::uint8_t> pixels;
    for (auto _ : state) {
        // Declared before the decoder, which holds its address, so that it is destroyed after it.
        BufferStream stream(bytes.data(), bytes.size());
        JpegDecoder decoder(&stream, fastPath);
        // Zero means success; the row size and height are asked for only after that.
        if (decoder.start() != 0) {
            state.SkipWithError("decode failed");
            return;
        }
        // Allocates in the first iteration; later ones ask for the same size and reuse the memory.
        pixels.resize(static_cast<std::size_t>(decoder.rowBytes()) * decoder.height());
        std::uint8_t* out = pixels.data();
        const std::uint8_t* row;
        std::int32_t length;
        // The peers write the whole picture into memory outside the decoder, and so does this
        // loop: the row lives in the decoder's buffer, which stays in cache, and the copy makes
        // the same stores into the picture that the peers' last stage makes (the picture store
        // likewise copies each row out into its image).
        while (decoder.readRow(row, length) == 0) {
            std::memcpy(out, row, static_cast<std::size_t>(length));
            // Rows are packed without gaps, so the buffer suffices as long as readRow gives no
            // more than height() rows of at most rowBytes() each.
            out += length;
        }
        benchmark::DoNotOptimize(pixels.data());
    }
}

// Work bounded by the data: a progressive 8192 x 8192 picture (grey, or 4:2:0 colour) of about
// 10 KB whose 1,000 scans carry no data, alternately DC scans of every component and AC scans of
// one. Each scan could ask for a walk over the whole image; the decode should cost what the
// picture's reconstruction costs, not 1,000 walks.
std::vector<std::uint8_t> emptyScansPicture(bool colour) {
    JpegStreamBuilder b;
    b.soi().quantTable(0, 1);
    std::vector<TestComponent> components = {{1, 1, 1, 0}};
    if (colour) {
        // The first component is sampled 2 x 2 and the others 1 x 1, which is what makes the
        // picture 4:2:0.
        components = {{1, 2, 2, 0}, {2, 1, 1, 0}, {3, 1, 1, 0}};
    }
    // 0xC2 is the frame marker for progressive Huffman coding, the mode that allows a picture to
    // be split into this many scans.
    b.frame(0xC2, 8192, 8192, components).identityHuffmanTable(0, 0).identityHuffmanTable(1, 0);
    for (int scan = 0; scan < 1000; ++scan) {
        if (scan % 2 == 0) {
            std::vector<TestScanComponent> all;
            for (const TestComponent& c : components) {
                all.push_back({c.id, 0, 0});
            }
            // Coefficient range 0 to 0 is DC only, and a progressive DC scan may interleave all
            // components.
            b.scan(all, 0, 0, 0, 0);
        } else {
            // An AC scan may hold just one component, so the odd scans take turns: with colour,
            // scans 1, 3, 5 and 7 use components 0, 1, 2 and 0. The range 1 to 63 covers all AC
            // coefficients.
            b.scan({{components[static_cast<std::size_t>(scan / 2) % components.size()].id, 0, 0}}, 1, 63, 0, 0);
        }
    }
    return b.eoi().bytes;
}

// Unlike decodeOwn, this copies each row over the previous one, so the 67,108,864 pixels are never
// held here as a whole picture.
void decodeEmptyScans(benchmark::State& state, bool colour) {
    const std::vector<std::uint8_t> bytes = emptyScansPicture(colour);
    std::vector<std::uint8_t> row;
    for (auto _ : state) {
        BufferStream stream(bytes.data(), bytes.size());
        JpegDecoder decoder(&stream, true);
        if (decoder.start() != 0) {
            state.SkipWithError("decode failed");
            return;
        }
        row.resize(static_cast<std::size_t>(decoder.rowBytes()));
        const std::uint8_t* out;
        std::int32_t length;
        while (decoder.readRow(out, length) == 0) {
            std::memcpy(row.data(), out, static_cast<std::size_t>(length));
        }
        benchmark::DoNotOptimize(row.data());
    }
    // Shows the size of the generated file beside the time, to set the cost against the little
    // data that causes it.
    state.counters["bytes"] = static_cast<double>(bytes.size());
}

// The handle and the output buffer are made once before the loop, so only the decompression itself
// is timed.
void decodeTurbo(benchmark::State& state, const std::string& name, int flags) {
    const std::vector<std::uint8_t> bytes = loadFile(name);
    if (bytes.empty()) {
        state.SkipWithError("benchmark picture not found");
        return;
    }
    tjhandle handle = tjInitDecompress();
    int width = 0;
    int height = 0;
    int subsampling = 0;
    int colourspace = 0;
    // Read first because the buffer size depends on it; the subsampling and colour space are
    // wanted only by the call.
    tjDecompressHeader3(handle, bytes.data(), static_cast<unsigned long>(bytes.size()), &width, &height, &subsampling, &colourspace);
    std::vector<std::uint8_t> pixels(static_cast<std::size_t>(width) * height * 4);
    for (auto _ : state) {
        // A pitch of 0 means tightly packed rows, here width * 4 bytes, which is how the buffer
        // was sized: 12,582,912 bytes for 2048 x 1536.
        if (tjDecompress2(handle, bytes.data(), static_cast<unsigned long>(bytes.size()), pixels.data(), width, 0, height,
                          TJPF_RGBX, flags) != 0) {
            state.SkipWithError("decode failed");
            // Leaves the loop instead of the function so that the handle is still destroyed.
            break;
        }
        benchmark::DoNotOptimize(pixels.data());
    }
    tjDestroy(handle);
}

void decodeStb(benchmark::State& state, const std::string& name) {
    const std::vector<std::uint8_t> bytes = loadFile(name);
    if (bytes.empty()) {
        state.SkipWithError("benchmark picture not found");
        return;
    }
    for (auto _ : state) {
        int width = 0;
        int height = 0;
        int channels = 0;
        // The final 4 asks for four channels whatever the file holds, matching TurboJPEG's RGBX.
        // The library allocates the picture on every call, so its allocation and release are part
        // of the time.
        stbi_uc* pixels = stbi_load_from_memory(bytes.data(), static_cast<int>(bytes.size()), &width, &height, &channels, 4);
        benchmark::DoNotOptimize(pixels);
        stbi_image_free(pixels);
    }
}

// Collects each benchmark's median (or mean) real time and prints the ratios after the run.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    RatioReporter() : ConsoleReporter(OO_None) {}

    // Prints as usual, then keeps one time per benchmark for Finalize. Without repetitions that is
    // the plain run; with them the median replaces it.
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            const std::string name = run.benchmark_name();
            if (run.run_type == Run::RT_Aggregate && run.aggregate_name != "median") {
                continue;
            }
            std::string base = name;
            // Aggregate names carry their kind at the end, so cutting from "_median" gives the
            // same key as the plain runs have.
            const std::size_t suffix = base.find("_median");
            if (suffix != std::string::npos) {
                base = base.substr(0, suffix);
            } else if (run.run_type == Run::RT_Aggregate) {
                continue;
            }
            // Only the first plain run is stored, but a median always overwrites: repetitions of
            // 10, 12 and 11 ms store 10, and then 11.
            if (run.run_type == Run::RT_Aggregate || times_.find(base) == times_.end()) {
                // This is time per iteration in the benchmark's own unit. The ratios hold because
                // every benchmark here is registered in milliseconds.
                times_[base] = run.GetAdjustedRealTime();
            }
        }
    }

    void Finalize() override {
        ConsoleReporter::Finalize();
        std::printf("\nRatios (this decoder / peer, real time, lower is better):\n");
        for (const char* file : benchFiles) {
            const std::string f = file;
            // Returns 0 for a benchmark that did not run, for example because a filter left it
            // out.
            auto time = [&](const std::string& who) {
                auto it = times_.find(who + "/" + f);
                return it == times_.end() ? 0.0 : it->second;
            };
            const double fast = time("own_fast");
            const double accurate = time("own_accurate");
            const double turboFast = time("turbo_fastdct_fastupsample");
            const double turboDefault = time("turbo_default");
            const double stb = time("stb_image");
            // Drops the file's line if one of these four times is missing, which also keeps zeros
            // out of the divisors below.
            if (fast <= 0 || turboFast <= 0 || turboDefault <= 0 || stb <= 0) {
                continue;
            }
            // With 6 ms for the fast path and 5 ms for TurboJPEG's fast flags, the first figure is
            // 1.20.
            std::printf("%-34s fast/turbo-fast %.2f  fast/turbo-default %.2f  fast/stb %.2f  accurate/turbo-default %.2f  accurate/stb %.2f\n",
                        file, fast / turboFast, fast / turboDefault, fast / stb, accurate / turboDefault, accurate / stb);
        }
    }

private:
    std::map<std::string, double> times_;
};

void registerAll() {
    // This name matches no entry of benchFiles, so its time is printed but enters no ratio.
    benchmark::RegisterBenchmark("own_fast/empty_scans_8192x8192_grey", [](benchmark::State& s) { decodeEmptyScans(s, false); })
        ->Unit(benchmark::kMillisecond)
        ->Iterations(3);
    benchmark::RegisterBenchmark("own_fast/empty_scans_8192x8192_420", [](benchmark::State& s) { decodeEmptyScans(s, true); })
        ->Unit(benchmark::kMillisecond)
        ->Iterations(3);
    for (const char* file : benchFiles) {
        // The lambdas copy this string, since they run long after registerAll has returned.
        const std::string name = file;
        // The part before the slash must stay the same as the string looked up in Finalize, here
        // and for the four below, or the file's ratios are lost.
        benchmark::RegisterBenchmark(("own_fast/" + name).c_str(), [name](benchmark::State& s) { decodeOwn(s, name, true); })
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark(("own_accurate/" + name).c_str(), [name](benchmark::State& s) { decodeOwn(s, name, false); })
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark(("turbo_fastdct_fastupsample/" + name).c_str(),
                                     [name](benchmark::State& s) { decodeTurbo(s, name, TJFLAG_FASTDCT | TJFLAG_FASTUPSAMPLE); })
            ->Unit(benchmark::kMillisecond);
        // With no flags TurboJPEG uses its default methods.
        benchmark::RegisterBenchmark(("turbo_default/" + name).c_str(), [name](benchmark::State& s) { decodeTurbo(s, name, 0); })
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark(("stb_image/" + name).c_str(), [name](benchmark::State& s) { decodeStb(s, name); })
            ->Unit(benchmark::kMillisecond);
    }
}

}  // namespace

// Written out instead of using BENCHMARK_MAIN because the run needs its own reporter.
int main(int argc, char** argv) {
    // Registration has to come before the run, which picks from what is registered by then.
    registerAll();
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    // The reporter gets ReportRuns as results arrive and Finalize at the end, when the ratios are
    // printed.
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
