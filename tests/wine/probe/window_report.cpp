// Console helper for the Wine tests: reports the display mode and where the top-level window of a
// given class sits, in the coordinates of the (virtual) desktop, one name=value per line:
//   screen=WIDTHxHEIGHTxBITS
//   window=found|absent
//   style=0xHEX  menu=0|1  foreground=0|1  focus=0|1  client=LEFT,TOP,WIDTH,HEIGHT
// (focus: the window has the keyboard focus of its thread; without it, keys reach an active
// window only as system-key messages)
//   alt=0|1 (whether the system believes Alt is held: a lost key release shows here)
//   menumode=0|1 (the window's thread runs a menu's modal loop: its menu bar or a popup has the
//   keyboard, and the program's own loop, with its animation, stands still)
//   child=CLASS,VISIBLE,LEFT,TOP,WIDTH,HEIGHT of its first child window, or child=none
// With "close" after the class name it then asks that window to close (WM_CLOSE), as its close
// box would, and prints closed=1.
// Usage: inspect.exe CLASSNAME [close]
#include "platform/win32.h"

#include <cstdio>
#include <cstring>

int main(int argc, char** argv) {
    DEVMODEA mode{};
    mode.dmSize = sizeof mode;
    if (EnumDisplaySettingsA(nullptr, ENUM_CURRENT_SETTINGS, &mode)) {
        std::printf("screen=%lux%lux%lu\n", static_cast<unsigned long>(mode.dmPelsWidth),
                    static_cast<unsigned long>(mode.dmPelsHeight),
                    static_cast<unsigned long>(mode.dmBitsPerPel));
    } else {
        std::printf("screen=unknown\n");
    }
    std::printf("alt=%d\n", (GetAsyncKeyState(VK_MENU) & 0x8000) != 0 ? 1 : 0);
    if (argc < 2) return 0;
    HWND window = FindWindowA(argv[1], nullptr);
    if (!window) {
        std::printf("window=absent\n");
        return 1;
    }
    RECT client;
    GetClientRect(window, &client);
    POINT topLeft = {client.left, client.top};
    ClientToScreen(window, &topLeft);
    std::printf("window=found\n");
    std::printf("style=0x%08lX\n", static_cast<unsigned long>(GetWindowLongA(window, GWL_STYLE)));
    std::printf("menu=%d\n", GetMenu(window) != nullptr ? 1 : 0);
    std::printf("foreground=%d\n", GetForegroundWindow() == window ? 1 : 0);
    GUITHREADINFO gui{};
    gui.cbSize = sizeof gui;
    const bool haveGui = GetGUIThreadInfo(GetWindowThreadProcessId(window, nullptr), &gui) != FALSE;
    std::printf("focus=%d\n", haveGui && gui.hwndFocus == window ? 1 : 0);
    const bool inMenu = haveGui && ((gui.flags & (GUI_INMENUMODE | GUI_POPUPMENUMODE | GUI_SYSTEMMENUMODE)) != 0 ||
                                    gui.hwndMenuOwner != nullptr);
    std::printf("menumode=%d\n", inMenu ? 1 : 0);
    std::printf("client=%ld,%ld,%ld,%ld\n", static_cast<long>(topLeft.x), static_cast<long>(topLeft.y),
                static_cast<long>(client.right - client.left), static_cast<long>(client.bottom - client.top));
    HWND child = GetWindow(window, GW_CHILD);
    if (child) {
        char childClass[64] = "";
        GetClassNameA(child, childClass, sizeof childClass);
        RECT c;
        GetWindowRect(child, &c);
        std::printf("child=%s,%d,%ld,%ld,%ld,%ld\n", childClass, IsWindowVisible(child) ? 1 : 0, static_cast<long>(c.left),
                    static_cast<long>(c.top), static_cast<long>(c.right - c.left), static_cast<long>(c.bottom - c.top));
    } else {
        std::printf("child=none\n");
    }
    if (argc > 2 && std::strcmp(argv[2], "close") == 0)
        std::printf("closed=%d\n", PostMessageA(window, WM_CLOSE, 0, 0) ? 1 : 0);
    return 0;
}
