/*
 * Supplies the pixel-layout facts, the fixed 8-bit palette and the fallback behaviour of a machine
 * with no display or input, and keeps track of which host is in use. Callers reach the machine
 * through host(), which gives the installed host or, when the pointer is null, a built-in base
 * one. Several base methods call other virtual methods, so a host that overrides only some of them
 * still behaves consistently. The installed pointer and the client-area query are plain globals,
 * set by their install functions and read afresh on each call.
 */
#include "platform/portable/hosts/host.h"

#include <chrono>
#include <thread>

namespace portable {

int bitsPerPixel(PixelLayout layout) {
    switch (layout) {
        case PixelLayout::Palette8: return 8;
        case PixelLayout::Rgb555:
        case PixelLayout::Rgb565: return 16;
        case PixelLayout::Rgb888: return 24;
        case PixelLayout::Xrgb8888:
        case PixelLayout::Xbgr8888: return 32;
    }
    return 32;
}

int bytesPerPixel(PixelLayout layout) { return bitsPerPixel(layout) / 8; }

void channelMasks(PixelLayout layout, DWORD& red, DWORD& green, DWORD& blue) {
    switch (layout) {
        case PixelLayout::Palette8: red = green = blue = 0; return;
        case PixelLayout::Rgb555: red = 0x7C00; green = 0x03E0; blue = 0x001F; return;
        case PixelLayout::Rgb565: red = 0xF800; green = 0x07E0; blue = 0x001F; return;
        case PixelLayout::Rgb888:
        case PixelLayout::Xrgb8888: red = 0xFF0000; green = 0xFF00; blue = 0xFF; return;
        case PixelLayout::Xbgr8888: red = 0xFF; green = 0xFF00; blue = 0xFF0000; return;
    }
}

// The table is built on the first call and lives until the program ends, so callers may keep the
// pointer. Entries are 0x00RRGGBB: index 181 splits into red 5, green 5, blue 1, giving 182, 182,
// 85, or 0xB6B655.
const std::uint32_t* defaultPalette() {
    static const auto table = [] {
        struct Table { std::uint32_t entries[256]; } t{};
        for (int i = 0; i < 256; ++i) {
            // 3 bits red, 3 bits green, 2 bits blue, each widened to 8 bits.
            std::uint32_t r = (i >> 5) & 7, g = (i >> 2) & 7, b = i & 3;
            // Adding 3 before dividing by 7 rounds to nearest: level 2 becomes 73, where plain
            // division would give 72, and level 7 still reaches 255.
            r = (r * 255 + 3) / 7;
            g = (g * 255 + 3) / 7;
            b = b * 85;
            t.entries[i] = (r << 16) | (g << 8) | b;
        }
        return t;
    }();
    return table.entries;
}

namespace {
using SteadyClock = std::chrono::steady_clock;
const SteadyClock::time_point processStart = SteadyClock::now();
}  // namespace

LONGLONG Host::counterFrequency() { return 1'000'000'000LL; }

LONGLONG Host::counterTicks() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(SteadyClock::now() - processStart).count();
}

// Counts from the same start as counterTicks; the cast to 32 bits makes it wrap to 0 after about
// 49.7 days.
DWORD Host::milliseconds() {
    return static_cast<DWORD>(
        std::chrono::duration_cast<std::chrono::milliseconds>(SteadyClock::now() - processStart).count());
}

void Host::sleep(DWORD ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

DisplayMode Host::desktopMode() { return DisplayMode{}; }
std::vector<DisplayMode> Host::displayModes() { return {}; }
RECT Host::workArea() {
    // Asked through the virtual call, so a host that overrides only desktopMode gets a matching
    // work area.
    const DisplayMode mode = desktopMode();
    return RECT{0, 0, mode.width, mode.height};
}
bool Host::setDisplayMode(const DisplayMode&) { return false; }
void Host::restoreDisplayMode() {}
std::uint32_t Host::displayLossCount() { return 0; }
std::uint32_t Host::foreignModeChangeCount() { return 0; }
bool Host::displayHeldElsewhere() { return false; }
bool Host::windowedDisplayAllowed() { return true; }
bool Host::surfaceAllowed(SurfaceKind, int, int) { return true; }
bool Host::takeLockWithoutMemory() { return false; }
bool Host::takeFlipStillDrawing() { return false; }
void Host::present(const PixelView&, const RECT&, bool) {}
bool Host::composesFrames() { return false; }
void Host::presentFrame(const ComposedFrame&, const RECT&, bool) {}

bool Host::pollEvent(HostEvent&) { return false; }
// Returns after one short sleep whether or not an event came, so the caller must poll again.
void Host::waitEvent() { sleep(10); }
bool Host::cursorPos(POINT& point) {
    point.x = 0;
    point.y = 0;
    return true;
}
bool Host::setCursorPos(int, int) { return true; }
void Host::windowChanged(const HostWindowState&) {}
void Host::openMenuBar() {}

int Host::messageBox(const std::string&, const std::string&, UINT) { return 1; /* IDOK */ }
int Host::runDialog(const DialogContent& content) {
    // Nobody is there to choose again: a box that left the first answer unanswered is closed, as
    // a person would close it, and one that stays up even then is given up.
    if (content.unanswered == 1) return 2;  // IDCANCEL
    if (content.unanswered > 1) return noDialogAnswer;
    for (const auto& b : content.buttons)
        if (b.isDefault) return b.id;
    // Reached only on the first asking with no default button: the first button answers, or 1
    // (IDOK) when there are none.
    return content.buttons.empty() ? 1 : content.buttons.front().id;
}

namespace {
ClientAreaQuery clientAreaQuery = nullptr;
}  // namespace

void installClientAreaQuery(ClientAreaQuery query) { clientAreaQuery = query; }

bool clientAreaOnScreen(HWND window, RECT& clientOnScreen) {
    // When the query returns false, anything it wrote is replaced by the desktop rectangle, and
    // the false result tells the caller so.
    if (clientAreaQuery && clientAreaQuery(window, clientOnScreen)) return true;
    const DisplayMode mode = host().desktopMode();
    clientOnScreen = RECT{0, 0, mode.width, mode.height};
    return false;
}

namespace {
Host baseHost;
Host* installed = nullptr;
}  // namespace

Host& host() { return installed ? *installed : baseHost; }
// Only the pointer is kept, so the host must outlive its installation; a reference taken earlier
// from host() still names the previous one.
void installHost(Host* newHost) { installed = newHost; }

}  // namespace portable
