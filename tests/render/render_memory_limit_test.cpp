// tavrelle-render with too little memory (ulimit -v): whatever the limit, the program ends its own
// way - it runs, or it ends silently at start-up or through the error box - and the tool reports
// frames it could not copy for want of memory as an output failure, and a run without frames as
// such. Nothing aborts.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/render/tool_run.h"

namespace render_test {
namespace {

constexpr const char* lostCaptureNote = "presented frames could not be captured: not enough memory";
constexpr const char* noFrameNote = "presented no frame";

TEST(RenderMemoryLimit, EveryLimitEndsAsTheProgramOrTheToolDefines) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the address sanitizer maps more address space than any limit here allows";
#endif
    // The mosaic, the overlay, the info line, and full screen at 16 bits and back (new pictures
    // and a new scene both ways).
    const std::vector<std::string> args{"--until", "1200", "--modes", "800x600x16", "--script",
                                        "0 key m; 20 key m; 100 click left; 150 key p; 400 key alt+enter; "
                                        "800 key alt+enter"};
    constexpr std::size_t mb = 1024 * 1024;
    int withoutFrames = 0;
    int complete = 0;
    for (std::size_t limit = 8 * mb; limit <= 64 * mb; limit += 2 * mb) {
        Scratch scratch;
        const ToolResult r = runTool(args, scratch.dir(), limit);
        SCOPED_TRACE("a limit of " + std::to_string(limit / mb) + " MB; standard error: " + r.err);
        ASSERT_NE(r.status, -1) << "ended by a signal";
        EXPECT_EQ(r.err.find("terminate"), std::string::npos);
        // The tool's own statuses come with their notes: copies lost, or no frame presented.
        if (r.status == 1)
            EXPECT_NE(r.err.find(lostCaptureNote), std::string::npos);
        else if (r.status == 3)
            EXPECT_NE(r.err.find(noFrameNote), std::string::npos);
        else
            EXPECT_EQ(r.status, 0);
        // The only other text is the program's: its error box, or the note that it showed nothing.
        for (std::size_t at = 0; at < r.err.size();) {
            const std::size_t end = r.err.find('\n', at);
            const std::string line = r.err.substr(at, end == std::string::npos ? std::string::npos : end - at);
            at = end == std::string::npos ? r.err.size() : end + 1;
            if (line.empty() || line.find(lostCaptureNote) != std::string::npos ||
                line.find(noFrameNote) != std::string::npos)
                continue;
            EXPECT_TRUE(errorBoxText(1).find(line) != std::string::npos ||
                        errorBoxText(2).find(line) != std::string::npos ||
                        errorBoxText(3).find(line) != std::string::npos)
                << line;
        }
        if (r.err.find(noFrameNote) != std::string::npos) ++withoutFrames;
        if (r.status == 0 && r.err.empty()) ++complete;
    }
    EXPECT_GT(withoutFrames, 0) << "no limit was low enough to stop the program at start-up";
    EXPECT_GT(complete, 0) << "no limit was high enough for the whole run";
}

}  // namespace
}  // namespace render_test
