// Runs tavrelle-render as its own process in a fresh scratch directory and reads back what it
// wrote: its status, standard output and error, PNG files and Y4M streams.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace render_test {

struct ToolResult {
    int status = -1;  // the exit status; -1 when the process did not exit normally
    std::string out;  // standard output, bytes as written
    std::string err;  // standard error
};

// A scratch directory, removed with everything in it when the object goes.
class Scratch {
public:
    Scratch();
    ~Scratch();
    Scratch(const Scratch&) = delete;
    Scratch& operator=(const Scratch&) = delete;
    const std::filesystem::path& dir() const { return dir_; }
    std::string path(const std::string& name) const { return (dir_ / name).string(); }
    // The names of the files in the directory, sorted.
    std::vector<std::string> files() const;

private:
    std::filesystem::path dir_;
};

// Runs the tool with `args` in `workDir`; with `addressSpaceBytes`, the process may map no more
// than that (as `ulimit -v` sets it).
ToolResult runTool(const std::vector<std::string>& args, const std::filesystem::path& workDir,
                   std::size_t addressSpaceBytes = 0);
// The same with standard output a pipe whose reader has gone before the tool writes (as with
// `| head -c N` once head has its bytes); the tool starts with SIGPIPE at its default action.
ToolResult runToolIntoClosedPipe(const std::vector<std::string>& args, const std::filesystem::path& workDir);

std::string readFileBytes(const std::string& path);

struct PngImage {
    int width = 0;
    int height = 0;
    int bitDepth = 0;
    int colorType = -1;
    std::vector<std::uint8_t> rgb;  // width x height x 3 when the file is 8-bit RGB
    std::uint32_t pixel(int x, int y) const;  // 0x00RRGGBB
};
// The decoded file, or nothing when it is not a readable PNG.
std::optional<PngImage> readPng(const std::string& path);

struct Y4mStream {
    int width = 0;
    int height = 0;
    std::string rate;    // "N:D"
    std::string chroma;  // the C parameter, e.g. "420jpeg"
    std::vector<std::string> frames;  // each frame's plane bytes
};
// The parsed stream, or nothing (with `error` set) when it is malformed.
std::optional<Y4mStream> parseY4m(const std::string& bytes, std::string& error);

// The text of the program's error box for an exit code.
std::string errorBoxText(int code);

}  // namespace render_test
