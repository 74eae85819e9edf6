// Console helper for the Wine tests: another program's window for a screen saver's preview.
//   preview_pane.exe [WIDTH HEIGHT]
// opens a window of class "TavrellePreviewPane" whose client area is WIDTH x HEIGHT (default
// 320 x 240) filled with plain green, prints the window's handle as a decimal number on a line of
// its own, as the system passes it after "/p", and runs until the window is closed (the window
// report's "close", or the window's close box).
//   preview_pane.exe child HWND
// puts a plain red child window over the top-left quarter of that window's client area and runs
// until the window goes: what a preview does, without any DirectDraw, to tell whether the system
// shows a child window drawn by a process other than its parent's.
// Exit status 0; 1 when the window cannot be made.
#include "platform/win32.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

constexpr COLORREF paneColour = RGB(0, 160, 0);
constexpr COLORREF childColour = RGB(255, 0, 0);

LRESULT CALLBACK paneProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_DESTROY) {
        PostQuitMessage(0);
        return 0;
    }
    return DefWindowProcA(window, message, wParam, lParam);
}

bool registerClass(HINSTANCE instance, const char* name, COLORREF colour) {
    WNDCLASSEXA wc{};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = paneProc;
    wc.hInstance = instance;
    wc.hCursor = LoadCursorA(nullptr, IDC_ARROW);
    wc.hbrBackground = CreateSolidBrush(colour);
    wc.lpszClassName = name;
    return RegisterClassExA(&wc) != 0;
}

HWND makePane(HINSTANCE instance, int width, int height) {
    if (!registerClass(instance, "TavrellePreviewPane", paneColour)) return nullptr;
    const DWORD style = WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN;
    RECT r{0, 0, width, height};
    AdjustWindowRectEx(&r, style, FALSE, 0);
    return CreateWindowExA(0, "TavrellePreviewPane", "Preview", style, 60, 60, r.right - r.left, r.bottom - r.top,
                           nullptr, nullptr, instance, nullptr);
}

HWND makeChild(HINSTANCE instance, HWND parent) {
    if (!IsWindow(parent) || !registerClass(instance, "TavrelleRedChild", childColour)) return nullptr;
    RECT client;
    GetClientRect(parent, &client);
    return CreateWindowExA(0, "TavrelleRedChild", "", WS_CHILD | WS_VISIBLE, 0, 0, client.right / 2, client.bottom / 2,
                           parent, nullptr, instance, nullptr);
}

}  // namespace

int main(int argc, char** argv) {
    HINSTANCE instance = GetModuleHandleA(nullptr);
    const bool child = argc > 2 && std::strcmp(argv[1], "child") == 0;
    HWND window = child ? makeChild(instance, reinterpret_cast<HWND>(static_cast<std::uintptr_t>(
                                                  std::strtoull(argv[2], nullptr, 10))))
                        : makePane(instance, argc > 2 ? std::atoi(argv[1]) : 320, argc > 2 ? std::atoi(argv[2]) : 240);
    if (!window) return 1;
    ShowWindow(window, SW_SHOWNORMAL);
    UpdateWindow(window);
    std::printf("%llu\n", static_cast<unsigned long long>(reinterpret_cast<std::uintptr_t>(window)));
    std::fflush(stdout);

    MSG message;
    while (GetMessageA(&message, nullptr, 0, 0) > 0) {
        TranslateMessage(&message);
        DispatchMessageA(&message);
    }
    return 0;
}
