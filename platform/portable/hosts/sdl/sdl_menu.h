// The window's menu bar as the host draws and operates it above the client area: popup titles
// along a bar, one open popup at a time with its items and separators, the highlighted item, and
// the drawing of both into 0x00RRGGBB pixels with the layer's 8 x 16 font.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/portable/types.h"

namespace portable::sdl {

// The 16 rows of one 8-pixel-wide character, leftmost pixel in the top bit; null for none.
using GlyphRows = const std::uint8_t* (*)(unsigned char c);

struct MenuLine {
    bool separator = false;
    UINT id = 0;
    std::string label;        // without the '&' marks
    int underline = -1;       // index in `label` of the mnemonic character, -1 for none
    std::string accelerator;  // the text after a tab, drawn right-aligned
};

struct MenuPopup {
    std::string title;
    int underline = -1;
    std::vector<MenuLine> lines;
};

struct MenuRect {
    int x = 0, y = 0, width = 0, height = 0;
    bool contains(int px, int py) const { return px >= x && py >= y && px < x + width && py < y + height; }
};

// Splits a menu text such as "E&xit\tAlt+X" into label, mnemonic and accelerator.
void parseMenuText(const std::string& text, std::string& label, int& underline, std::string& accelerator);

class MenuBar {
public:
    static constexpr int barHeight = 20;

    void setPopups(std::vector<MenuPopup> popups);
    bool empty() const { return popups_.empty(); }

    // Hit tests in window pixels (the bar's top-left is 0, 0).
    int titleAt(int x, int y) const;  // popup index, or -1
    int lineAt(int x, int y) const;   // selectable line of the open popup, or -1

    void open(int popup);
    void close();
    bool isOpen() const { return openPopup_ >= 0; }
    int openPopup() const { return openPopup_; }
    int popupWithMnemonic(char c) const;  // -1 for none
    int lineWithMnemonic(char c) const;   // selectable line of the open popup, or -1
    void highlight(int line) { highlighted_ = line; }
    int highlighted() const { return highlighted_; }
    void moveHighlight(int step);  // to the next selectable line, wrapping
    // The command id of the highlighted line; 0 when none is highlighted.
    UINT highlightedCommand() const;
    UINT commandAt(int line) const;

    MenuRect titleRect(int popup) const;
    MenuRect popupRect() const;  // of the open popup; empty when closed

    // Draws the bar over `width` x barHeight pixels and the open popup at its rectangle; rows are
    // `pitch` pixels apart. Nothing outside the given `width` x `height` area is written.
    void draw(std::uint32_t* pixels, int pitch, int width, int height, GlyphRows glyphs) const;

private:
    int lineTop(int line) const;
    int lineHeight(int line) const;
    std::vector<MenuPopup> popups_;
    int openPopup_ = -1;
    int highlighted_ = -1;
};

}  // namespace portable::sdl
