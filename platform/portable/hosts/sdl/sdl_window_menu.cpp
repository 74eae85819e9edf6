// The SDL host's menu bar: the window layer's menu read into popups, drawn into pixels that the
// frame road shows above the client area, and the command of a chosen item sent to the window.
#include "platform/portable/hosts/sdl/sdl_host_object.h"

#include <algorithm>

#include "platform/portable/gdi/font8x16.h"
#include "platform/portable/user/user.h"
#include "platform/portable/user/user_host.h"

namespace portable::sdl {

namespace {

const std::uint8_t* fontGlyph(unsigned char c) {
    if (c < font8x16First || c > font8x16Last) return nullptr;
    return font8x16Glyphs[c - font8x16First];
}

std::vector<MenuPopup> popupsOf(const std::vector<MenuEntry>& entries) {
    std::vector<MenuPopup> popups;
    for (const MenuEntry& entry : entries) {
        if (entry.kind != MenuEntry::Kind::Popup) continue;
        MenuPopup popup;
        std::string ignored;
        parseMenuText(entry.text, popup.title, popup.underline, ignored);
        for (const MenuEntry& child : entry.children) {
            MenuLine line;
            line.separator = child.kind == MenuEntry::Kind::Separator;
            line.id = child.id;
            if (!line.separator) parseMenuText(child.text, line.label, line.underline, line.accelerator);
            popup.lines.push_back(std::move(line));
        }
        popups.push_back(std::move(popup));
    }
    return popups;
}

}  // namespace

void SdlHost::drawMenu(int windowWidth) {
    const MenuRect popup = menu_.popupRect();
    const int width = std::max(windowWidth, popup.x + popup.width);
    const int height = std::max(MenuBar::barHeight, popup.y + popup.height);
    const MenuLook look{menu_.openPopup(), menu_.highlighted(), width, menuVersion_};
    if (look == menuDrawn_ && width == menuPixelsWidth_ && height == menuPixelsHeight_) return;
    menuPixels_.assign(static_cast<std::size_t>(width) * height, 0);
    menu_.draw(menuPixels_.data(), width, width, height, fontGlyph);
    menuPixelsWidth_ = width;
    menuPixelsHeight_ = height;
    menuDrawn_ = look;
    ++menuPixelsVersion_;
}

void SdlHost::refreshMenu() {
    const HWND main = mainWindow();
    const HMENU menu = main ? GetMenu(main) : nullptr;
    if (menu == menuHandle_ && menuHadItems_) return;
    menuHandle_ = menu;
    std::vector<MenuPopup> popups = popupsOf(menuItems(menu));
    menuHadItems_ = !popups.empty();
    menu_.setPopups(std::move(popups));
    ++menuVersion_;
}

// Alt or F10 alone: the first popup opens with its first item lit, and the keys operate it from
// there (menuKey) as after Alt and a title's mnemonic.
void SdlHost::openMenuBar() {
    if (!menuShown() || minimised_ || menu_.isOpen()) return;
    menu_.open(0);
    menu_.moveHighlight(1);
    redraw();
}

void SdlHost::chooseFromMenu(UINT id) {
    menu_.close();
    redraw();
    const HWND main = mainWindow();
    if (id != 0 && main) chooseMenuItem(main, id);
}

}  // namespace portable::sdl
