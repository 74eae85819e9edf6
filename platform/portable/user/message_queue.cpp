// Posting and sending: PostMessageA, SendMessageA, PostQuitMessage and DispatchMessageA over the
// layer's queue. Taking messages out of it (and pumping host input in) is message_retrieval.cpp.
#include "platform/portable/user/message_queue.h"

#include <new>

namespace portable::user {

// Posting copies a message, with its time, cursor position and keyboard state, into the layer's
// shared queue; sending and dispatching skip the queue and call the window's procedure directly. A
// quit request is only a flag and an exit code, so a full queue cannot refuse it.
POINT cursorNow() {
    POINT p{0, 0};
    host().cursorPos(p);
    return p;
}

bool postMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam, bool atFront, const KeyTable* keys) {
    WindowLayer& l = layer();
    // A null window is accepted: the message then belongs to no window.
    if (window && !findWindow(window)) return false;
    if (l.queue.size() >= queueLimit) return false;
    QueuedMessage q;
    q.msg.hwnd = window;
    q.msg.message = message;
    q.msg.wParam = wParam;
    q.msg.lParam = lParam;
    q.msg.time = host().milliseconds();
    q.msg.pt = cursorNow();
    // Copied now, so later key events cannot change the state this message carries.
    q.keys = keys ? *keys : l.liveKeys;
    // A queue that cannot grow refuses the post, as a full one does.
    try {
        if (atFront)
            l.queue.push_front(q);
        else
            l.queue.push_back(q);
    } catch (const std::bad_alloc&) {
        return false;
    }
    return true;
}

void dropMessagesFor(HWND window) {
    auto& queue = layer().queue;
    for (auto it = queue.begin(); it != queue.end();) {
        // erase returns the next element, so only a kept message advances the iterator.
        if (it->msg.hwnd == window)
            it = queue.erase(it);
        else
            ++it;
    }
}

}  // namespace portable::user

using namespace portable;
using namespace portable::user;

BOOL WINAPI PostMessageA(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    return postMessage(window, message, wParam, lParam, false) ? TRUE : FALSE;
}

LRESULT WINAPI SendMessageA(HWND handle, UINT message, WPARAM wParam, LPARAM lParam) {
    const Window* window = findWindow(handle);
    if (!window || !window->proc) return 0;
    return window->proc(handle, message, wParam, lParam);
}

void WINAPI PostQuitMessage(int exitCode) {
    WindowLayer& l = layer();
    l.quitPosted = true;
    l.quitCode = exitCode;
}

LRESULT WINAPI DispatchMessageA(const MSG* msg) {
    if (!msg || !msg->hwnd) return 0;
    Window* window = findWindow(msg->hwnd);
    if (!window || !window->proc) return 0;
    // Cleared before the call, so a repaint requested while painting survives, and the window is
    // not touched after its procedure may have destroyed it.
    if (msg->message == WM_PAINT) window->needsPaint = false;
    return window->proc(msg->hwnd, msg->message, msg->wParam, msg->lParam);
}

DWORD WINAPI GetMessageTime() { return layer().lastMessageTime; }
