// tavrelle-decode over the test corpus: exit codes, the error line, the PNM output and --info,
// driven by the corpus manifest; and its pixels against a reference decoder where one exists.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "jpeg/jpeg_errors.h"

namespace {

namespace fs = std::filesystem;

struct RunResult {
    int exitCode = -1;  // -1 when the tool did not exit normally (a crash)
    std::string out, err;
};

// A file that cannot be opened gives an empty string and no error, so callers that depend on the
// content check its size or compare it. Binary mode keeps the bytes as they are.
std::string slurp(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// Single quotes stop the shell from splitting or expanding a path. The text must not hold a single
// quote itself, since nothing here escapes one.
std::string quoted(const std::string& s) { return "'" + s + "'"; }

class DecodeTool : public ::testing::Test {
protected:
    void SetUp() override {
        // The process number keeps test processes that run side by side out of each other's files.
        // Within one process the tests run in turn, and each removes the directory when it ends.
        dir = fs::temp_directory_path() / ("tavrelle-decode-test-" + std::to_string(::getpid()));
        fs::create_directories(dir);
    }
    void TearDown() override { fs::remove_all(dir); }

    // `shellSetUp` runs in the tool's shell first (a limit, say).
    RunResult run(const std::string& arguments, const std::string& shellSetUp = "") {
        const fs::path out = dir / "stdout", err = dir / "stderr";
        // The set-up text goes directly in front of the tool's name, so it must bring its own
        // separator, such as a trailing "&& ". The redirections come after the arguments and
        // therefore override an earlier output redirection of the same command.
        const std::string command = shellSetUp + quoted(TAVRELLE_DECODE_TOOL) + " " + arguments + " >" +
                                    quoted(out.string()) + " 2>" + quoted(err.string());
        const int status = std::system(command.c_str());
        RunResult r;
        // system returns a wait status and not the exit code: it is -1 when no child could be
        // started, and it holds an exit code only after a normal exit. In the other cases exitCode
        // keeps its -1.
        if (status != -1 && WIFEXITED(status)) r.exitCode = WEXITSTATUS(status);
        r.out = slurp(out);
        r.err = slurp(err);
        return r;
    }

    fs::path dir;
};

// One row of the corpus manifest, by column name.
using ManifestRow = std::map<std::string, std::string>;

// The header line names the columns, so the tests do not depend on their order. A missing or empty
// manifest gives no rows, which the callers turn into a skipped test.
std::vector<ManifestRow> readManifest() {
    std::ifstream in(std::string(TAVRELLE_JPEG_CORPUS) + "/MANIFEST.tsv");
    std::vector<ManifestRow> rows;
    std::string line;
    std::vector<std::string> names;
    // An empty cell between two tabs is kept, but one after the last tab is not: "a\t\tb" gives
    // three cells and "a\t" only one. A row whose last column is empty therefore lacks that
    // column.
    auto split = [](const std::string& l) {
        std::vector<std::string> cells;
        std::stringstream s(l);
        std::string cell;
        while (std::getline(s, cell, '\t')) cells.push_back(cell);
        return cells;
    };
    if (!std::getline(in, line)) return rows;
    names = split(line);
    while (std::getline(in, line)) {
        const auto cells = split(line);
        ManifestRow row;
        // The shorter of the two lists decides: columns without a cell stay out of the row, where
        // at() would throw, and cells beyond the header are dropped.
        for (std::size_t i = 0; i < names.size() && i < cells.size(); ++i) row[names[i]] = cells[i];
        // This drops blank lines and rows without a file name, so later code may call
        // row.at("file") freely.
        if (!row["file"].empty()) rows.push_back(row);
    }
    return rows;
}

std::string corpusPath(const std::string& file) { return std::string(TAVRELLE_JPEG_CORPUS) + "/" + file; }

// The PNM header "P6\nW H\n255\n" and the size of what follows it.
struct PnmFile {
    // For grey pictures the first field is P5 instead, with one byte per pixel where P6 has three.
    std::string magic;
    int width = 0, height = 0, maxValue = 0;
    std::size_t dataBytes = 0;
    std::string data;
};

// Returns false when the header is short or malformed. The amount of pixel data is not judged
// here; callers compare dataBytes with the size they expect.
bool readPnm(const fs::path& p, PnmFile& pnm) {
    const std::string all = slurp(p);
    std::istringstream s(all);
    s >> pnm.magic >> pnm.width >> pnm.height >> pnm.maxValue;
    // Exactly one newline separates the header from the pixels. Skipping more white space would
    // swallow pixel bytes that happen to have the value of a space or newline.
    if (!s || s.get() != '\n') return false;
    // The stream now stands on the first pixel byte: for "P6\n600 400\n255\n" that is offset 15.
    const auto offset = static_cast<std::size_t>(s.tellg());
    pnm.data = all.substr(offset);
    pnm.dataBytes = pnm.data.size();
    return true;
}

TEST_F(DecodeTool, FollowsTheCorpusManifest) {
    const auto rows = readManifest();
    if (rows.empty()) GTEST_SKIP() << "corpus manifest missing";
    for (const auto& row : rows) {
        const std::string file = row.at("file");
        // A row without this column gets an empty expectation and so falls into the last branch
        // below.
        const std::string expected = row.count("expected") ? row.at("expected") : "";
        const fs::path output = dir / "out.pnm";
        // The same output name serves every row, so a file left by the row before could pass for
        // this row's picture, or make a correct refusal look as if it had left one.
        fs::remove(output);
        SCOPED_TRACE(file + " (" + expected + ")");
        const RunResult r = run(quoted(corpusPath(file)) + " " + quoted(output.string()));
        ASSERT_NE(r.exitCode, -1) << "the tool did not exit normally";

        if (expected == "decode") {
            ASSERT_EQ(r.exitCode, 0) << r.err;
            PnmFile pnm;
            ASSERT_TRUE(readPnm(output, pnm));
            const bool grey = row.at("components") == "1";
            EXPECT_EQ(pnm.magic, grey ? "P5" : "P6");
            EXPECT_EQ(std::to_string(pnm.width), row.at("width"));
            EXPECT_EQ(std::to_string(pnm.height), row.at("height"));
            EXPECT_EQ(pnm.maxValue, 255);
            // Converting the width first makes the whole product a std::size_t. A 512 x 512
            // picture has 786432 bytes in colour and 262144 in grey.
            EXPECT_EQ(pnm.dataBytes, static_cast<std::size_t>(pnm.width) * pnm.height * (grey ? 1 : 3));
        } else if (expected == "reject") {
            ASSERT_EQ(r.exitCode, 1) << r.err;
            const int code = std::stoi(row.at("expected_code"));
            // The whole error output is compared, so the line must name the path as it was given,
            // and nothing may come before or after it.
            EXPECT_EQ(r.err, "tavrelle-decode: " + corpusPath(file) + ": error " + std::to_string(code) + ": " +
                                 jpegErrorMeaning(code) + "\n");
            EXPECT_FALSE(fs::exists(output)) << "no output for a refused file";
        } else {
            // For other expectations either outcome will do, but the tool must reach one: 2 would
            // mean a file or usage problem.
            EXPECT_TRUE(r.exitCode == 0 || r.exitCode == 1) << r.err;
        }
    }
}

TEST_F(DecodeTool, InfoReportsTheFrame) {
    const auto rows = readManifest();
    if (rows.empty()) GTEST_SKIP() << "corpus manifest missing";
    // Counts the rows compared, so a manifest without any "decode" row fails the test and does not
    // pass it by checking nothing.
    int checked = 0;
    for (const auto& row : rows) {
        if (row.at("expected") != "decode") continue;
        SCOPED_TRACE(row.at("file"));
        const RunResult r = run("--info " + quoted(corpusPath(row.at("file"))));
        ASSERT_EQ(r.exitCode, 0) << r.err;
        // The full text is compared, so the order of the lines is fixed and an added line fails
        // the test too.
        const std::string expected = "width: " + row.at("width") + "\nheight: " + row.at("height") +
                                     "\ncomponents: " + row.at("components") + "\nsampling: " + row.at("sampling") +
                                     "\nprogressive: " + row.at("progressive") + "\n";
        EXPECT_EQ(r.out, expected);
        ++checked;
    }
    EXPECT_GT(checked, 0);
}

TEST_F(DecodeTool, InputAndOutputProblemsExitWithTwo) {
    const std::string good = quoted(corpusPath("base_420_astro.jpg"));
    const std::string missing = (dir / "missing.jpg").string();
    const std::string noDir = (dir / "no" / "such" / "dir.pnm").string();
    struct Case {
        std::string arguments;
        std::string message;  // the whole message on standard error, or its first line
    };
    // Status 2 stands for file and usage problems, as against 1 for a picture that is refused. In
    // the standard input case the shell opens the directory without complaint, so the failure
    // first appears when the tool uses it. The last two cases are usage errors: a missing output
    // name and an unknown option.
    const Case cases[] = {
        {quoted(missing) + " " + quoted((dir / "x.pnm").string()), "tavrelle-decode: " + missing + ": No such file or directory"},
        {quoted(dir.string()) + " " + quoted((dir / "x.pnm").string()), "tavrelle-decode: " + dir.string() + ": Is a directory"},
        {"- " + quoted((dir / "x.pnm").string()) + " <" + quoted(dir.string()), "tavrelle-decode: standard input: Is a directory"},
        {good + " " + quoted(noDir), "tavrelle-decode: " + noDir + ": No such file or directory"},
        {good + " " + quoted(dir.string()), "tavrelle-decode: " + dir.string() + ": Is a directory"},
        {"--info " + quoted(missing), "tavrelle-decode: " + missing + ": No such file or directory"},
        {"--info " + quoted(dir.string()), "tavrelle-decode: " + dir.string() + ": Is a directory"},
        {good, "tavrelle-decode: expected INPUT.jpg and OUTPUT.pnm"},
        {"--bogus " + good + " x.pnm", "tavrelle-decode: unknown option --bogus"},
    };
    for (const auto& c : cases) {
        const RunResult r = run(c.arguments);
        EXPECT_EQ(r.exitCode, 2) << c.arguments;
        // Only the first line is compared, since more text may follow it. Without a newline find
        // gives npos and substr takes the whole message.
        EXPECT_EQ(r.err.substr(0, r.err.find('\n')), c.message) << c.arguments;
    }
    EXPECT_TRUE(fs::is_directory(dir)) << "an output that is a directory is left alone";
}

TEST_F(DecodeTool, DashIsStandardInputAndOutput) {
    const std::string input = quoted(corpusPath("prog_420_astro.jpg"));
    const fs::path byName = dir / "by-name.pnm", piped = dir / "piped.pnm";
    ASSERT_EQ(run(input + " " + quoted(byName.string())).exitCode, 0);
    // Of two output redirections on one command the later wins, so the one that run appends would
    // leave piped.pnm empty. The semicolon puts it on exit instead, and exit $? hands on the
    // tool's status.
    const RunResult r = run("- - <" + input + " >" + quoted(piped.string()) + " ; exit $?");
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(slurp(piped), slurp(byName));
    const RunResult info = run("--info - <" + input);
    EXPECT_EQ(info.exitCode, 0);
    // Searching backwards from position 0 can match only at the start, so this asks whether the
    // output begins with these two lines.
    EXPECT_EQ(info.out.rfind("width: 512\nheight: 512\n", 0), 0u) << info.out;
}

// Cut and damaged pictures are written whole, exit 0, and say on standard error what was filled.
TEST_F(DecodeTool, DamagedDataStillWritesThePictureAndWarns) {
    // rst1B_444_coffee.jpg has a restart marker after every MCU; bytes from its middle are
    // overwritten with codes no interval can hold.
    std::string restarts = slurp(corpusPath("rst1B_444_coffee.jpg"));
    // The loop below uses fixed offsets up to 30039, so the file must be well beyond that.
    ASSERT_GT(restarts.size(), 40000u);
    for (std::size_t i = 30000; i < 30040; ++i) {
        // A byte that is 0xFF or follows one is left alone, because it may belong to a marker or a
        // stuffed pair. The restart markers survive, and the decoder can pick up again at the next
        // one.
        if (static_cast<unsigned char>(restarts[i]) != 0xFF && static_cast<unsigned char>(restarts[i - 1]) != 0xFF) {
            restarts[i] = static_cast<char>(0xFE);
        }
    }
    const fs::path corrupt = dir / "corrupt.jpg";
    // The temporary stream is closed at the end of the statement, so the file is complete before
    // the tool opens it.
    std::ofstream(corrupt, std::ios::binary) << restarts;
    std::string cut = slurp(corpusPath("rst1B_444_coffee.jpg"));
    cut.resize(cut.size() / 2);
    const fs::path cutFile = dir / "cut.jpg";
    std::ofstream(cutFile, std::ios::binary) << cut;

    struct Case {
        std::string input;
        int width, height;
        std::vector<std::string> warnings;  // after "tavrelle-decode: INPUT: warning: "
    };
    // The last case is the undamaged original of the two files made above. It must decode
    // silently, which ties their warnings to the damage.
    const Case cases[] = {
        {corpusPath("trunc_half.jpg"), 600, 400, {"the image data ends early; the rest of the picture is filled"}},
        {corpusPath("trunc_half_prog.jpg"), 600, 400, {"the image data ends early; the rest of the picture is filled"}},
        {corpusPath("noeoi_420_rose.jpg"), 70, 46, {"the input ends without an end-of-image marker"}},
        {cutFile.string(), 600, 400, {"the image data ends early; the rest of the picture is filled"}},
        {corrupt.string(), 600, 400, {"1 restart interval with corrupt or missing data filled"}},
        {corpusPath("rst1B_444_coffee.jpg"), 600, 400, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.input);
        const fs::path output = dir / "out.pnm";
        const RunResult r = run(quoted(c.input) + " " + quoted(output.string()));
        ASSERT_EQ(r.exitCode, 0) << r.err;
        std::string expected;
        // Each warning becomes a line of its own with the same prefix. An empty list leaves an
        // empty string, so any output on standard error then fails the comparison.
        for (const std::string& w : c.warnings) expected += "tavrelle-decode: " + c.input + ": warning: " + w + "\n";
        EXPECT_EQ(r.err, expected);
        PnmFile pnm;
        ASSERT_TRUE(readPnm(output, pnm));
        EXPECT_EQ(pnm.width, c.width);
        EXPECT_EQ(pnm.height, c.height);
        // The size is that of the whole picture, 600 x 400 x 3 = 720000 bytes for the larger ones,
        // however much of it was filled.
        EXPECT_EQ(pnm.dataBytes, static_cast<std::size_t>(c.width) * c.height * 3);
    }
}

TEST_F(DecodeTool, FileRefusedPartWayLeavesNoOutput) {
    // A picture without restarts whose second MCU row holds a zero run past the block's end:
    // the first row is written before the decoder refuses the second.
    std::string bytes = slurp(corpusPath("base_grey_astro.jpg"));
    const fs::path damaged = dir / "damaged.jpg";
    for (std::size_t i = bytes.size() / 2; i < bytes.size() / 2 + 64; ++i) bytes[i] = static_cast<char>(0xF0);
    std::ofstream(damaged, std::ios::binary) << bytes;
    const fs::path output = dir / "out.pnm";
    const RunResult r = run(quoted(damaged.string()) + " " + quoted(output.string()));
    EXPECT_EQ(r.exitCode, 1) << r.err;
    EXPECT_EQ(r.err, "tavrelle-decode: " + damaged.string() + ": error -227: corrupt coefficient data\n");
    // Rows had already been written when the error came, so a missing file shows that the partial
    // output was removed.
    EXPECT_FALSE(fs::exists(output));
}

TEST_F(DecodeTool, HelpExplainsTheOptions) {
    const RunResult r = run("--help");
    EXPECT_EQ(r.exitCode, 0);
    // Only key words are looked for, which leaves the wording free to change. The comma in "-h,"
    // matters: a bare "-h" would already be found inside "--help".
    for (const char* word : {"--accurate", "--info", "--help", "-h,", "standard input", "standard output", "PPM", "PGM",
                             "warning", "Exit status"})
        EXPECT_NE(r.out.find(word), std::string::npos) << word;
}

TEST_F(DecodeTool, PixelsAgreeWithAReferenceDecoder) {
    // The shell returns a nonzero status when djpeg cannot be found, and the test is then skipped
    // and not failed.
    if (std::system("djpeg -version >/dev/null 2>&1") != 0) GTEST_SKIP() << "djpeg not installed";
    struct Case {
        const char* file;
        const char* toolOption;
        const char* referenceDct;
    };
    // Each of the tool's transforms is paired with the reference's transform of the same kind:
    // --accurate with int, and the default with fast.
    const Case cases[] = {
        {"base_420_astro.jpg", "--accurate", "int"}, {"base_420_astro.jpg", "", "fast"},
        {"prog_422_astro.jpg", "--accurate", "int"}, {"base_grey_astro.jpg", "", "fast"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.file) + " " + c.toolOption);
        const fs::path mine = dir / "mine.pnm", reference = dir / "reference.pnm";
        const std::string input = corpusPath(c.file);
        if (!fs::exists(input)) GTEST_SKIP() << "corpus file missing";
        ASSERT_EQ(run(std::string(c.toolOption) + " " + quoted(input) + " " + quoted(mine.string())).exitCode, 0);
        // With -nosmooth djpeg simply repeats the chroma samples. Its usual smoothing would add
        // differences that have nothing to do with the inverse transform.
        const std::string djpeg = std::string("djpeg -dct ") + c.referenceDct + " -nosmooth -outfile " +
                                  quoted(reference.string()) + " " + quoted(input);
        ASSERT_EQ(std::system(djpeg.c_str()), 0);
        PnmFile a, b;
        ASSERT_TRUE(readPnm(mine, a));
        ASSERT_TRUE(readPnm(reference, b));
        ASSERT_EQ(a.magic, b.magic);
        // The loop below indexes both pictures by the size of the first, so the sizes must agree
        // before it starts.
        ASSERT_EQ(a.data.size(), b.data.size());
        int worst = 0;
        // Samples are widened from unsigned char, since a plain char may be signed and would turn
        // 200 into -56. The largest difference over all samples is kept and judged once.
        for (std::size_t i = 0; i < a.data.size(); ++i)
            worst = std::max(worst, std::abs(static_cast<unsigned char>(a.data[i]) - static_cast<unsigned char>(b.data[i])));
        // Both are IDCT approximations; a swapped channel or row would differ by far more.
        EXPECT_LE(worst, 4);
    }
}

// With too little memory (ulimit -v), whatever the limit: the picture is written, or the decoder
// refuses it for want of memory, or the input or the output cannot be had for want of memory, said
// as a file problem; no limit ends the tool by a signal or leaves an output behind. The input
// carries 8 MB after its end-of-image marker, so that holding it is the largest single need and
// every failure lies within the limits swept.
TEST_F(DecodeTool, TooLittleMemoryEndsWithAReasonAtEveryLimit) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the address sanitizer maps more address space than any limit here allows";
#endif
    const fs::path input = dir / "padded.jpg", output = dir / "out.pnm";
    std::ofstream(input, std::ios::binary) << slurp(corpusPath("base_420_astro.jpg"))
                                           << std::string(8 << 20, '\0');
    const std::string inputProblem = "tavrelle-decode: " + input.string() + ": Cannot allocate memory\n";
    const std::string outputProblem = "tavrelle-decode: " + output.string() + ": Cannot allocate memory\n";
    const std::string refused = "tavrelle-decode: " + input.string() + ": error -233: out of memory\n";
    // Each flag records an outcome that the sweep has to meet at least once. A refusal by the
    // decoder has no flag: it is allowed at any limit but not required.
    bool sawInput = false, sawOutput = false, sawDecoded = false;
    // The sweep makes 81 runs, from 8192 to 28672 KB. The lowest limit must still let the tool
    // start, because a program that cannot be loaded ends with none of the statuses accepted
    // below.
    for (int kb = 8 * 1024; kb <= 28 * 1024; kb += 256) {
        fs::remove(output);
        // With exec the tool takes the shell's place, so a signal that ends it shows in the wait
        // status as run's -1 and not as an ordinary exit code from the shell. The && keeps the
        // tool from running without its limit if ulimit fails.
        const RunResult r = run(quoted(input.string()) + " " + quoted(output.string()),
                                "ulimit -v " + std::to_string(kb) + " && exec ");
        SCOPED_TRACE(std::to_string(kb) + " KB: status " + std::to_string(r.exitCode) + ", " + r.err);
        ASSERT_NE(r.exitCode, -1) << "ended by a signal";
        if (r.exitCode == 0) {
            EXPECT_EQ(r.err, "");
            PnmFile pnm;
            ASSERT_TRUE(readPnm(output, pnm));
            EXPECT_EQ(pnm.dataBytes, std::size_t{512} * 512 * 3);
            sawDecoded = true;
            continue;
        }
        // Whatever the reason for the failure, no output may remain; the file was removed before
        // this run, so one found here is new.
        EXPECT_FALSE(fs::exists(output));
        if (r.exitCode == 1) {
            EXPECT_EQ(r.err, refused);
        } else {
            EXPECT_EQ(r.exitCode, 2);
            // The path in the message tells the two apart: one names the input, the other the
            // output.
            EXPECT_TRUE(r.err == inputProblem || r.err == outputProblem);
            sawInput |= r.err == inputProblem;
            sawOutput |= r.err == outputProblem;
        }
    }
    EXPECT_TRUE(sawInput) << "no limit was too low to hold the input";
    EXPECT_TRUE(sawOutput) << "no limit let the decoder start and refused the output's buffer";
    EXPECT_TRUE(sawDecoded) << "no limit was high enough to decode the picture";
}

// Cut and damaged copies of real files: the tool answers each with 0 or 1 and never crashes.
TEST_F(DecodeTool, SurvivesCutAndDamagedFiles) {
    const std::string sources[] = {std::string(TAVRELLE_RESOURCES_SOURCE_DIR) + "/scene.jpg",
                                   std::string(TAVRELLE_RESOURCES_SOURCE_DIR) + "/overlay.jpg"};
    std::uint32_t state = 12345;  // a fixed sequence of damage, the same on every run
    auto next = [&state] {
        state = state * 1664525u + 1013904223u;
        // The state wraps at 32 bits. Its low bits repeat after very few steps, the lowest merely
        // alternating, so they are shifted out and 24 bits are returned.
        return state >> 8;
    };
    for (const auto& source : sources) {
        const std::string original = slurp(source);
        // Besides catching a missing source, this keeps the remainders below from dividing by
        // zero.
        ASSERT_FALSE(original.empty()) << source;
        for (int variant = 0; variant < 24; ++variant) {
            std::string damaged = original;
            if (variant % 3 == 0) {
                // The new length lies between 0 and one less than the old, so at least one byte
                // goes and an empty file is possible.
                damaged.resize(next() % damaged.size());
            } else {
                // Variants cycle through a cut, one changed byte and forty changed bytes, eight of
                // each kind per source.
                const int flips = variant % 3 == 1 ? 1 : 40;
                // Damage near the start hits the tables and headers, later damage the entropy data.
                const std::size_t span = variant < 12 ? std::min<std::size_t>(700, damaged.size()) : damaged.size();
                // Since C++17 the right side of an assignment is evaluated first, so the new value
                // is drawn before its position. Drawing them the other way round would change the
                // whole sequence of damage. A byte may be hit twice or get the value it already
                // had.
                for (int f = 0; f < flips; ++f) damaged[next() % span] = static_cast<char>(next());
            }
            const fs::path input = dir / "damaged.jpg";
            std::ofstream(input, std::ios::binary) << damaged;
            SCOPED_TRACE(source + " variant " + std::to_string(variant));
            const RunResult decoded = run(quoted(input.string()) + " " + quoted((dir / "out.pnm").string()));
            // Status 2 would blame the file system, which is wrong for a file that can be read,
            // however damaged it is.
            EXPECT_TRUE(decoded.exitCode == 0 || decoded.exitCode == 1) << decoded.exitCode << " " << decoded.err;
            const RunResult info = run("--info " + quoted(input.string()));
            EXPECT_TRUE(info.exitCode == 0 || info.exitCode == 1) << info.exitCode << " " << info.err;
        }
    }
}

}  // namespace
