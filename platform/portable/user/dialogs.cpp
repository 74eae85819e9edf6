// Modal dialogs and message boxes. DialogBoxParamA makes a dialog window for the procedure,
// sends WM_INITDIALOG, then lets the host run the box (caption, texts and buttons of the dialog
// resource) and sends each answer as WM_COMMAND until the procedure calls EndDialog, or until the
// host gives the box up (noDialogAnswer: the result is -1). While a modal box is up its owner is
// disabled and inactive, as on Windows.
#include <cctype>
#include <cstring>
#include <new>

#include "platform/portable/hosts/host.h"
#include "platform/portable/resources/resource_names.h"
#include "platform/portable/resources/resource_table.h"
#include "platform/portable/user/activation.h"
#include "platform/portable/user/frame_model.h"
#include "platform/portable/user/window_layer.h"

using namespace portable;
using namespace portable::user;

namespace {

const portable::DialogResource* findDialogResource(UINT id) {
    const portable::ResourceTable& table = portable::resourceTable();
    for (std::size_t i = 0; i < table.dialogCount; ++i)
        if (table.dialogs[i].id == id) return &table.dialogs[i];
    return nullptr;
}

bool sameWord(const char* a, const char* b) {
    if (!a || !b) return false;
    for (; *a && *b; ++a, ++b)
        if (std::toupper(static_cast<unsigned char>(*a)) != std::toupper(static_cast<unsigned char>(*b))) return false;
    return *a == *b;
}

enum class ControlRole { Text, Button, Other };

// What a control is to the host: a line of text (static texts and group box labels), a push
// button, or nothing it shows.
ControlRole roleOf(const portable::DialogControlResource& c, bool& isDefault) {
    isDefault = false;
    if (sameWord(c.keyword, "LTEXT") || sameWord(c.keyword, "CTEXT") || sameWord(c.keyword, "RTEXT") ||
        sameWord(c.keyword, "GROUPBOX"))
        return ControlRole::Text;
    if (sameWord(c.keyword, "DEFPUSHBUTTON")) {
        isDefault = true;
        return ControlRole::Button;
    }
    if (sameWord(c.keyword, "PUSHBUTTON")) return ControlRole::Button;
    if (sameWord(c.className, "STATIC")) return ControlRole::Text;
    if (sameWord(c.className, "BUTTON")) {
        const DWORD kind = c.style & 0x0F;
        if (kind == BS_GROUPBOX) return ControlRole::Text;
        if (kind == BS_PUSHBUTTON || kind == BS_DEFPUSHBUTTON) {
            isDefault = kind == BS_DEFPUSHBUTTON;
            return ControlRole::Button;
        }
    }
    return ControlRole::Other;
}

portable::DialogContent contentOf(const portable::DialogResource& d) {
    portable::DialogContent content;
    content.caption = d.caption ? d.caption : "";
    for (std::size_t i = 0; i < d.count; ++i) {
        const portable::DialogControlResource& c = d.controls[i];
        bool isDefault = false;
        const char* text = c.text ? c.text : "";
        switch (roleOf(c, isDefault)) {
            case ControlRole::Text: content.texts.emplace_back(text); break;
            case ControlRole::Button:
                if (c.id >= 0) content.buttons.push_back(portable::DialogButton{c.id, text, isDefault});
                break;
            case ControlRole::Other: break;
        }
    }
    return content;
}

// The owner loses activation and input while a modal box is up and gets both back afterwards.
class ModalScope {
public:
    explicit ModalScope(HWND owner) : owner_(findWindow(owner) ? owner : nullptr) {
        if (!owner_) return;
        wasActive_ = layer().active == owner_;
        wasEnabled_ = IsWindowEnabled(owner_) != FALSE;
        if (wasEnabled_) EnableWindow(owner_, FALSE);
    }
    // The box takes the activation from its owner once it is up (null: nobody holds it meanwhile).
    void activateBox(HWND box) {
        if (owner_ && wasActive_) activate(box, WA_ACTIVE);
    }
    // A dialog window is shown as any window is (WM_SHOWWINDOW, WM_SIZE, WM_MOVE), taking the
    // activation when its owner had it.
    void showDialog(HWND dialog) { ShowWindow(dialog, owner_ && wasActive_ ? SW_SHOWNORMAL : SW_SHOWNOACTIVATE); }
    ~ModalScope() {
        if (!owner_ || !findWindow(owner_)) return;
        if (wasEnabled_) EnableWindow(owner_, TRUE);
        if (wasActive_) {
            Window* w = findWindow(owner_);
            if (w && w->visible && !w->minimised) activate(owner_, WA_ACTIVE);
        }
    }
    ModalScope(const ModalScope&) = delete;
    ModalScope& operator=(const ModalScope&) = delete;

private:
    HWND owner_ = nullptr;
    bool wasActive_ = false;
    bool wasEnabled_ = false;
};

// The dialog window's own procedure: the dialog procedure first, then the dialog defaults.
LRESULT CALLBACK dialogWindowProc(HWND handle, UINT message, WPARAM wParam, LPARAM lParam) {
    const Window* window = findWindow(handle);
    if (!window) return 0;
    if (window->dialogProc) {
        const INT_PTR handled = window->dialogProc(handle, message, wParam, lParam);
        if (handled || message == WM_INITDIALOG) return handled;
    }
    switch (message) {
        case WM_CLOSE: PostMessageA(handle, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0); return 0;
        case WM_NCCREATE: return TRUE;
        default: return 0;
    }
}

// The top-level window that owns a box whose owner is `window`.
HWND ownerRoot(HWND window) {
    HWND handle = window;
    for (int depth = 0; depth < 64; ++depth) {
        const Window* w = findWindow(handle);
        if (!w || !w->isChild()) return w ? handle : nullptr;
        handle = w->parent;
    }
    return nullptr;
}

// Throws std::bad_alloc when memory runs out (no window is then made).
HWND makeDialogWindow(const portable::DialogResource& resource, HWND owner, DLGPROC proc, HINSTANCE instance) {
    auto window = std::make_unique<Window>();
    const HWND handle = reinterpret_cast<HWND>(newHandle());
    window->handle = handle;
    window->proc = &dialogWindowProc;
    window->instance = instance;
    window->className = "#32770";
    window->title = resource.caption ? resource.caption : "";
    window->style = resource.style & ~static_cast<DWORD>(WS_VISIBLE | WS_MINIMIZE | WS_MAXIMIZE | WS_DISABLED | WS_CHILD);
    window->parent = owner;
    window->isDialog = true;
    window->dialogProc = proc;
    // Placed in the middle of the screen; dialog units count as two pixels, as with the 8-point font.
    const RECT screen = screenRect();
    const LONG w = resource.cx * 2, h = resource.cy * 2;
    const LONG left = (screen.right - screen.left - w) / 2, top = (screen.bottom - screen.top - h) / 2;
    window->outer = RECT{left, top, left + w, top + h};
    window->normalOuter = window->outer;
    layer().windows.emplace(handleValue(handle), std::move(window));
    return handle;
}

}  // namespace

INT_PTR WINAPI DialogBoxParamA(HINSTANCE instance, LPCSTR templateName, HWND owner, DLGPROC dialogProc,
                               LPARAM initParam) {
    if (owner && !IsWindow(owner)) return 0;
    UINT id = 0;
    const portable::DialogResource* resource = resourceId(templateName, id) ? findDialogResource(id) : nullptr;
    if (!resource || !dialogProc) return -1;

    const HWND root = ownerRoot(owner);
    portable::DialogContent content;
    HWND dialog = nullptr;
    try {
        content = contentOf(*resource);
        dialog = makeDialogWindow(*resource, root, dialogProc, instance);
    } catch (const std::bad_alloc&) {
        return -1;  // memory refused for the box: it cannot be shown
    }
    INT_PTR result = 0;
    {
        ModalScope modal(root);
        SendMessageA(dialog, WM_INITDIALOG, 0, initParam);
        if (findWindow(dialog)) modal.showDialog(dialog);
        bool givenUp = false;
        for (;; ++content.unanswered) {
            const Window* w = findWindow(dialog);
            if (!w) break;
            if (w->dialogEnded) {
                result = w->dialogResult;
                break;
            }
            // Asked again, the host hears how many answers the box has left unanswered, so that
            // one with a fixed answer can close or give up the box instead of asking for ever.
            const int chosen = portable::host().runDialog(content);
            if (!findWindow(dialog)) break;
            if (chosen == portable::noDialogAnswer) {
                givenUp = true;
                break;
            }
            SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(chosen, BN_CLICKED), 0);
        }
        if (const Window* w = findWindow(dialog); w && w->dialogEnded) result = w->dialogResult;
        else if (givenUp) result = -1;
    }
    if (findWindow(dialog)) DestroyWindow(dialog);
    return result;
}

BOOL WINAPI EndDialog(HWND dialog, INT_PTR result) {
    Window* window = findWindow(dialog);
    if (!window || !window->isDialog) return FALSE;
    window->dialogEnded = true;
    window->dialogResult = result;
    return TRUE;
}

int WINAPI MessageBoxA(HWND owner, LPCSTR text, LPCSTR caption, UINT type) {
    ModalScope modal(ownerRoot(owner));
    modal.activateBox(nullptr);
    try {
        return portable::host().messageBox(text ? text : "", caption ? caption : "Error", type);
    } catch (const std::bad_alloc&) {
        return 0;  // not enough memory for the box
    }
}
