/*
 * Starts the render tool as a child process and collects what it leaves behind, then decodes its
 * picture and video output for the tests to check. Both run functions go through one fork, exec
 * and wait routine that captures the output streams in hidden files inside the work directory,
 * reads them back once the child has ended and deletes them. A Scratch listing taken after a run
 * therefore holds just what the tool itself wrote. The PNG and Y4M readers report bad input
 * through an empty optional instead of throwing.
 */
#include "tests/render/tool_run.h"

#include <fcntl.h>
#include <signal.h>
#include <png.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

namespace render_test {

namespace fs = std::filesystem;

Scratch::Scratch() {
    // mkdtemp replaces the six X characters in this buffer, so the string must be writable. On
    // failure dir_ stays empty, which the destructor takes as nothing to remove.
    std::string pattern = (fs::temp_directory_path() / "tavrelle-render-XXXXXX").string();
    if (mkdtemp(pattern.data())) dir_ = pattern;
}

Scratch::~Scratch() {
    // The error_code overload keeps a failed removal from throwing out of the destructor, which
    // would end the test process.
    std::error_code ignored;
    if (!dir_.empty()) fs::remove_all(dir_, ignored);
}

std::vector<std::string> Scratch::files() const {
    std::vector<std::string> names;
    for (const fs::directory_entry& e : fs::directory_iterator(dir_)) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

std::string readFileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream buffer;
    buffer << in.rdbuf();
    return buffer.str();
}

namespace {

// Starts the tool with standard output on `outFd` (or the file .stdout when it is -1) and standard
// error on the file .stderr, with at most `addressSpaceBytes` of address space when that is not
// 0, and waits for it.
ToolResult runWithOutput(const std::vector<std::string>& args, const fs::path& workDir, int outFd,
                         std::size_t addressSpaceBytes) {
    ToolResult result;
    const std::string outPath = (workDir / ".stdout").string();
    const std::string errPath = (workDir / ".stderr").string();
    std::vector<std::string> argv{TAVRELLE_RENDER_PATH};
    argv.insert(argv.end(), args.begin(), args.end());
    std::vector<char*> cargs;
    // These pointers refer into argv's strings, so argv must not change or go away before execv.
    for (std::string& a : argv) cargs.push_back(a.data());
    cargs.push_back(nullptr);

    const pid_t child = fork();
    if (child == 0) {
        const int out = outFd >= 0 ? outFd : open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        const int err = open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        // Both files are opened before the chdir, so a relative workDir still resolves. _exit
        // skips the exit handlers and stdio buffers inherited from the parent; status 127 marks a
        // child that never became the tool.
        if (out < 0 || err < 0 || chdir(workDir.c_str()) != 0) _exit(127);
        // Set in the child after the fork, the limit survives execv and leaves the test process
        // unrestricted.
        if (addressSpaceBytes > 0) {
            const rlimit limit{addressSpaceBytes, addressSpaceBytes};
            if (setrlimit(RLIMIT_AS, &limit) != 0) _exit(127);
        }
        dup2(out, 1);
        dup2(err, 2);
        // A signal ignored here would stay ignored in the tool; it must meet the default.
        signal(SIGPIPE, SIG_DFL);
        execv(cargs[0], cargs.data());
        _exit(127);
    }
    if (child < 0) return result;
    int wstatus = 0;
    // A child killed by a signal fails WIFEXITED and keeps the status at -1.
    if (waitpid(child, &wstatus, 0) == child && WIFEXITED(wstatus)) result.status = WEXITSTATUS(wstatus);
    // With a caller's outFd no .stdout file is created here, so this reads as an empty string.
    result.out = readFileBytes(outPath);
    result.err = readFileBytes(errPath);
    std::error_code ignored;
    fs::remove(outPath, ignored);
    fs::remove(errPath, ignored);
    return result;
}

}  // namespace

ToolResult runTool(const std::vector<std::string>& args, const fs::path& workDir, std::size_t addressSpaceBytes) {
    return runWithOutput(args, workDir, -1, addressSpaceBytes);
}

ToolResult runToolIntoClosedPipe(const std::vector<std::string>& args, const fs::path& workDir) {
    int ends[2];
    if (pipe(ends) != 0) return ToolResult{};
    // Closing before the fork also keeps the child from inheriting a read end, which would hold
    // the pipe open.
    close(ends[0]);  // nobody reads: the first write meets a closed pipe
    ToolResult result = runWithOutput(args, workDir, ends[1], 0);
    close(ends[1]);
    return result;
}

std::uint32_t PngImage::pixel(int x, int y) const {
    // Three bytes per pixel, rows from the top without padding: in a 720 wide image, pixel (1, 2)
    // starts at byte (2 * 720 + 1) * 3 = 4323. The caller keeps x and y inside the image.
    const std::size_t at = (static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)) * 3;
    return (static_cast<std::uint32_t>(rgb[at]) << 16) | (static_cast<std::uint32_t>(rgb[at + 1]) << 8) | rgb[at + 2];
}

std::optional<PngImage> readPng(const std::string& path) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str())) return std::nullopt;
    PngImage out;
    out.width = static_cast<int>(image.width);
    out.height = static_cast<int>(image.height);
    // The simplified reader hides the header's own depth and type; read them from the IHDR bytes.
    const std::string bytes = readFileBytes(path);
    // The 8-byte signature, chunk length, chunk type, width and height fill bytes 0 to 23, so
    // depth and colour type are bytes 24 and 25.
    if (bytes.size() < 26) {
        png_image_free(&image);
        return std::nullopt;
    }
    out.bitDepth = static_cast<unsigned char>(bytes[24]);
    out.colorType = static_cast<unsigned char>(bytes[25]);
    // The format must be set before PNG_IMAGE_SIZE, which computes the buffer size from it. Pixels
    // are converted to 8-bit RGB whatever the file holds, while bitDepth and colorType keep the
    // file's own values.
    image.format = PNG_FORMAT_RGB;
    out.rgb.resize(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, out.rgb.data(), 0, nullptr)) return std::nullopt;
    return out;
}

std::optional<Y4mStream> parseY4m(const std::string& bytes, std::string& error) {
    Y4mStream s;
    const std::size_t headerEnd = bytes.find('\n');
    // A matching 10-character magic contains no newline, so headerEnd is at least 10 and the
    // subtraction below cannot wrap.
    if (headerEnd == std::string::npos || bytes.compare(0, 10, "YUV4MPEG2 ") != 0) {
        error = "no YUV4MPEG2 header";
        return std::nullopt;
    }
    std::istringstream header(bytes.substr(10, headerEnd - 10));
    std::string field;
    while (header >> field) {
        if (field[0] == 'W') s.width = std::atoi(field.c_str() + 1);
        else if (field[0] == 'H') s.height = std::atoi(field.c_str() + 1);
        else if (field[0] == 'F') s.rate = field.substr(1);
        else if (field[0] == 'C') s.chroma = field.substr(1);
    }
    if (s.width <= 0 || s.height <= 0) {
        error = "no frame size in the header";
        return std::nullopt;
    }
    std::size_t planes = static_cast<std::size_t>(s.width) * static_cast<std::size_t>(s.height);
    if (s.chroma.rfind("420", 0) == 0) {
        // Each chroma plane is halved both ways, rounding up: a 3 x 5 frame takes 15 + 2 * 2 * 3 =
        // 27 bytes.
        planes += 2 * static_cast<std::size_t>((s.width + 1) / 2) * static_cast<std::size_t>((s.height + 1) / 2);
    } else {
        error = "chroma layout '" + s.chroma + "' not read here";
        return std::nullopt;
    }
    std::size_t at = headerEnd + 1;
    while (at < bytes.size()) {
        // The marker must be bare; a FRAME line with parameters is rejected. Error messages count
        // frames from 0, and a header with no frames after it parses successfully.
        if (bytes.compare(at, 6, "FRAME\n") != 0) {
            error = "frame " + std::to_string(s.frames.size()) + " has no FRAME marker";
            return std::nullopt;
        }
        at += 6;
        if (bytes.size() - at < planes) {
            error = "frame " + std::to_string(s.frames.size()) + " is cut short";
            return std::nullopt;
        }
        s.frames.push_back(bytes.substr(at, planes));
        at += planes;
    }
    return s;
}

std::string errorBoxText(int code) {
    // Tests compare this byte for byte with the start of standard error, followed by one more
    // newline.
    return "DirectDraw 7.0 init failed.\n\nThe program will now exit.\n\nExit Code " + std::to_string(code) + "\n";
}

}  // namespace render_test
