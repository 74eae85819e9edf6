#include "platform/portable/gdi/device_context.h"

#include <new>
#include <unordered_set>

namespace portable {

namespace {

// Every context handed out and not yet freed: a handle is checked against it before use.
std::unordered_set<HDC__*>& liveContexts() {
    static std::unordered_set<HDC__*> contexts;
    return contexts;
}

// The context found live last: text drawing checks one handle several times per character, and
// a pointer comparison spares the set lookup. Cleared when that context is freed.
HDC__* lastLiveContext = nullptr;

HDC registerDC(HDC__* dc) {
    if (!dc) return nullptr;
    try {
        liveContexts().insert(dc);
    } catch (const std::bad_alloc&) {
        delete dc;
        return nullptr;
    }
    return dc;
}

}  // namespace

HGDIOBJ defaultFontObject() {
    static int builtInFont = 0;  // its address is the handle
    return &builtInFont;
}

namespace {

// A new registered context drawing in the built-in font; null when memory runs out.
HDC newContext(bool screen, bool handedOut) {
    auto* dc = new (std::nothrow) HDC__{};
    if (!dc) return nullptr;
    dc->screen = screen;
    dc->handedOut = handedOut;
    dc->font = defaultFontObject();
    return registerDC(dc);
}

}  // namespace

HDC createSurfaceDC() { return newContext(false, false); }

void handOutSurfaceDC(HDC dc, const PixelTarget& target) {
    *dc = HDC__{};
    dc->target = target;
    dc->font = defaultFontObject();
}

void takeBackSurfaceDC(HDC dc) {
    dc->handedOut = false;
}

HDC createScreenDC() { return newContext(true, true); }

bool destroyDC(HDC dc) {
    if (liveContexts().erase(dc) == 0) return false;
    if (dc == lastLiveContext) lastLiveContext = nullptr;
    delete dc;
    return true;
}

HDC__* liveDC(HDC dc) {
    if (!dc) return nullptr;
    if (dc != lastLiveContext) {
        if (!liveContexts().count(dc)) return nullptr;
        lastLiveContext = dc;
    }
    return dc->handedOut ? dc : nullptr;
}

}  // namespace portable
