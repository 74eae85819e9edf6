#include "tools/render/render_host.h"

#include <algorithm>

#include "platform/portable/user/user_host.h"
#include "platform/win32.h"

namespace render {

using portable::CapturedFrame;
using portable::HostEvent;

namespace {

// The last clock time an item keeps the program's display in question: a hold lasts its length.
DWORD itemEndMs(const ScriptItem& item) {
    if (item.kind == ScriptItem::Kind::Fault && item.fault.kind == portable::HeadlessFault::Kind::HoldDisplay)
        return static_cast<DWORD>(std::min<std::uint64_t>(std::uint64_t{item.atMs} + item.fault.durationMs, 0xFFFFFFFFu));
    return item.atMs;
}

// A box takes its own buttons, IDOK and IDCANCEL (Enter and Esc, or its close box).
bool takesAnswer(const portable::DialogContent& content, int answer) {
    if (answer == IDOK || answer == IDCANCEL) return true;
    return std::any_of(content.buttons.begin(), content.buttons.end(),
                       [answer](const portable::DialogButton& b) { return b.id == answer; });
}

// "ok, cancel or 1004 ("MORVENWORKS")".
std::string answersOf(const portable::DialogContent& content) {
    std::string text = "ok";
    for (std::size_t i = 0; i <= content.buttons.size(); ++i) {
        const bool last = i == content.buttons.size();
        text += last ? " or " : ", ";
        text += i == 0 ? "cancel" : std::to_string(content.buttons[i - 1].id) + " (\"" + content.buttons[i - 1].label + "\")";
    }
    return text;
}

}  // namespace

RenderHost::RenderHost(portable::HeadlessConfig config, std::uint64_t frameLimit, CaptureSelection capture,
                       FrameSink sink, ProgressLine& progress)
    : HeadlessHost(std::move(config)),
      frameLimit_(frameLimit),
      capture_(std::move(capture)),
      sink_(std::move(sink)),
      progress_(progress) {
    callback_ = [this](const CapturedFrame& frame) { onFrame(frame); };
}

void RenderHost::addScript(const std::vector<ScriptItem>& items) {
    for (const ScriptItem& item : items) {
        scriptEndMs_ = std::max(scriptEndMs_, itemEndMs(item));
        switch (item.kind) {
            case ScriptItem::Kind::Event: schedule(item.atMs, item.event); break;
            case ScriptItem::Kind::Fault: scheduleFault(item.atMs, item.fault); break;
            case ScriptItem::Kind::ClickAtCentre:
            case ScriptItem::Kind::Menu: actions_.push_back(item); break;
        }
    }
    std::stable_sort(actions_.begin() + static_cast<std::ptrdiff_t>(nextAction_), actions_.end(),
                     [](const ScriptItem& a, const ScriptItem& b) { return a.atMs < b.atMs; });
}

void RenderHost::closeAt(DWORD atMs) {
    HostEvent close;
    close.kind = HostEvent::Kind::Close;
    schedule(atMs, close);
}

void RenderHost::requestClose() {
    if (closeRequested_) return;
    closeRequested_ = true;
    closeAt(now());
}

// Last keeps every frame: the program may end the run before the frame limit (Esc, a fatal
// display failure), and the last frame it presented is the one to write.
bool RenderHost::keepsFrame(std::uint64_t index) const {
    if (frameLimit_ != 0 && index >= frameLimit_) return false;
    if (capture_.kind == CaptureSelection::Kind::Last) return true;
    return capture_.wantsAsPresented(index);
}

void RenderHost::present(const portable::PixelView& primary, const RECT& area, bool fullScreen) {
    const std::uint64_t index = presentCount();
    // Only frames that are kept are converted to RGB; the last one of a display that keeps its
    // own pixels only at the end.
    const bool deferred = capture_.kind == CaptureSelection::Kind::Last && presentingOwnScreen() && keepsFrame(index);
    if (deferred) {
        pendingLast_ = PendingLast{primary, area, fullScreen, index, now()};
        last_.reset();
    }
    setFrameCallback(keepsFrame(index) && !deferred ? callback_ : FrameCallback{});
    HeadlessHost::present(primary, area, fullScreen);
    sleptSinceFrameMs_ = 0;
    progress_.update(presentCount(), now());
    if (frameLimit_ != 0 && index + 1 >= frameLimit_) requestClose();
}

const std::optional<CapturedFrame>& RenderHost::lastFrame() {
    if (pendingLast_) {
        last_ = frameOf(pendingLast_->view, pendingLast_->area, pendingLast_->fullScreen, pendingLast_->index,
                        pendingLast_->timeMs);
        pendingLast_.reset();
    }
    return last_;
}

void RenderHost::onFrame(const CapturedFrame& frame) {
    if (capture_.kind == CaptureSelection::Kind::Last) {
        last_ = frame;
        pendingLast_.reset();
        return;
    }
    if (sinkFailed_ || sink_(frame)) return;
    sinkFailed_ = true;
    requestClose();
}

void RenderHost::sleep(DWORD ms) {
    HeadlessHost::sleep(ms);
    sleptSinceFrameMs_ += ms;
    progress_.update(presentCount(), now());
    checkForStall();
}

// The program sleeps on every pass of its frame pump, presenting or not; once the script has
// nothing left to change, a long stretch of those passes without a frame will not end by itself.
void RenderHost::checkForStall() {
    if (stalled_ || sleptSinceFrameMs_ < stallLimitMs || now() < scriptEndMs_) return;
    stalled_ = true;
    const std::string since = presentCount() == 0 ? "since the start" : "since its last frame";
    progress_.say("tavrelle-render: the program has presented no frame for " + std::to_string(stallLimitMs) +
                  " ms of its clock (" + since + ") and the script has nothing left; the run ends at " +
                  std::to_string(now()) + " ms");
    requestClose();
}

void RenderHost::carryOut(const ScriptItem& action) {
    if (action.kind == ScriptItem::Kind::ClickAtCentre) {
        const RECT& client = windowState().client;
        HostEvent e;
        e.button = action.button;
        e.x = (client.left + client.right) / 2;
        e.y = (client.top + client.bottom) / 2;
        e.kind = HostEvent::Kind::MouseDown;
        schedule(now(), e);
        e.kind = HostEvent::Kind::MouseUp;
        schedule(now(), e);
        return;
    }
    if (!portable::chooseMenuItem(portable::mainWindow(), action.menuId)) {
        progress_.say("tavrelle-render: at " + std::to_string(now()) + " ms the window has no menu item " +
                      std::to_string(action.menuId));
    }
}

void RenderHost::runDueActions() {
    while (nextAction_ < actions_.size() && actions_[nextAction_].atMs <= now()) {
        carryOut(actions_[nextAction_]);
        ++nextAction_;
    }
}

bool RenderHost::pollEvent(HostEvent& event) {
    runDueActions();
    return HeadlessHost::pollEvent(event);
}

int RenderHost::messageBox(const std::string& text, const std::string& caption, UINT type) {
    progress_.say(text);
    return HeadlessHost::messageBox(text, caption, type);
}

int RenderHost::runDialog(const portable::DialogContent& content) {
    const int answer = HeadlessHost::runDialog(content);
    if (content.unanswered != 0 || takesAnswer(content, answer)) return answer;
    // A person can only press the box's buttons or close it: the answer is a mistake of the
    // command line, said now rather than after a run that could never go on.
    answerRefused_ = true;
    const std::string name = content.texts.empty() ? content.caption : content.texts.front();
    progress_.say("tavrelle-render: at " + std::to_string(now()) + " ms the box \"" + name +
                  "\" has no button for --answer " + (answerName_.empty() ? std::to_string(answer) : answerName_) +
                  " (" + std::to_string(answer) + "); it takes " + answersOf(content));
    requestClose();
    return IDCANCEL;  // closed, as a person would close it
}

}  // namespace render
