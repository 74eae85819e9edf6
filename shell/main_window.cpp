/*
 * Registers the window class and creates either the framed main window or a child window inside
 * another program's window. Both paths share one class and one procedure, and both store the new
 * handle in playerState.mainWindow as well as handing it to the caller. The window title must
 * already be built when either is called.
 */
#include "shell/main_window.h"

#include "resources/resource_ids.h"
#include "shared/player_state.h"

namespace {

// Registering the same class name twice in a process fails, so a run can use one of the two
// creation functions, once.
bool registerWindowClass(HINSTANCE instance) {
    WNDCLASSEXA windowClass{};
    windowClass.cbSize = sizeof(windowClass);
    windowClass.style = CS_HREDRAW | CS_VREDRAW;
    windowClass.lpfnWndProc = mainWindowProc;
    windowClass.cbClsExtra = 0;
    windowClass.cbWndExtra = 0;
    windowClass.hInstance = instance;
    windowClass.hIcon = LoadIconA(instance, MAKEINTRESOURCEA(iconResourceId));
    windowClass.hIconSm = LoadIconA(instance, MAKEINTRESOURCEA(iconResourceId));
    windowClass.hCursor = LoadCursorA(nullptr, IDC_HELP);  // the arrow with a question mark
    // Windows expects a system colour used as a class brush to be passed as its index plus one.
    windowClass.hbrBackground = reinterpret_cast<HBRUSH>(static_cast<INT_PTR>(COLOR_WINDOW + 1));
    windowClass.lpszMenuName = MAKEINTRESOURCEA(menuResourceId);
    windowClass.lpszClassName = windowClassName;
    return RegisterClassExA(&windowClass) != 0;
}

}  // namespace

SIZE framedWindowSize(int width, int height) {
    // The frame counts on both sides, caption and menu once: with a 4-pixel frame, 23-pixel
    // caption and 20-pixel menu, 720x540 becomes 728x591.
    return SIZE{width + 2 * GetSystemMetrics(SM_CXFRAME),
                height + 2 * GetSystemMetrics(SM_CYFRAME) + GetSystemMetrics(SM_CYCAPTION) +
                    GetSystemMetrics(SM_CYMENU)};
}

HRESULT createMainWindow(HINSTANCE instance, int showCommand, int width, int height, HWND* window,
                         HACCEL* accelerators) {
    if (!registerWindowClass(instance)) return E_FAIL;

    *accelerators = LoadAcceleratorsA(instance, MAKEINTRESOURCEA(acceleratorResourceId));
    // Without its table the window would not know Esc, Alt+X or Alt+Enter.
    if (!*accelerators) return E_FAIL;

    const SIZE outer = framedWindowSize(width, height);
    HWND made = CreateWindowExA(0, windowClassName, playerState.windowTitle.c_str(),
                                WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | WS_MINIMIZEBOX, CW_USEDEFAULT,
                                CW_USEDEFAULT, outer.cx, outer.cy, nullptr, nullptr, instance, nullptr);
    if (!made) return E_FAIL;
    // Stored before the window is shown, because ShowWindow and UpdateWindow can call the window
    // procedure before they return.
    playerState.mainWindow = made;

    ShowWindow(made, showCommand);
    UpdateWindow(made);
    *window = made;
    return 0;
}

HRESULT createPreviewWindow(HINSTANCE instance, HWND parent, HWND* window) {
    // The handle comes from a command line, so it may be null or name no existing window.
    if (!parent || !IsWindow(parent)) return E_FAIL;
    if (!registerWindowClass(instance)) return E_FAIL;
    RECT client{0, 0, 0, 0};
    GetClientRect(parent, &client);
    // A child covering the parent's client area; it goes away with its parent.
    HWND made = CreateWindowExA(0, windowClassName, playerState.windowTitle.c_str(), WS_CHILD | WS_VISIBLE, 0, 0,
                                client.right - client.left, client.bottom - client.top, parent, nullptr, instance,
                                nullptr);
    if (!made) return E_FAIL;
    playerState.mainWindow = made;
    UpdateWindow(made);
    *window = made;
    return 0;
}
