// The decoder over the JPEG corpus, driven by its MANIFEST.tsv: `decode` files against reference
// decodes made with djpeg at test time, `reject` files by their error code, `decode-any` and
// `either` files by their size and outcome.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <iterator>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/jpeg/memory_stream.h"

#ifndef TAVRELLE_JPEG_CORPUS_DIR
#define TAVRELLE_JPEG_CORPUS_DIR ""
#endif

namespace {

const std::string corpusDir = TAVRELLE_JPEG_CORPUS_DIR;

struct ManifestRow {
    std::string file;
    int width = 0;
    int height = 0;
    int components = 0;
    bool progressive = false;
    std::string expected;
    int expectedCode = 0;
};

std::vector<ManifestRow> readManifest() {
    std::vector<ManifestRow> rows;
    std::ifstream manifest(corpusDir + "/MANIFEST.tsv");
    std::string line;
    std::getline(manifest, line);  // column names
    while (std::getline(manifest, line)) {
        std::vector<std::string> fields;
        std::stringstream split(line);
        std::string field;
        while (std::getline(split, field, '\t')) {
            fields.push_back(field);
        }
        if (fields.size() < 9) {
            continue;
        }
        ManifestRow row;
        row.file = fields[0];
        row.width = std::atoi(fields[1].c_str());
        row.height = std::atoi(fields[2].c_str());
        row.components = std::atoi(fields[3].c_str());
        row.progressive = fields[5] == "yes";
        row.expected = fields[7];
        row.expectedCode = std::atoi(fields[8].c_str());
        rows.push_back(row);
    }
    if (rows.empty()) {
        rows.push_back(ManifestRow{"corpus-missing", 0, 0, 0, false, "missing", 0});
    }
    return rows;
}

// The reference decode of djpeg with the given transform, replicated chroma; empty on failure.
struct Reference {
    int width = 0;
    int height = 0;
    int channels = 0;
    std::vector<std::uint8_t> pixels;
};

Reference referenceDecode(const std::vector<std::uint8_t>& bytes, const std::string& name, const char* dct) {
    Reference reference;
    // djpeg refuses bytes before the start of the image.
    std::size_t start = 0;
    while (start + 2 < bytes.size() && !(bytes[start] == 0xFF && bytes[start + 1] == 0xD8 && bytes[start + 2] == 0xFF)) {
        ++start;
    }
    // Named by process too: several test runs may share the temporary folder.
    const std::string input = ::testing::TempDir() + "jpeg_corpus_" + std::to_string(getpid()) + "_" + name + "_" + dct + ".jpg";
    {
        std::ofstream out(input, std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes.data() + start), static_cast<std::streamsize>(bytes.size() - start));
    }
    const std::string command = std::string("djpeg -dct ") + dct + " -nosmooth -pnm '" + input + "' 2>/dev/null";
    std::FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr) {
        return reference;
    }
    std::vector<std::uint8_t> pnm;
    std::uint8_t chunk[65536];
    std::size_t got;
    while ((got = std::fread(chunk, 1, sizeof chunk, pipe)) > 0) {
        pnm.insert(pnm.end(), chunk, chunk + got);
    }
    pclose(pipe);
    std::remove(input.c_str());
    // Header: P5 or P6, width, height, maxval, one whitespace byte.
    std::size_t at = 0;
    auto token = [&]() {
        while (at < pnm.size() && std::isspace(pnm[at])) {
            ++at;
        }
        std::string text;
        while (at < pnm.size() && !std::isspace(pnm[at])) {
            text += static_cast<char>(pnm[at++]);
        }
        return text;
    };
    const std::string magic = token();
    if (magic != "P5" && magic != "P6") {
        return reference;
    }
    reference.width = std::atoi(token().c_str());
    reference.height = std::atoi(token().c_str());
    token();
    ++at;
    reference.channels = magic == "P5" ? 1 : 3;
    reference.pixels.assign(pnm.begin() + static_cast<std::ptrdiff_t>(at), pnm.end());
    return reference;
}

int maxDifference(const std::vector<std::uint8_t>& a, const std::vector<std::uint8_t>& b) {
    int worst = 0;
    for (std::size_t i = 0; i < a.size() && i < b.size(); ++i) {
        worst = std::max(worst, std::abs(static_cast<int>(a[i]) - static_cast<int>(b[i])));
    }
    return worst;
}

double psnr(const std::vector<std::uint8_t>& a, const std::vector<std::uint8_t>& b) {
    double sum = 0;
    for (std::size_t i = 0; i < a.size() && i < b.size(); ++i) {
        const double d = static_cast<double>(a[i]) - static_cast<double>(b[i]);
        sum += d * d;
    }
    const double mse = sum / static_cast<double>(std::max<std::size_t>(1, a.size()));
    return mse == 0 ? 99.0 : 10.0 * std::log10(255.0 * 255.0 / mse);
}

// Largest accurate-path difference from the djpeg integer transform: 3 levels (rounding order
// and colour constants) on every file; measured 3 at most, 0 to 2 on grey files.
int accurateBound(const std::string& file) {
    (void)file;
    return 3;
}

bool startsWith(const std::string& text, const char* prefix) {
    return text.rfind(prefix, 0) == 0;
}

// Fast-path PSNR floor against djpeg's fast transform (another fast transform with rounding),
// per class of file, about 1.5 dB under the lowest value measured in the class.
double fastPsnrFloor(const ManifestRow& row) {
    if (startsWith(row.file, "size")) {
        return 54.0;  // pictures of a few blocks, mostly edge padding: lowest 55.3 dB
    }
    if (startsWith(row.file, "q100")) {
        return 52.0;  // quantiser 1 everywhere, where the scaled tables are coarsest: lowest 53.3 dB
    }
    if (startsWith(row.file, "q5") || startsWith(row.file, "qt16")) {
        return 69.0;  // 16-bit tables, few coefficients: lowest 70.5 dB
    }
    if (row.progressive) {
        return 60.0;  // progressive: lowest 61.7 dB
    }
    return 57.0;  // other sequential files: lowest 58.9 dB
}

// Both paths against djpeg's decodes: the accurate one within a few levels of the integer
// transform, the fast one above its PSNR floor against the fast transform.
void expectReferencePixels(const std::vector<std::uint8_t>& bytes, const ManifestRow& row, const DecodeOutcome& accurate,
                           const DecodeOutcome& fast) {
    const Reference intReference = referenceDecode(bytes, row.file, "int");
    const Reference fastReference = referenceDecode(bytes, row.file, "fast");
    ASSERT_EQ(intReference.width, row.width) << "djpeg failed on " << row.file;
    ASSERT_EQ(intReference.pixels.size(), accurate.pixels.size());
    ASSERT_EQ(fastReference.pixels.size(), fast.pixels.size());
    const int worst = maxDifference(accurate.pixels, intReference.pixels);
    const double fastPsnr = psnr(fast.pixels, fastReference.pixels);
    std::printf("%s accurate max diff %d, fast PSNR %.2f dB\n", row.file.c_str(), worst, fastPsnr);
    EXPECT_LE(worst, accurateBound(row.file));
    EXPECT_GE(fastPsnr, fastPsnrFloor(row));
}

class JpegCorpus : public ::testing::TestWithParam<ManifestRow> {};

void expectFullDecode(const DecodeOutcome& outcome, const ManifestRow& row) {
    EXPECT_EQ(outcome.constructionError, 0);
    EXPECT_EQ(outcome.startResult, 0);
    EXPECT_EQ(outcome.errorCode, 0);
    EXPECT_EQ(outcome.lastRowResult, 1);
    if (row.width > 0) {
        EXPECT_EQ(outcome.width, row.width);
        EXPECT_EQ(outcome.height, row.height);
    }
    EXPECT_EQ(outcome.rowsDelivered, outcome.height);
}

TEST_P(JpegCorpus, BehavesAsListed) {
    const ManifestRow& row = GetParam();
    if (row.expected == "missing") {
        GTEST_SKIP() << "JPEG corpus not found at " << corpusDir;
    }
    const std::vector<std::uint8_t> bytes = readFileBytes((corpusDir + "/" + row.file).c_str());
    const DecodeOutcome accurate = decodeWhole(bytes, false);
    const DecodeOutcome fast = decodeWhole(bytes, true);

    if (row.expected == "reject") {
        EXPECT_EQ(accurate.errorCode, row.expectedCode);
        EXPECT_EQ(fast.errorCode, row.expectedCode);
        EXPECT_EQ(accurate.rowsDelivered, 0);
        return;
    }
    if (row.expected == "either") {
        for (const DecodeOutcome* outcome : {&accurate, &fast}) {
            if (outcome->errorCode == 0 && outcome->startResult == 0) {
                EXPECT_GE(outcome->width, 1);
                EXPECT_EQ(outcome->rowsDelivered, outcome->height);
                if (row.width > 0) {
                    EXPECT_EQ(outcome->width, row.width);
                    EXPECT_EQ(outcome->height, row.height);
                }
            }
        }
        return;
    }
    expectFullDecode(accurate, row);
    expectFullDecode(fast, row);
    if (row.expected != "decode") {
        return;
    }
    expectReferencePixels(bytes, row, accurate, fast);
}

// Files the manifest lets a decoder refuse that this one decodes whole: held to the references
// all the same.
const char* const decodedBeyondTheManifest[] = {
    "seq_noninterleaved_420_coffee.jpg",  // sequential, one scan per component
};

TEST(JpegCorpusBeyondTheManifest, DecodesLikeTheReference) {
    for (const ManifestRow& row : readManifest()) {
        if (std::find_if(std::begin(decodedBeyondTheManifest), std::end(decodedBeyondTheManifest),
                         [&](const char* file) { return row.file == file; }) == std::end(decodedBeyondTheManifest)) {
            continue;
        }
        SCOPED_TRACE(row.file);
        const std::vector<std::uint8_t> bytes = readFileBytes((corpusDir + "/" + row.file).c_str());
        const DecodeOutcome accurate = decodeWhole(bytes, false);
        const DecodeOutcome fast = decodeWhole(bytes, true);
        expectFullDecode(accurate, row);
        expectFullDecode(fast, row);
        expectReferencePixels(bytes, row, accurate, fast);
    }
}

std::string rowName(const ::testing::TestParamInfo<ManifestRow>& info) {
    std::string name = info.param.file;
    for (char& ch : name) {
        if (!std::isalnum(static_cast<unsigned char>(ch))) {
            ch = '_';
        }
    }
    return name;
}

INSTANTIATE_TEST_SUITE_P(Manifest, JpegCorpus, ::testing::ValuesIn(readManifest()), rowName);

}  // namespace
