#include "platform/portable/hosts/sdl/sdl_boxes.h"

#include <algorithm>

namespace portable::sdl {

namespace {

constexpr int idOk = 1, idCancel = 2, idAbort = 3, idRetry = 4, idIgnore = 5, idYes = 6, idNo = 7;

// MessageBoxA's button sets, by the type's low four bits.
struct ButtonSet {
    int ids[3];
    int count;
};
constexpr ButtonSet buttonSets[] = {
    {{idOk}, 1},                           // MB_OK
    {{idOk, idCancel}, 2},                 // MB_OKCANCEL
    {{idAbort, idRetry, idIgnore}, 3},     // MB_ABORTRETRYIGNORE
    {{idYes, idNo, idCancel}, 3},          // MB_YESNOCANCEL
    {{idYes, idNo}, 2},                    // MB_YESNO
    {{idRetry, idCancel}, 2},              // MB_RETRYCANCEL
};

const char* buttonLabel(int id) {
    switch (id) {
        case idOk: return "OK";
        case idCancel: return "Cancel";
        case idAbort: return "Abort";
        case idRetry: return "Retry";
        case idIgnore: return "Ignore";
        case idYes: return "Yes";
        case idNo: return "No";
    }
    return "OK";
}

// The SDL box kind for the icon bits of a MessageBoxA type.
Uint32 boxKind(UINT type) {
    switch (type & 0xF0) {
        case 0x10: return SDL_MESSAGEBOX_ERROR;        // MB_ICONERROR / MB_ICONHAND
        case 0x30: return SDL_MESSAGEBOX_WARNING;      // MB_ICONWARNING
        case 0x40: return SDL_MESSAGEBOX_INFORMATION;  // MB_ICONINFORMATION
    }
    return SDL_MESSAGEBOX_INFORMATION;
}

int escapeButton(const std::vector<DialogButton>& buttons) {
    for (const auto& b : buttons)
        if (b.id == idCancel) return idCancel;
    for (const auto& b : buttons)
        if (b.id == idOk) return idOk;
    return buttons.size() == 1 ? buttons.front().id : -1;
}

int show(SDL_Window* parent, Uint32 kind, const std::string& title, const std::string& text,
         const std::vector<DialogButton>& buttons, bool isDialog) {
    std::vector<SDL_MessageBoxButtonData> data;
    const int escape = escapeButton(buttons);
    for (const auto& b : buttons) {
        Uint32 flags = 0;
        if (b.isDefault) flags |= SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT;
        if (b.id == escape) flags |= SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT;
        data.push_back(SDL_MessageBoxButtonData{flags, b.id, b.label.c_str()});
    }
    const SDL_MessageBoxData box{kind | SDL_MESSAGEBOX_BUTTONS_LEFT_TO_RIGHT,
                                 parent,
                                 title.c_str(),
                                 text.c_str(),
                                 static_cast<int>(data.size()),
                                 data.data(),
                                 nullptr};
    int chosen = -1;
    if (SDL_ShowMessageBox(&box, &chosen) != 0) {
        // No box could be shown (no display server, for one): answer as its default would.
        for (const auto& b : buttons)
            if (b.isDefault) return b.id;
        return buttons.empty() ? idOk : buttons.front().id;
    }
    return chosen < 0 ? closedBoxAnswer(buttons, isDialog) : chosen;
}

}  // namespace

std::vector<DialogButton> messageBoxButtons(UINT type) {
    const UINT setIndex = type & 0xF;
    const ButtonSet& set = setIndex < std::size(buttonSets) ? buttonSets[setIndex] : buttonSets[0];
    int defaultIndex = static_cast<int>((type >> 8) & 0xF);  // MB_DEFBUTTON2 0x100, MB_DEFBUTTON3 0x200
    if (defaultIndex >= set.count) defaultIndex = 0;
    std::vector<DialogButton> buttons;
    for (int i = 0; i < set.count; ++i)
        buttons.push_back(DialogButton{set.ids[i], buttonLabel(set.ids[i]), i == defaultIndex});
    return buttons;
}

int closedBoxAnswer(const std::vector<DialogButton>& buttons, bool isDialog) {
    for (const auto& b : buttons)
        if (b.id == idCancel) return idCancel;
    if (!isDialog && buttons.size() == 1) return buttons.front().id;
    return idCancel;
}

int showMessageBox(SDL_Window* parent, const std::string& text, const std::string& caption, UINT type) {
    return show(parent, boxKind(type), caption, text, messageBoxButtons(type), false);
}

int showDialog(SDL_Window* parent, const DialogContent& content) {
    // A dialog without a caption of its own takes its first text (its frame's title) as the
    // box's title, and shows the rest as lines.
    std::string title = content.caption;
    std::size_t first = 0;
    if (title.empty() && content.texts.size() > 1) {
        title = content.texts.front();
        first = 1;
    }
    std::string text;
    for (std::size_t i = first; i < content.texts.size(); ++i) {
        if (!text.empty()) text += '\n';
        text += content.texts[i];
    }
    // A dialog is closed from its frame (IDCANCEL); a box has no frame of its own, so a dialog
    // without an OK or Cancel button gets an OK button to be closed with.
    std::vector<DialogButton> buttons = content.buttons;
    const bool closable = std::any_of(buttons.begin(), buttons.end(),
                                      [](const DialogButton& b) { return b.id == idOk || b.id == idCancel; });
    if (!closable) buttons.insert(buttons.begin(), DialogButton{idOk, buttonLabel(idOk), false});
    return show(parent, SDL_MESSAGEBOX_INFORMATION, title, text, buttons, true);
}

}  // namespace portable::sdl
