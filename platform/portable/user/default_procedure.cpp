// DefWindowProcA: the default handling of the messages a window procedure passes on — closing
// destroys the window, the system commands minimise, restore, maximise and close it, Alt+F4
// closes it, Alt or F10 pressed and released alone opens the menu bar, painting validates the
// client area, and texts are kept in the window.
#include <algorithm>
#include <cstring>

#include "platform/portable/hosts/host.h"
#include "platform/portable/user/window_layer.h"

using namespace portable;
using namespace portable::user;

namespace {

HWND topLevelOf(HWND handle) {
    const Window* w = findWindow(handle);
    for (int depth = 0; w && w->isChild() && w->parent && depth < 64; ++depth) {
        const Window* parent = findWindow(w->parent);
        if (!parent) break;
        w = parent;
    }
    return w ? w->handle : nullptr;
}

// SC_KEYMENU with no mnemonic: the menu bar of the window takes the keyboard (the host draws and
// operates it). A window without a menu bar has nothing to open; the mnemonics of Alt+letter are
// the host's own.
void enterMenuBar(HWND handle, LPARAM mnemonic) {
    const Window* w = findWindow(handle);
    if (mnemonic != 0 || !w || !windowHasMenu(*w) || handle != mainWindowHandle()) return;
    host().openMenuBar();
}

LRESULT systemCommand(HWND window, WPARAM command, LPARAM lParam) {
    switch (command & 0xFFF0) {
        case SC_CLOSE: SendMessageA(window, WM_CLOSE, 0, 0); return 0;
        case SC_MINIMIZE: ShowWindow(window, SW_MINIMIZE); return 0;
        case SC_MAXIMIZE: ShowWindow(window, SW_MAXIMIZE); return 0;
        case SC_RESTORE: ShowWindow(window, SW_RESTORE); return 0;
        case SC_KEYMENU: enterMenuBar(window, lParam); return 0;
        default: return 0;  // SC_SIZE, SC_MOVE, SC_MONITORPOWER ...: nothing to do here
    }
}

// The release of a menu key that went down alone (see WindowLayer::loneMenuKey) opens the menu
// of the top-level window.
void menuKeyReleased(HWND window, WPARAM virtualKey) {
    WindowLayer& l = layer();
    if (l.loneMenuKey == 0 || static_cast<int>(virtualKey & 0xFF) != l.loneMenuKey) return;
    l.loneMenuKey = 0;
    if (const HWND top = topLevelOf(window)) SendMessageA(top, WM_SYSCOMMAND, SC_KEYMENU, 0);
}

}  // namespace

LRESULT WINAPI DefWindowProcA(HWND handle, UINT message, WPARAM wParam, LPARAM lParam) {
    Window* window = findWindow(handle);
    if (!window) return 0;
    switch (message) {
        case WM_NCCREATE: return TRUE;
        case WM_CLOSE: DestroyWindow(handle); return 0;
        case WM_SYSCOMMAND: return systemCommand(handle, wParam, lParam);
        case WM_SYSKEYDOWN:
            if (wParam == VK_F4 && (static_cast<DWORD>(lParam) & (1u << 29)))
                SendMessageA(handle, WM_SYSCOMMAND, SC_CLOSE, 0);
            return 0;
        case WM_KEYUP:
        case WM_SYSKEYUP: menuKeyReleased(handle, wParam); return 0;
        case WM_PAINT: window->needsPaint = false; return 0;
        case WM_ERASEBKGND: return 1;
        case WM_GETMINMAXINFO: return 0;  // the defaults were filled in before the message was sent
        case WM_SETTEXT:
            window->title = lParam ? reinterpret_cast<LPCSTR>(lParam) : "";
            notifyHost(handle);
            return TRUE;
        case WM_GETTEXT: {
            if (wParam == 0 || !lParam) return 0;
            char* buffer = reinterpret_cast<char*>(lParam);
            const std::size_t n = std::min(window->title.size(), static_cast<std::size_t>(wParam) - 1);
            std::memcpy(buffer, window->title.data(), n);
            buffer[n] = '\0';
            return static_cast<LRESULT>(n);
        }
        case WM_GETTEXTLENGTH: return static_cast<LRESULT>(window->title.size());
        default: return 0;
    }
}
