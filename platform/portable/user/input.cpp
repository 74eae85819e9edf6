// Host events become window messages: keys (WM_KEYDOWN / WM_SYSKEYDOWN and their releases, with
// the documented lParam bits), mouse buttons and moves in client coordinates, and the window
// events (minimise, restore, close, activation, moves, the host going away). Also the keyboard
// state queries and TranslateMessage, which turns key-downs into characters.
#include "platform/portable/user/input.h"

#include <cstring>

#include "platform/portable/hosts/host.h"
#include "platform/portable/user/activation.h"
#include "platform/portable/user/message_queue.h"

namespace portable::user {

namespace {

struct ScanCode {
    BYTE virtualKey;
    BYTE scan;
    bool extended;
};

// Set-1 scan codes of a US keyboard for the keys that are not letters or digits.
constexpr ScanCode otherScanCodes[] = {
    {VK_ESCAPE, 0x01, false}, {VK_BACK, 0x0E, false},  {VK_TAB, 0x0F, false},    {VK_RETURN, 0x1C, false},
    {VK_CONTROL, 0x1D, false}, {VK_SHIFT, 0x2A, false}, {VK_MENU, 0x38, false},  {VK_SPACE, 0x39, false},
    {VK_CAPITAL, 0x3A, false}, {VK_F1, 0x3B, false},    {VK_F2, 0x3C, false},    {VK_F3, 0x3D, false},
    {VK_F4, 0x3E, false},     {VK_F5, 0x3F, false},     {VK_F6, 0x40, false},    {VK_F7, 0x41, false},
    {VK_F8, 0x42, false},     {VK_F9, 0x43, false},     {VK_F10, 0x44, false},   {VK_F11, 0x57, false},
    {VK_F12, 0x58, false},    {VK_HOME, 0x47, true},    {VK_UP, 0x48, true},     {VK_PRIOR, 0x49, true},
    {VK_LEFT, 0x4B, true},    {VK_RIGHT, 0x4D, true},   {VK_END, 0x4F, true},    {VK_DOWN, 0x50, true},
    {VK_NEXT, 0x51, true},    {VK_INSERT, 0x52, true},  {VK_DELETE, 0x53, true},
};

ScanCode scanCodeFor(int vk) {
    // Letter rows and the digit row, in keyboard order from their first scan code.
    static constexpr struct {
        const char* keys;
        BYTE first;
    } rows[] = {{"1234567890", 0x02}, {"QWERTYUIOP", 0x10}, {"ASDFGHJKL", 0x1E}, {"ZXCVBNM", 0x2C}};
    for (const auto& row : rows)
        if (const char* at = std::strchr(row.keys, vk); at && vk != 0)
            return ScanCode{static_cast<BYTE>(vk), static_cast<BYTE>(row.first + (at - row.keys)), false};
    for (const auto& s : otherScanCodes)
        if (s.virtualKey == vk) return s;
    return ScanCode{static_cast<BYTE>(vk), 0, false};
}

// Left and right modifier keys arrive in messages as the generic key.
int normalisedKey(int vk) {
    switch (vk) {
        case VK_LSHIFT:
        case VK_RSHIFT: return VK_SHIFT;
        case VK_LCONTROL:
        case VK_RCONTROL: return VK_CONTROL;
        case VK_LMENU:
        case VK_RMENU: return VK_MENU;
        default: return vk & 0xFF;
    }
}

bool isDown(const KeyTable& keys, int vk) { return (keys[static_cast<std::size_t>(vk)] & 0x80) != 0; }

void setDown(KeyTable& keys, int vk, bool down) {
    BYTE& k = keys[static_cast<std::size_t>(vk)];
    if (down && !(k & 0x80)) k ^= 0x01;  // each press flips the toggle
    k = static_cast<BYTE>(down ? (k | 0x80) : (k & ~0x80));
}

// The host's modifier flags are the truth for every key but the modifier being pressed itself.
void syncModifiers(KeyTable& keys, const HostEvent& e, int vk) {
    if (vk != VK_MENU) setDown(keys, VK_MENU, e.alt);
    if (vk != VK_SHIFT) setDown(keys, VK_SHIFT, e.shift);
    if (vk != VK_CONTROL) setDown(keys, VK_CONTROL, e.control);
}

// lParam of a key message: repeat count 1 (bits 0-15), scan code (16-23), extended key (24),
// context code (29: Alt is held), previous key state (30), transition state (31: released).
LPARAM keyLParam(int vk, bool altContext, bool wasDown, bool released) {
    const ScanCode sc = scanCodeFor(vk);
    DWORD value = 1u | (static_cast<DWORD>(sc.scan) << 16) | (sc.extended ? 1u << 24 : 0u) |
                  (altContext ? 1u << 29 : 0u) | (wasDown ? 1u << 30 : 0u) | (released ? 1u << 31 : 0u);
    return static_cast<LPARAM>(value);
}

HWND keyboardTarget() {
    WindowLayer& l = layer();
    HWND target = l.focus ? l.focus : l.active;
    const Window* w = findWindow(target);
    return w && w->enabled ? target : nullptr;
}

void keyDown(const HostEvent& e) {
    WindowLayer& l = layer();
    const int vk = normalisedKey(e.virtualKey);
    if (vk == 0) return;
    syncModifiers(l.liveKeys, e, vk);
    const bool wasDown = isDown(l.liveKeys, vk);
    setDown(l.liveKeys, vk, true);
    if (vk == VK_MENU) {
        if (!wasDown) l.altAlone = true;
    } else {
        l.altAlone = false;
    }
    const bool alt = isDown(l.liveKeys, VK_MENU);
    const bool control = isDown(l.liveKeys, VK_CONTROL);
    const UINT message = ((alt && !control) || vk == VK_F10) ? WM_SYSKEYDOWN : WM_KEYDOWN;
    if (HWND target = keyboardTarget())
        postMessage(target, message, static_cast<WPARAM>(vk), keyLParam(vk, alt && !control, wasDown, false), false);
}

void keyUp(const HostEvent& e) {
    WindowLayer& l = layer();
    const int vk = normalisedKey(e.virtualKey);
    if (vk == 0) return;
    syncModifiers(l.liveKeys, e, vk);
    setDown(l.liveKeys, vk, false);
    UINT message = WM_KEYUP;
    bool context = false;
    if (vk == VK_MENU) {
        // Alt pressed and released alone ends as a system key; after Alt+key it is a plain release.
        message = l.altAlone ? WM_SYSKEYUP : WM_KEYUP;
        l.altAlone = false;
    } else {
        const bool alt = isDown(l.liveKeys, VK_MENU);
        const bool control = isDown(l.liveKeys, VK_CONTROL);
        context = alt && !control;
        if (context || vk == VK_F10) message = WM_SYSKEYUP;
    }
    if (HWND target = keyboardTarget())
        postMessage(target, message, static_cast<WPARAM>(vk), keyLParam(vk, context, true, true), false);
}

// The window that receives the mouse: the main window while it is shown and usable.
Window* mouseTarget() {
    Window* w = findWindow(mainWindowHandle());
    return w && w->visible && !w->minimised && w->enabled ? w : nullptr;
}

WPARAM mouseKeys(const KeyTable& keys) {
    WPARAM flags = 0;
    if (isDown(keys, VK_LBUTTON)) flags |= MK_LBUTTON;
    if (isDown(keys, VK_RBUTTON)) flags |= MK_RBUTTON;
    if (isDown(keys, VK_MBUTTON)) flags |= MK_MBUTTON;
    if (isDown(keys, VK_SHIFT)) flags |= MK_SHIFT;
    if (isDown(keys, VK_CONTROL)) flags |= MK_CONTROL;
    return flags;
}

LPARAM clientPoint(const Window& w, int x, int y) {
    const RECT client = clientOnScreen(w);
    return MAKELPARAM(x - client.left, y - client.top);
}

void mouseButton(const HostEvent& e, bool down) {
    static constexpr struct {
        int virtualKey;
        UINT downMessage;
        UINT upMessage;
    } buttons[] = {{VK_LBUTTON, WM_LBUTTONDOWN, WM_LBUTTONUP},
                   {VK_RBUTTON, WM_RBUTTONDOWN, WM_RBUTTONUP},
                   {VK_MBUTTON, WM_MBUTTONDOWN, WM_MBUTTONUP}};
    if (e.button < 0 || e.button > 2) return;
    const auto& b = buttons[e.button];
    WindowLayer& l = layer();
    syncModifiers(l.liveKeys, e, 0);
    setDown(l.liveKeys, b.virtualKey, down);
    Window* w = mouseTarget();
    if (!w) return;
    const HWND handle = w->handle;
    if (down && l.active != handle) activate(handle, WA_CLICKACTIVE);
    w = findWindow(handle);
    if (!w) return;
    postMessage(handle, down ? b.downMessage : b.upMessage, mouseKeys(l.liveKeys), clientPoint(*w, e.x, e.y), false);
}

void mouseMove(const HostEvent& e) {
    WindowLayer& l = layer();
    syncModifiers(l.liveKeys, e, 0);
    Window* w = mouseTarget();
    if (!w) return;
    const LPARAM where = clientPoint(*w, e.x, e.y);
    // Moves coalesce: a move still waiting at the end of the queue takes the newer position.
    if (!l.queue.empty() && l.queue.back().msg.message == WM_MOUSEMOVE && l.queue.back().msg.hwnd == w->handle) {
        l.queue.back().msg.lParam = where;
        l.queue.back().msg.wParam = mouseKeys(l.liveKeys);
        l.queue.back().msg.time = host().milliseconds();
        return;
    }
    postMessage(w->handle, WM_MOUSEMOVE, mouseKeys(l.liveKeys), where, false);
}

}  // namespace

void handleHostEvent(const HostEvent& e) {
    WindowLayer& l = layer();
    const HWND main = mainWindowHandle();
    const Window* w = findWindow(main);
    switch (e.kind) {
        case HostEvent::Kind::KeyDown: keyDown(e); return;
        case HostEvent::Kind::KeyUp: keyUp(e); return;
        case HostEvent::Kind::MouseDown: mouseButton(e, true); return;
        case HostEvent::Kind::MouseUp: mouseButton(e, false); return;
        case HostEvent::Kind::MouseMove: mouseMove(e); return;
        case HostEvent::Kind::Minimise:
            if (w) SendMessageA(main, WM_SYSCOMMAND, SC_MINIMIZE, 0);
            return;
        case HostEvent::Kind::Restore:
            if (w) SendMessageA(main, WM_SYSCOMMAND, SC_RESTORE, 0);
            return;
        case HostEvent::Kind::Close:
            if (w) SendMessageA(main, WM_SYSCOMMAND, SC_CLOSE, 0);
            return;
        case HostEvent::Kind::Activate:
            if (w && w->visible && !w->minimised && w->enabled) activate(main, WA_ACTIVE);
            return;
        case HostEvent::Kind::Deactivate:
            if (l.active) activate(nullptr, WA_INACTIVE);
            return;
        case HostEvent::Kind::WindowMoved:
            if (w) SetWindowPos(main, nullptr, e.x, e.y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
            return;
        case HostEvent::Kind::Quit:
            // The host is going away: the main window is closed as if by the user, so that it
            // releases what it holds before the loop ends.
            if (!w || !PostMessageA(main, WM_CLOSE, 0, 0)) PostQuitMessage(0);
            return;
    }
}

}  // namespace portable::user

using namespace portable;
using namespace portable::user;

namespace {

// The character a key gives on a US layout, 0 for keys that give none.
WPARAM characterFor(int vk, const KeyTable& keys) {
    const bool shift = (keys[VK_SHIFT] & 0x80) != 0;
    const bool control = (keys[VK_CONTROL] & 0x80) != 0;
    const bool capsLock = (keys[VK_CAPITAL] & 0x01) != 0;
    if (vk >= 'A' && vk <= 'Z') {
        if (control) return static_cast<WPARAM>(vk - 'A' + 1);
        return static_cast<WPARAM>((shift != capsLock) ? vk : vk + ('a' - 'A'));
    }
    if (control) return 0;
    if (vk >= '0' && vk <= '9') return static_cast<WPARAM>(shift ? ")!@#$%^&*("[vk - '0'] : vk);
    if (vk >= VK_NUMPAD0 && vk <= VK_NUMPAD9) return static_cast<WPARAM>('0' + (vk - VK_NUMPAD0));
    static constexpr struct {
        int virtualKey;
        char plain;
        char shifted;
    } others[] = {
        {VK_SPACE, ' ', ' '}, {VK_RETURN, '\r', '\r'}, {VK_ESCAPE, 0x1B, 0x1B}, {VK_BACK, 0x08, 0x08},
        {VK_TAB, '\t', '\t'}, {VK_MULTIPLY, '*', '*'}, {VK_ADD, '+', '+'},       {VK_SUBTRACT, '-', '-'},
        {VK_DECIMAL, '.', '.'}, {VK_DIVIDE, '/', '/'}, {0xBA, ';', ':'},         {0xBB, '=', '+'},
        {0xBC, ',', '<'},     {0xBD, '-', '_'},       {0xBE, '.', '>'},          {0xBF, '/', '?'},
        {0xC0, '`', '~'},     {0xDB, '[', '{'},       {0xDC, '\\', '|'},         {0xDD, ']', '}'},
        {0xDE, '\'', '"'},
    };
    for (const auto& o : others)
        if (o.virtualKey == vk) return static_cast<WPARAM>(static_cast<unsigned char>(shift ? o.shifted : o.plain));
    return 0;
}

SHORT keyStateWord(const KeyTable& keys, int vk) {
    if (vk < 0 || vk > 255) return 0;
    const BYTE k = keys[static_cast<std::size_t>(vk)];
    return static_cast<SHORT>(static_cast<unsigned short>(((k & 0x80) ? 0x8000 : 0) | (k & 0x01)));
}

}  // namespace

BOOL WINAPI TranslateMessage(const MSG* msg) {
    if (!msg) return FALSE;
    const UINT m = msg->message;
    if (m != WM_KEYDOWN && m != WM_KEYUP && m != WM_SYSKEYDOWN && m != WM_SYSKEYUP) return FALSE;
    if (m == WM_KEYDOWN || m == WM_SYSKEYDOWN) {
        const KeyTable& keys = layer().messageKeys;
        const WPARAM ch = characterFor(static_cast<int>(msg->wParam & 0xFF), keys);
        // The character is the next message the loop takes, with the key state of its key.
        if (ch) postMessage(msg->hwnd, m == WM_KEYDOWN ? WM_CHAR : WM_SYSCHAR, ch, msg->lParam, true, &keys);
    }
    return TRUE;
}

SHORT WINAPI GetKeyState(int virtualKey) { return keyStateWord(layer().messageKeys, virtualKey); }

SHORT WINAPI GetAsyncKeyState(int virtualKey) {
    const SHORT state = keyStateWord(layer().liveKeys, virtualKey);
    return static_cast<SHORT>(state & static_cast<SHORT>(0x8000));
}
