// tavrelle-render: the program under the headless host, for tests, benchmarks and export. It
// runs WinMain unchanged on an in-memory display driven by a virtual clock (or the real one) and
// a script, writes the frames it presents as PNG files or a Y4M stream, prints every message box
// on standard error and exits with the program's own status.
#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "platform/portable/hosts/host.h"
#include "platform/portable/resources/resource_table.h"
#include "platform/win32.h"
#include "resources/embedded_resources.h"
#include "shell/win_main.h"
#include "tools/render/frame_file_pattern.h"
#include "tools/render/mode_text.h"
#include "tools/render/png_file.h"
#include "tools/render/progress_line.h"
#include "tools/render/render_host.h"
#include "tools/render/render_options.h"
#include "tools/render/render_script.h"
#include "tools/render/y4m_stream.h"

namespace {

constexpr int statusBadOptions = 2;
constexpr int statusOutputFailed = 1;
constexpr int statusNoFrames = 3;

int badOptions(const std::string& message) {
    std::fprintf(stderr, "tavrelle-render: %s\nTry 'tavrelle-render --help' for the options.\n", message.c_str());
    return statusBadOptions;
}

// The system's words for the last failure; a failure that set no error number gets plain ones.
std::string reasonOf(int error) { return error != 0 ? std::strerror(error) : "the write failed"; }

// A file stream opens a directory and reads it as empty, so a directory is refused by name.
bool readWholeFile(const std::string& path, std::string& text, std::string& reason) {
    errno = 0;
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        reason = reasonOf(errno);
        return false;
    }
    std::error_code unused;
    if (std::filesystem::is_directory(path, unused)) {
        reason = std::strerror(EISDIR);
        return false;
    }
    std::ostringstream buffer;
    buffer << in.rdbuf();
    text = buffer.str();
    if (in.bad()) {
        reason = reasonOf(errno);
        return false;
    }
    return true;
}

// Where captured frames go: PNG files, a Y4M stream, both or neither. Every failure is said with
// its reason.
class FrameOutput {
public:
    FrameOutput(std::optional<render::FrameFilePattern> png, bool pngNumbersWritten,
                std::unique_ptr<render::Y4mStream> y4m, std::string y4mName, render::ProgressLine& progress)
        : png_(std::move(png)),
          pngNumbersWritten_(pngNumbersWritten),
          y4m_(std::move(y4m)),
          y4mName_(std::move(y4mName)),
          progress_(progress) {}

    bool write(const portable::CapturedFrame& frame) {
        if (png_) {
            std::string error;
            const std::uint64_t number = pngNumbersWritten_ ? written_ : frame.index;
            if (!render::writePngFile(frame, png_->nameOf(number), error)) return fail(error);
        }
        if (y4m_) {
            errno = 0;
            if (!y4m_->write(frame))
                return fail("cannot write frame " + std::to_string(frame.index) + " to " + y4mName_ + ": " +
                            reasonOf(errno));
        }
        ++written_;
        return true;
    }
    // Writes what the stream still holds back.
    bool finish() {
        errno = 0;
        if (y4m_ && !y4m_->finish()) return fail("cannot finish " + y4mName_ + ": " + reasonOf(errno));
        return true;
    }

private:
    bool fail(const std::string& error) {
        progress_.say("tavrelle-render: " + error);
        return false;
    }

    std::optional<render::FrameFilePattern> png_;
    bool pngNumbersWritten_;
    std::unique_ptr<render::Y4mStream> y4m_;
    std::string y4mName_;
    render::ProgressLine& progress_;
    std::uint64_t written_ = 0;
};

portable::HeadlessConfig hostConfig(const render::RenderOptions& o) {
    portable::HeadlessConfig config;
    config.desktop = o.desktop;
    config.fullScreenModes = render::acceptedModes(o);
    config.followRealClock = o.realClock;
    config.messageBoxAnswer = o.answer;
    config.dialogAnswer = o.answer;
    config.keepLastFrames = 0;
    // The display paints each frame from the steps drawn onto it, as the player's window does
    // (the frames are the same as with memory surfaces; TAVRELLE_PRESENT=memory chooses those).
    config.composeFrames = true;
    return config;
}

// every:K captures one frame in K of the 10 ms frames the active program shows.
void defaultRate(const render::RenderOptions& o, int& numerator, int& denominator) {
    numerator = o.y4mRateNumerator;
    denominator = o.y4mRateDenominator;
    if (numerator != 0) return;
    numerator = 100;
    denominator = o.capture.kind == render::CaptureSelection::Kind::Every
                      ? static_cast<int>(std::min<std::uint64_t>(o.capture.every, 100000))
                      : 1;
}

}  // namespace

int main(int argc, char** argv) {
    // A reader that goes away (a pipe into head) is an output failure like any other: the write
    // reports it, and the run ends with its reason and status 1 instead of the signal.
    std::signal(SIGPIPE, SIG_IGN);

    const std::vector<std::string> args(argv + 1, argv + argc);
    const render::OptionsResult parsed = render::parseRenderOptions(args);
    if (!parsed.options) return badOptions(parsed.error);
    const render::RenderOptions& o = *parsed.options;
    if (o.help) {
        std::fputs(render::usageText().c_str(), stdout);
        return 0;
    }

    std::string scriptText = o.scriptText;
    if (!o.scriptFile.empty()) {
        std::string reason;
        if (!readWholeFile(o.scriptFile, scriptText, reason))
            return badOptions("cannot read the script file " + o.scriptFile + ": " + reason);
    }
    std::string scriptError;
    const std::optional<std::vector<render::ScriptItem>> script =
        render::parseScript(scriptText, scriptError, o.scriptFile);
    if (!script) return badOptions(scriptError);

    std::optional<render::FrameFilePattern> png;
    if (!o.pngPattern.empty()) {
        std::string error;
        png = render::FrameFilePattern::parse(o.pngPattern, error);
    }
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> y4mFile(nullptr, std::fclose);
    std::unique_ptr<render::Y4mStream> y4m;
    const std::string y4mName = o.y4mPath == "-" ? "standard output" : o.y4mPath;
    if (!o.y4mPath.empty()) {
        std::FILE* file = stdout;
        if (o.y4mPath != "-") {
            errno = 0;
            y4mFile.reset(std::fopen(o.y4mPath.c_str(), "wb"));
            if (!y4mFile) {
                std::fprintf(stderr, "tavrelle-render: cannot create %s: %s\n", o.y4mPath.c_str(),
                             reasonOf(errno).c_str());
                return statusOutputFailed;
            }
            file = y4mFile.get();
        }
        int numerator = 0;
        int denominator = 1;
        defaultRate(o, numerator, denominator);
        y4m = std::make_unique<render::Y4mStream>(file, numerator, denominator, o.realClock);
    }

    const std::uint64_t frameLimit = o.untilMs ? 0 : o.frames;
    render::ProgressLine progress(o.progress, frameLimit, o.untilMs);
    FrameOutput output(std::move(png), o.pngNumbersWritten, std::move(y4m), y4mName, progress);
    render::RenderHost host(hostConfig(o), frameLimit, o.capture,
                            [&output](const portable::CapturedFrame& frame) { return output.write(frame); },
                            progress);
    host.setAnswerName(o.answerName);
    // The display accepts exactly the listed modes, its own desktop mode included only if listed.
    const std::vector<portable::DisplayMode> modes = render::acceptedModes(o);
    if (std::find(modes.begin(), modes.end(), o.desktop) == modes.end())
        host.scheduleFault(0, portable::HeadlessFault::refuseMode(o.desktop));
    host.addScript(*script);
    if (o.untilMs) host.closeAt(*o.untilMs);

    portable::installHost(&host);
    portable::installResourceTable(&embeddedResourceTable());
    char noArguments[] = "";
    const int status = WinMain(nullptr, nullptr, noArguments, SW_SHOWDEFAULT);
    portable::installResourceTable(nullptr);
    portable::installHost(nullptr);
    progress.finish();

    bool outputFailed = host.sinkFailed();
    if (host.lostCaptures() > 0) {
        std::fprintf(stderr, "tavrelle-render: %llu presented frames could not be captured: not enough memory\n",
                     static_cast<unsigned long long>(host.lostCaptures()));
        outputFailed = true;
    }
    // With a frame lost, the one kept is not the last presented: it is not written.
    if (o.capture.kind == render::CaptureSelection::Kind::Last && host.lastFrame() && host.lostCaptures() == 0)
        outputFailed = !output.write(*host.lastFrame()) || outputFailed;
    if (!outputFailed) outputFailed = !output.finish();
    if (y4mFile) {
        errno = 0;
        if (std::fclose(y4mFile.release()) != 0) {
            progress.say("tavrelle-render: cannot finish " + y4mName + ": " + reasonOf(errno));
            outputFailed = true;
        }
    }
    if (host.presentCount() == 0) progress.say("tavrelle-render: the program presented no frame");
    if (host.answerRefused()) return statusBadOptions;
    if (outputFailed) return statusOutputFailed;
    if (host.presentCount() == 0 || host.stalled()) return statusNoFrames;
    return status;
}
