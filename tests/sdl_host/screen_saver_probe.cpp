// The X server's screen saver, for the window tests: sets its idle time and tells whether it is
// on. Usage:
//   screen_saver_probe timeout SECONDS   the saver starts after SECONDS without input (no cycling)
//   screen_saver_probe state             prints "state=on|off|disabled idle=MS" (MS since input)
// Exit 0, or 1 when there is no display or the server has no screen saver extension.
#include <X11/Xlib.h>
#include <X11/extensions/scrnsaver.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

const char* stateName(int state) {
    switch (state) {
        case ScreenSaverOn: return "on";
        case ScreenSaverOff: return "off";
        default: return "disabled";
    }
}

int usage() {
    std::fputs("usage: screen_saver_probe timeout SECONDS | state\n", stderr);
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) return usage();
    Display* display = XOpenDisplay(nullptr);
    if (!display) {
        std::fputs("screen_saver_probe: cannot open the display\n", stderr);
        return 1;
    }
    int eventBase = 0, errorBase = 0;
    if (!XScreenSaverQueryExtension(display, &eventBase, &errorBase)) {
        std::fputs("screen_saver_probe: the server has no screen saver extension\n", stderr);
        XCloseDisplay(display);
        return 1;
    }
    int status = 0;
    if (std::strcmp(argv[1], "timeout") == 0 && argc == 3) {
        const int seconds = std::atoi(argv[2]);
        XSetScreenSaver(display, seconds, 0, DontPreferBlanking, AllowExposures);
        XSync(display, False);
    } else if (std::strcmp(argv[1], "state") == 0) {
        XScreenSaverInfo* info = XScreenSaverAllocInfo();
        if (info && XScreenSaverQueryInfo(display, DefaultRootWindow(display), info)) {
            std::printf("state=%s idle=%lu\n", stateName(info->state), info->idle);
        } else {
            std::fputs("screen_saver_probe: no screen saver information\n", stderr);
            status = 1;
        }
        XFree(info);
    } else {
        status = usage();
    }
    XCloseDisplay(display);
    return status;
}
