#include "tools/render/render_host.h"

#include <algorithm>
#include <cstdio>

#include "platform/portable/user_host.h"

namespace render {

using portable::CapturedFrame;
using portable::HostEvent;

RenderHost::RenderHost(portable::HeadlessConfig config, std::uint64_t frameLimit, CaptureSelection capture,
                       FrameSink sink)
    : HeadlessHost(std::move(config)), frameLimit_(frameLimit), capture_(std::move(capture)), sink_(std::move(sink)) {
    callback_ = [this](const CapturedFrame& frame) { onFrame(frame); };
}

void RenderHost::addScript(const std::vector<ScriptItem>& items) {
    for (const ScriptItem& item : items) {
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
    // Only frames that are kept are converted to RGB.
    setFrameCallback(keepsFrame(index) ? callback_ : FrameCallback{});
    HeadlessHost::present(primary, area, fullScreen);
    if (frameLimit_ != 0 && index + 1 >= frameLimit_) requestClose();
}

void RenderHost::onFrame(const CapturedFrame& frame) {
    if (capture_.kind == CaptureSelection::Kind::Last) {
        last_ = frame;
        return;
    }
    if (sinkFailed_ || sink_(frame)) return;
    sinkFailed_ = true;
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
        std::fprintf(stderr, "tavrelle-render: at %lu ms the window has no menu item %u\n",
                     static_cast<unsigned long>(now()), action.menuId);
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
    std::fprintf(stderr, "%s\n", text.c_str());
    std::fflush(stderr);
    return HeadlessHost::messageBox(text, caption, type);
}

}  // namespace render
