#include "shell/error_box.h"

#include <cstdarg>

#include "present/display_device.h"
#include "shared/player_state.h"
#include "shell/text_format.h"

void showMessage(HWND owner, const char* caption, UINT kind, const char* format, ...) {
    char text[textBufferSize + 1];  // one more byte for the appended newline
    va_list arguments;
    va_start(arguments, format);
    formatTextV(text, format, arguments);
    va_end(arguments);
    lstrcatA(text, "\n");
    MessageBoxA(owner, text, caption, kind);
}

void failAndClose(HWND window, int code) {
    // The work surface and the captions are left to WM_DESTROY or to the end of the process.
    delete playerState.display;
    playerState.display = nullptr;
    if (code > 0 && playerState.fullScreen == 0)
        showMessage(window, errorBoxCaption, MB_ICONERROR, errorBoxFormat, code);
    PostMessageA(window, WM_CLOSE, 0, 0);
}
