// The window layer's own records, shared by the files of user/ and by nobody else: window
// classes, windows, menus, accelerator tables, the message queue and the keyboard state; and
// what every file above asks of them: handles, finding a window, the main window, a window's
// client area on screen, and the report of the main window to the host.
//
// One WindowLayer exists per process (Win32's windows are process-wide); resetWindowLayer puts a
// fresh one in place. Handles are small increasing numbers, never reused, so a destroyed window's
// handle never names a newer window; the map of windows is therefore in creation order.
#pragma once

#include <array>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/portable/hosts/host.h"
#include "platform/portable/user/user.h"
#include "platform/portable/user/user_host.h"

namespace portable::user {

struct WindowClass {
    std::string name;
    ATOM atom = 0;
    UINT style = 0;
    WNDPROC proc = nullptr;
    int classExtra = 0;
    int windowExtra = 0;
    HINSTANCE instance = nullptr;
    HICON icon = nullptr;
    HICON smallIcon = nullptr;
    HCURSOR cursor = nullptr;
    HBRUSH background = nullptr;
    LPCSTR menuNameId = nullptr;  // the integer resource id as given, when the menu is named by id
    std::string menuName;         // the menu's name, when it is named by text
    bool hasMenu = false;
};

// Key state as GetKeyState reports it: bit 0x80 down, bit 0x01 toggled.
using KeyTable = std::array<BYTE, 256>;

struct Window {
    HWND handle = nullptr;
    WNDPROC proc = nullptr;
    HINSTANCE instance = nullptr;
    std::string className;
    std::string title;
    DWORD style = 0;    // without the state bits WS_VISIBLE, WS_MINIMIZE, WS_MAXIMIZE, WS_DISABLED
    DWORD exStyle = 0;
    HWND parent = nullptr;  // parent of a child window, owner of a top-level one
    HMENU menu = nullptr;   // top-level windows only
    LONG_PTR id = 0;        // child windows: the control id
    LONG_PTR userData = 0;
    std::vector<unsigned char> extra;  // cbWndExtra bytes

    RECT outer{0, 0, 0, 0};       // screen coordinates (the restored rectangle while minimised)
    RECT normalOuter{0, 0, 0, 0}; // the rectangle to go back to from maximised
    bool visible = false;
    bool minimised = false;
    bool maximised = false;
    bool enabled = true;
    bool needsPaint = false;
    bool fullScreen = false;
    bool destroying = false;

    // What WM_SIZE / WM_MOVE last told the window procedure.
    bool reported = false;
    SIZE reportedSize{0, 0};
    POINT reportedOrigin{0, 0};

    // Modal dialogs.
    bool isDialog = false;
    DLGPROC dialogProc = nullptr;
    bool dialogEnded = false;
    INT_PTR dialogResult = 0;

    bool isChild() const { return (style & WS_CHILD) != 0; }
};

struct MenuItem {
    MenuEntry::Kind kind = MenuEntry::Kind::Item;
    UINT id = 0;
    std::string text;
    HMENU submenu = nullptr;  // popups
};

struct Menu {
    std::vector<MenuItem> items;
};

struct AcceleratorTable {
    std::vector<ACCEL> entries;
};

struct QueuedMessage {
    MSG msg{};
    KeyTable keys{};  // the keyboard as it was when the message was posted
};

struct WindowLayer {
    std::map<std::uintptr_t, std::unique_ptr<Window>> windows;  // by handle value: creation order
    std::vector<std::unique_ptr<WindowClass>> classes;
    std::map<std::uintptr_t, Menu> menus;
    std::map<std::uintptr_t, AcceleratorTable> accelerators;
    // Loaded accelerator resources are shared, as on Windows: one handle per table and id.
    std::map<std::pair<const void*, UINT>, HACCEL> loadedAccelerators;

    std::deque<QueuedMessage> queue;
    bool quitPosted = false;
    int quitCode = 0;

    HWND active = nullptr;
    HWND focus = nullptr;
    HCURSOR cursor = nullptr;  // as SetCursor last set it

    KeyTable liveKeys{};     // the latest host events
    KeyTable messageKeys{};  // as of the message last taken from the queue
    bool altAlone = false;   // Alt went down and no other key since
    // The menu key (VK_MENU or VK_F10) when it was the last key to go down, as key messages are
    // taken from the queue (before any accelerator can take them), with no mouse button since;
    // 0 otherwise. Its release opens the window's menu in the default window procedure.
    int loneMenuKey = 0;
    DWORD lastMessageTime = 0;

    HostWindowState reportedState;  // the main window as last reported to the host

    int cascade = 0;  // default placements handed out so far
    std::uintptr_t nextHandle = 0x10000;
    ATOM nextAtom = 0xC000;
};

WindowLayer& layer();

// Handles.
std::uintptr_t handleValue(const void* handle);
std::uintptr_t newHandle();

// Windows.
Window* findWindow(HWND window);
HWND desktopHandle();
HWND mainWindowHandle();
void notifyHost(HWND window);  // tells the host about the main window (others are ignored)

// Menus and the client area they take a line of.
bool isMenu(HMENU menu);
bool windowHasMenu(const Window& window);
RECT clientOnScreen(const Window& window);

}  // namespace portable::user
