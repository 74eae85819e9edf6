// Window texts and window words: the title through WM_SETTEXT and WM_GETTEXT, and the style,
// identifier, user data, procedure and extra bytes behind GetWindowLong and SetWindowLong.
#include <cstring>

#include "platform/portable/user/window_layer.h"

using namespace portable::user;

// The window's own procedure decides what becomes of the text: nothing is stored here, and a
// nonzero answer to the message becomes TRUE. An unknown handle sends nothing.
BOOL WINAPI SetWindowTextA(HWND handle, LPCSTR text) {
    if (!findWindow(handle)) return FALSE;
    return SendMessageA(handle, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text)) ? TRUE : FALSE;
}

int WINAPI GetWindowTextA(HWND handle, LPSTR buffer, int capacity) {
    if (!buffer || capacity <= 0) return 0;
    // Terminated before the handle is checked, so a caller that ignores the result still finds an
    // empty string when the window is unknown.
    buffer[0] = '\0';
    if (!findWindow(handle)) return 0;
    return static_cast<int>(SendMessageA(handle, WM_GETTEXT, static_cast<WPARAM>(capacity), reinterpret_cast<LPARAM>(buffer)));
}

namespace {

// The shown, minimised, maximised and disabled states live in their own fields, so w.style alone
// is not the full style. A visible, enabled window storing WS_CHILD reads back as WS_CHILD |
// WS_VISIBLE.
DWORD styleWithState(const Window& w) {
    DWORD style = w.style;
    if (w.visible) style |= WS_VISIBLE;
    if (w.minimised) style |= WS_MINIMIZE;
    if (w.maximised) style |= WS_MAXIMIZE;
    if (!w.enabled) style |= WS_DISABLED;
    return style;
}

template <typename T>
bool readExtra(const Window& w, int index, T& value) {
    // A negative index must be refused before the cast, which would turn it into a huge unsigned
    // offset. With 8 extra bytes a 4-byte T fits at index 4 (4 + 4 = 8) but not at 5 (9 > 8).
    if (index < 0 || static_cast<std::size_t>(index) + sizeof(T) > w.extra.size()) return false;
    std::memcpy(&value, w.extra.data() + index, sizeof(T));
    return true;
}

template <typename T>
bool writeExtra(Window& w, int index, T value) {
    if (index < 0 || static_cast<std::size_t>(index) + sizeof(T) > w.extra.size()) return false;
    std::memcpy(w.extra.data() + index, &value, sizeof(T));
    return true;
}

// The extra bytes at index as a T; 0 where they reach outside the window's extra bytes.
template <typename T>
T extraOrZero(const Window& w, int index) {
    T value = 0;
    return readExtra(w, index, value) ? value : 0;
}

// Stores value in the extra bytes at index and returns what they held; outside them nothing is
// stored and the answer is 0.
template <typename T>
T exchangeExtra(Window& w, int index, T value) {
    T previous = 0;
    if (!readExtra(w, index, previous)) return 0;
    writeExtra(w, index, value);
    return previous;
}

// Drops the four state bits, which styleWithState rebuilds from the window's fields. Left in, a
// stored WS_VISIBLE would still be reported after the window was hidden. It also means that
// writing a style here neither shows nor disables the window.
void setStyle(Window& w, DWORD style) {
    w.style = style & ~static_cast<DWORD>(WS_VISIBLE | WS_MINIMIZE | WS_MAXIMIZE | WS_DISABLED);
}

}  // namespace

LONG WINAPI GetWindowLongA(HWND handle, int index) {
    const Window* w = findWindow(handle);
    if (!w) return 0;
    switch (index) {
        case GWL_STYLE: return static_cast<LONG>(styleWithState(*w));
        case GWL_EXSTYLE: return static_cast<LONG>(w->exStyle);
        case GWL_ID: return static_cast<LONG>(w->id);
        case GWL_USERDATA: return static_cast<LONG>(w->userData);
        default: break;
    }
    return extraOrZero<LONG>(*w, index);
}

LONG WINAPI SetWindowLongA(HWND handle, int index, LONG value) {
    Window* w = findWindow(handle);
    if (!w) return 0;
    LONG previous = 0;
    switch (index) {
        case GWL_STYLE:
            // Taken before the store and with the state bits merged in, so it equals what
            // GetWindowLongA would have returned.
            previous = static_cast<LONG>(styleWithState(*w));
            setStyle(*w, static_cast<DWORD>(value));
            break;
        case GWL_EXSTYLE:
            previous = static_cast<LONG>(w->exStyle);
            w->exStyle = static_cast<DWORD>(value);
            break;
        case GWL_ID:
            previous = static_cast<LONG>(w->id);
            w->id = value;
            break;
        case GWL_USERDATA:
            previous = static_cast<LONG>(w->userData);
            w->userData = value;
            break;
        default:
            return exchangeExtra(*w, index, value);
    }
    notifyHost(handle);
    return previous;
}

LONG_PTR WINAPI GetWindowLongPtrA(HWND handle, int index) {
    const Window* w = findWindow(handle);
    if (!w) return 0;
    switch (index) {
        case GWLP_WNDPROC: return reinterpret_cast<LONG_PTR>(w->proc);
        case GWLP_HINSTANCE: return reinterpret_cast<LONG_PTR>(w->instance);
        case GWLP_HWNDPARENT: return reinterpret_cast<LONG_PTR>(w->parent);
        case GWLP_ID: return w->id;
        case GWLP_USERDATA: return w->userData;
        case GWL_STYLE:
        case GWL_EXSTYLE: return GetWindowLongA(handle, index);
        default: break;
    }
    return extraOrZero<LONG_PTR>(*w, index);
}

LONG_PTR WINAPI SetWindowLongPtrA(HWND handle, int index, LONG_PTR value) {
    Window* w = findWindow(handle);
    if (!w) return 0;
    LONG_PTR previous = 0;
    switch (index) {
        case GWLP_WNDPROC:
            // A null procedure is refused and the current one stays in place. A replacement can
            // pass messages on by giving the returned value to CallWindowProcA.
            if (!value) return 0;
            previous = reinterpret_cast<LONG_PTR>(w->proc);
            w->proc = reinterpret_cast<WNDPROC>(value);
            return previous;
        case GWLP_HINSTANCE:
            previous = reinterpret_cast<LONG_PTR>(w->instance);
            w->instance = reinterpret_cast<HINSTANCE>(value);
            return previous;
        case GWLP_ID:
            previous = w->id;
            w->id = value;
            return previous;
        case GWLP_USERDATA:
            previous = w->userData;
            w->userData = value;
            return previous;
        case GWL_STYLE:
        // Delegated so that a new style loses its state bits and the host is notified; the other
        // cases here return without telling it.
        case GWL_EXSTYLE: return SetWindowLongA(handle, index, static_cast<LONG>(value));
        default: break;
    }
    // Moves a whole LONG_PTR: where that is 8 bytes, a window with 8 extra bytes accepts only
    // index 0, while SetWindowLongA takes index 4 as well.
    return exchangeExtra(*w, index, value);
}

LRESULT WINAPI CallWindowProcA(WNDPROC proc, HWND handle, UINT message, WPARAM wParam, LPARAM lParam) {
    return proc ? proc(handle, message, wParam, lParam) : 0;
}
