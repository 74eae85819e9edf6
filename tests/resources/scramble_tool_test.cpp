// tavrelle-scramble: the build's scrambler applies the picture store's keystream to a file.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "pictures/masked_lcg.h"

namespace {

namespace fs = std::filesystem;

// Runs the built scrambler as a separate process on files in a temporary directory and judges it
// by its exit status and the file it writes. The expected bytes come from the library's own
// unscramble, so the tool and the player must agree on the keystream. Paths go through the shell
// and are quoted for it, while the checks on the results use them unquoted.
std::vector<std::uint8_t> readBytes(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Single quotes keep spaces and shell characters in the path literal; the path itself must not
// contain a single quote.
std::string quoted(const fs::path& p) {
    std::string q = "'";
    q += p.string();
    q += '\'';
    return q;
}

class ScrambleTool : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id keeps test processes that run at the same time apart.
        dir = fs::temp_directory_path() / ("tavrelle-scramble-test-" + std::to_string(::getpid()));
        fs::create_directories(dir);
    }
    void TearDown() override { fs::remove_all(dir); }

    // The tool's exit status, or -1 when it did not exit normally.
    int run(const std::string& arguments) {
        const std::string command = "'" + std::string(TAVRELLE_SCRAMBLE_TOOL) + "' " + arguments + " 2>/dev/null";
        const int status = std::system(command.c_str());
        // The value from system is a wait status, not an exit code, and -1 means that no child was
        // started, so that is ruled out before the macros decode it.
        return status != -1 && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    std::string path(const char* name) const { return quoted(dir / name); }

    fs::path dir;
};

TEST_F(ScrambleTool, AppliesTheKeystreamAndUndoesItAgain) {
    std::vector<std::uint8_t> original(5000);
    // The cast keeps the low byte: index 37 gives 259, stored as 3.
    for (std::size_t i = 0; i < original.size(); ++i) original[i] = static_cast<std::uint8_t>(i * 7);
    std::ofstream(dir / "plain.bin", std::ios::binary)
        .write(reinterpret_cast<const char*>(original.data()), static_cast<std::streamsize>(original.size()));

    ASSERT_EQ(run("--width 27 --seed 0x6C3A91D5 " + path("plain.bin") + " " + path("scrambled.bin")), 0);
    std::vector<std::uint8_t> expected = original;
    ASSERT_TRUE(unscramble(expected.data(), static_cast<std::int32_t>(expected.size()), 0x6C3A91D5, 27));
    EXPECT_EQ(readBytes(dir / "scrambled.bin"), expected);

    // 1815777749 is 0x6C3A91D5 in decimal, so this run also checks the other number form and the
    // other option order, and that a second pass restores the input.
    ASSERT_EQ(run("--seed 1815777749 --width 27 " + path("scrambled.bin") + " " + path("again.bin")), 0);
    EXPECT_EQ(readBytes(dir / "again.bin"), original);
}

TEST_F(ScrambleTool, EmptyFileStaysEmpty) {
    std::ofstream(dir / "empty.bin", std::ios::binary).close();
    ASSERT_EQ(run("--width 8 --seed 1 " + path("empty.bin") + " " + path("out.bin")), 0);
    EXPECT_TRUE(fs::exists(dir / "out.bin"));
    EXPECT_EQ(fs::file_size(dir / "out.bin"), 0u);
}

TEST_F(ScrambleTool, RefusesBadArgumentsAndMissingFiles) {
    std::ofstream(dir / "in.bin", std::ios::binary) << "abc";
    const std::string files = path("in.bin") + " " + path("out.bin");
    // Zero and 33 are widths just outside what is accepted, and 0x100000000 is one more than 32
    // bits hold.
    const std::string cases[] = {
        "--width 0 --seed 1 " + files,
        "--width 33 --seed 1 " + files,
        "--width 8 --seed -1 " + files,
        "--width 8 --seed 0x100000000 " + files,
        "--width 8 --seed 12z " + files,
        "--width 8 " + files,
        "--width 8 --seed 1 " + path("in.bin"),
        "--width 8 --seed 1 " + path("missing.bin") + " " + path("out.bin"),
        "--width 8 --seed 1 " + path("in.bin") + " " + quoted(dir / "no" / "dir" / "out.bin"),
    };
    // Status 2 is the tool's own refusal, distinct from the -1 of a run that did not end normally.
    for (const auto& arguments : cases) EXPECT_EQ(run(arguments), 2) << arguments;
    // Checked after the loop, so no refused run may leave even an empty output behind, including
    // the one whose input is missing.
    EXPECT_FALSE(fs::exists(dir / "out.bin"));
}

}  // namespace
