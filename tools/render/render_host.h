// The headless host as tavrelle-render drives it: it counts presented frames and hands the ones
// the run captures to a sink, closes the window (as its close box does) after the last frame of
// the run, carries out the script items that need the program's state at their time (a click
// in the middle of the client area, a menu choice), and prints every message box on standard
// error as the program shows it. A deferred item whose time passes while the program waits for
// input (a minimised window) is carried out when the program looks for input again.
//
// Two ends a run can meet that are not the program's own:
// - a stall: the program keeps running but presents nothing (its window lies off a tiny desktop,
//   say) for stallLimitMs of its clock after the script's last item; the run then ends, so that
//   no run goes on for ever;
// - an answer a dialog has no button for (--answer no for the About box): a usage error, said at
//   once; the box is closed as a person would close it and the run ends.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/portable/hosts/headless/headless.h"
#include "tools/render/capture_selection.h"
#include "tools/render/progress_line.h"
#include "tools/render/render_script.h"

namespace render {

// Clock time without a presented frame after which a run is taken to have stalled.
inline constexpr DWORD stallLimitMs = 10000;

class RenderHost : public portable::HeadlessHost {
public:
    // Receives each captured frame; false when the frame could not be written (the run then ends).
    using FrameSink = std::function<bool(const portable::CapturedFrame&)>;

    // frameLimit: the window is closed after this many presents (0: no limit). `progress` is not
    // owned; everything the host says goes through it.
    RenderHost(portable::HeadlessConfig config, std::uint64_t frameLimit, CaptureSelection capture, FrameSink sink,
               ProgressLine& progress);

    // Queues the script's items at their clock times.
    void addScript(const std::vector<ScriptItem>& items);
    // Closes the window at clock time `atMs`, as its close box does.
    void closeAt(DWORD atMs);
    // How --answer was written, for the message when a dialog cannot take it.
    void setAnswerName(std::string name) { answerName_ = std::move(name); }

    // With CaptureSelection::Last: the last frame presented (nothing when none was).
    const std::optional<portable::CapturedFrame>& lastFrame();
    bool sinkFailed() const { return sinkFailed_; }
    bool stalled() const { return stalled_; }
    bool answerRefused() const { return answerRefused_; }

    void present(const portable::PixelView& primary, const RECT& area, bool fullScreen) override;
    bool pollEvent(portable::HostEvent& event) override;
    void sleep(DWORD ms) override;
    int messageBox(const std::string& text, const std::string& caption, UINT type) override;
    int runDialog(const portable::DialogContent& content) override;

private:
    void onFrame(const portable::CapturedFrame& frame);
    bool keepsFrame(std::uint64_t index) const;
    void requestClose();
    void runDueActions();
    void carryOut(const ScriptItem& action);
    void checkForStall();

    std::uint64_t frameLimit_;
    CaptureSelection capture_;
    FrameSink sink_;
    ProgressLine& progress_;
    FrameCallback callback_;
    std::optional<portable::CapturedFrame> last_;
    // With CaptureSelection::Last on the display that paints frames into its own memory: the
    // last present, converted only when asked for (its pixels stay in the display's memory).
    struct PendingLast {
        portable::PixelView view;
        RECT area;
        bool fullScreen;
        std::uint64_t index;
        DWORD timeMs;
    };
    std::optional<PendingLast> pendingLast_;
    bool sinkFailed_ = false;
    bool closeRequested_ = false;
    std::vector<ScriptItem> actions_;  // ClickAtCentre and Menu items, by time
    std::size_t nextAction_ = 0;
    DWORD scriptEndMs_ = 0;              // the last moment the script names (a hold's end included)
    std::uint64_t sleptSinceFrameMs_ = 0;  // clock the program slept since its last present
    bool stalled_ = false;
    bool answerRefused_ = false;
    std::string answerName_;
};

}  // namespace render
