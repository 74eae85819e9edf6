// Taking messages from the queue: PeekMessageA / GetMessageA with their filters and priorities
// (posted and input messages, then WM_QUIT, then WM_PAINT) and WaitMessage. Host events are
// pumped in on every look at the queue; posting and sending are message_queue.cpp.
#include "platform/portable/hosts/host.h"
#include "platform/portable/opener/shell_execute.h"
#include "platform/portable/user/input.h"
#include "platform/portable/user/message_queue.h"

namespace portable::user {

namespace {

// At most this many host events are taken in per look at the queue, so that a host that never
// runs dry cannot keep the caller from its messages.
constexpr int eventsPerPump = 256;

bool windowFilterAccepts(HWND filter, HWND target) {
    if (!filter) return true;
    if (filter == reinterpret_cast<HWND>(static_cast<LONG_PTR>(-1))) return target == nullptr;
    return filter == target;
}

bool rangeAccepts(UINT first, UINT last, UINT message) {
    if (first == 0 && last == 0) return true;
    return message >= first && message <= last;
}

bool validFilter(HWND filter) {
    return !filter || filter == reinterpret_cast<HWND>(static_cast<LONG_PTR>(-1)) || findWindow(filter);
}

// The lowest-priority message: a window whose client area waits to be painted.
bool takePaint(LPMSG msg, HWND filter, UINT first, UINT last, bool remove) {
    if (!rangeAccepts(first, last, WM_PAINT)) return false;
    for (auto& [value, window] : layer().windows) {
        if (!window->needsPaint || !window->visible || window->minimised || window->destroying) continue;
        if (!windowFilterAccepts(filter, window->handle)) continue;
        *msg = MSG{};
        msg->hwnd = window->handle;
        msg->message = WM_PAINT;
        msg->time = host().milliseconds();
        msg->pt = cursorNow();
        // Painting is done by the time the message has been handed out; this keeps a window
        // procedure that paints without validating from receiving WM_PAINT forever.
        if (remove) window->needsPaint = false;
        return true;
    }
    return false;
}

// Keeps loneMenuKey up to date with a message just taken from the queue.
void noteTakenInput(const MSG& msg) {
    WindowLayer& l = layer();
    switch (msg.message) {
        case WM_KEYDOWN:
        case WM_SYSKEYDOWN: {
            const int vk = static_cast<int>(msg.wParam & 0xFF);
            const bool repeat = (static_cast<DWORD>(msg.lParam) & (1u << 30)) != 0;
            if (repeat && vk == l.loneMenuKey) return;
            // Alt counts only as a system key (without Ctrl: Ctrl+Alt and AltGr open no menu).
            const bool menuKey = msg.message == WM_SYSKEYDOWN && (vk == VK_MENU || vk == VK_F10);
            l.loneMenuKey = menuKey ? vk : 0;
            return;
        }
        case WM_LBUTTONDOWN:
        case WM_RBUTTONDOWN:
        case WM_MBUTTONDOWN: l.loneMenuKey = 0; return;
        default: return;
    }
}

void pumpHostEvents() {
    HostEvent event;
    for (int i = 0; i < eventsPerPump && host().pollEvent(event); ++i) handleHostEvent(event);
    reapLaunchedProcesses();
}

}  // namespace

}  // namespace portable::user

using namespace portable;
using namespace portable::user;

BOOL WINAPI PeekMessageA(LPMSG msg, HWND filter, UINT first, UINT last, UINT flags) {
    if (!msg) return FALSE;
    pumpHostEvents();
    WindowLayer& l = layer();
    const bool remove = (flags & PM_REMOVE) != 0;

    for (auto it = l.queue.begin(); it != l.queue.end(); ++it) {
        if (!windowFilterAccepts(filter, it->msg.hwnd) || !rangeAccepts(first, last, it->msg.message)) continue;
        *msg = it->msg;
        if (remove) {
            l.messageKeys = it->keys;
            l.lastMessageTime = it->msg.time;
            l.queue.erase(it);
            noteTakenInput(*msg);
        }
        return TRUE;
    }

    // WM_QUIT waits until the posted messages are gone; it ignores the range filter.
    if (l.quitPosted && (filter == nullptr || filter == reinterpret_cast<HWND>(static_cast<LONG_PTR>(-1)))) {
        *msg = MSG{};
        msg->message = WM_QUIT;
        msg->wParam = static_cast<WPARAM>(l.quitCode);
        msg->time = host().milliseconds();
        msg->pt = cursorNow();
        if (remove) l.quitPosted = false;
        return TRUE;
    }

    return takePaint(msg, filter, first, last, remove) ? TRUE : FALSE;
}

BOOL WINAPI GetMessageA(LPMSG msg, HWND filter, UINT first, UINT last) {
    if (!msg || !validFilter(filter)) return -1;
    while (!PeekMessageA(msg, filter, first, last, PM_REMOVE)) host().waitEvent();
    return msg->message == WM_QUIT ? FALSE : TRUE;
}

BOOL WINAPI WaitMessage() {
    pumpHostEvents();
    WindowLayer& l = layer();
    if (!l.queue.empty() || l.quitPosted) return TRUE;
    host().waitEvent();
    pumpHostEvents();
    return TRUE;
}
