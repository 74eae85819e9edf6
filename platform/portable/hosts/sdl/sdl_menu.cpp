/*
 * Keeps the menu's state, measures it, answers hit tests and mnemonics, and paints it. The state
 * is the list of popups plus two indices, the open popup and the highlighted line, where -1 means
 * none. No rectangle is stored: titles, popup and lines are measured from their texts on each
 * call, and hit tests and drawing use the same measurements, so a click lands on what was drawn.
 * Opening or closing a popup drops the highlight, so a highlight must be set after the popup is
 * opened.
 */
#include "platform/portable/hosts/sdl/sdl_menu.h"

#include <algorithm>
#include <cctype>
#include <utility>

namespace portable::sdl {

namespace {

// Classic menu colours: grey face, dark edge, blue highlight.
constexpr std::uint32_t faceColour = 0xD4D0C8;
constexpr std::uint32_t edgeColour = 0x808080;
constexpr std::uint32_t textColour = 0x000000;
constexpr std::uint32_t highlightColour = 0x0A246A;
constexpr std::uint32_t highlightTextColour = 0xFFFFFF;

// These two must agree with the glyph data: one byte per row and 16 rows per character are read
// from each GlyphRows result.
constexpr int glyphWidth = 8;
constexpr int glyphHeight = 16;
constexpr int titlePadding = 8;   // left and right of a popup title
constexpr int itemHeight = 20;
constexpr int separatorHeight = 8;
constexpr int itemPaddingLeft = 20;
constexpr int acceleratorGap = 24;
constexpr int itemPaddingRight = 16;

// One cell per byte, the same advance Canvas::text uses; the two must change together or the
// measured boxes no longer fit their text.
int textWidth(const std::string& s) { return static_cast<int>(s.size()) * glyphWidth; }

// A view of the caller's pixels, which it does not own. The pitch counts pixels, not bytes.
struct Canvas {
    std::uint32_t* pixels;
    int pitch, width, height;

    // Clips to the canvas: x = -3 with w = 10 fills columns 0 to 6. When the rectangle lies wholly
    // to one side, x1 falls below x0, and the max below turns that into an empty range instead of
    // a reversed one.
    void fill(int x, int y, int w, int h, std::uint32_t colour) const {
        const int x0 = std::max(x, 0), y0 = std::max(y, 0);
        const int x1 = std::min(x + w, width), y1 = std::min(y + h, height);
        for (int row = y0; row < y1; ++row)
            std::fill(pixels + static_cast<std::ptrdiff_t>(row) * pitch + x0,
                      pixels + static_cast<std::ptrdiff_t>(row) * pitch + std::max(x0, x1), colour);
    }

    void text(int x, int y, const std::string& s, int underline, std::uint32_t colour, GlyphRows glyphs) const {
        for (std::size_t i = 0; i < s.size(); ++i) {
            // A character without a glyph leaves its cell blank but still takes up its width and
            // can still be underlined.
            const std::uint8_t* rows = glyphs ? glyphs(static_cast<unsigned char>(s[i])) : nullptr;
            const int gx = x + static_cast<int>(i) * glyphWidth;
            if (rows)
                for (int r = 0; r < glyphHeight; ++r)
                    for (int c = 0; c < glyphWidth; ++c)
                        if ((rows[r] >> (7 - c)) & 1) fill(gx + c, y + r, 1, 1, colour);
            if (static_cast<int>(i) == underline) fill(gx, y + glyphHeight - 1, glyphWidth, 1, colour);
        }
    }
};

}  // namespace

// "E&xit\tAlt+X" gives label "Exit", underline 1 and accelerator "Alt+X". The outputs are cleared
// before `text` is read, so none of them may be the same string as `text`.
void parseMenuText(const std::string& text, std::string& label, int& underline, std::string& accelerator) {
    label.clear();
    accelerator.clear();
    underline = -1;
    const std::size_t tab = text.find('\t');
    const std::string main = text.substr(0, tab);
    if (tab != std::string::npos) accelerator = text.substr(tab + 1);
    for (std::size_t i = 0; i < main.size(); ++i) {
        // A lone '&' at the very end has nothing to mark and stays in the label. Only the first
        // mark counts: "&A&b" gives "Ab" with underline 0.
        if (main[i] == '&' && i + 1 < main.size()) {
            ++i;  // "&&" is a literal ampersand; "&x" marks x
            if (main[i] != '&' && underline < 0) underline = static_cast<int>(label.size());
        }
        label.push_back(main[i]);
    }
}

// The open and highlighted indices refer to the old list, so both are reset.
void MenuBar::setPopups(std::vector<MenuPopup> popups) {
    popups_ = std::move(popups);
    close();
}

// Titles sit side by side, each as wide as its text plus padding: "File" takes 4 * 8 + 16 = 48
// pixels, so the next starts at 48. An unknown index gives an empty rectangle, which contains no
// point.
MenuRect MenuBar::titleRect(int popup) const {
    int x = 0;
    for (int i = 0; i < static_cast<int>(popups_.size()); ++i) {
        const int w = textWidth(popups_[i].title) + 2 * titlePadding;
        if (i == popup) return MenuRect{x, 0, w, barHeight};
        x += w;
    }
    return MenuRect{};
}

int MenuBar::titleAt(int x, int y) const {
    for (int i = 0; i < static_cast<int>(popups_.size()); ++i)
        if (titleRect(i).contains(x, y)) return i;
    return -1;
}

// Needs an open popup and a valid line; neither is checked here.
int MenuBar::lineHeight(int line) const {
    return popups_[openPopup_].lines[line].separator ? separatorHeight : itemHeight;
}

// Starts below the 2-pixel frame: for item, separator, item the tops are 22, 42 and 50.
int MenuBar::lineTop(int line) const {
    int y = popupRect().y + 2;
    for (int i = 0; i < line; ++i) y += lineHeight(i);
    return y;
}

// The widest label and the widest accelerator set the width, even when they are on different
// lines. With "Open" and "Ctrl+O" it is 20 + 32 + 24 + 48 + 16 = 140.
MenuRect MenuBar::popupRect() const {
    if (openPopup_ < 0) return MenuRect{};
    const MenuPopup& popup = popups_[openPopup_];
    int labelWidth = 0, acceleratorWidth = 0, height = 4;  // 2-pixel frame above and below
    for (const MenuLine& line : popup.lines) {
        labelWidth = std::max(labelWidth, textWidth(line.label));
        acceleratorWidth = std::max(acceleratorWidth, textWidth(line.accelerator));
        height += line.separator ? separatorHeight : itemHeight;
    }
    const int width = itemPaddingLeft + labelWidth + (acceleratorWidth ? acceleratorGap + acceleratorWidth : 0) +
                      itemPaddingRight;
    return MenuRect{titleRect(openPopup_).x, barHeight, width, height};
}

// The frame and the separators give -1 like points outside, so neither can be selected.
int MenuBar::lineAt(int x, int y) const {
    if (openPopup_ < 0 || !popupRect().contains(x, y)) return -1;
    const auto& lines = popups_[openPopup_].lines;
    for (int i = 0; i < static_cast<int>(lines.size()); ++i) {
        const int top = lineTop(i);
        if (y >= top && y < top + lineHeight(i)) return lines[i].separator ? -1 : i;
    }
    return -1;
}

// An index out of range closes the menu instead.
void MenuBar::open(int popup) {
    openPopup_ = (popup >= 0 && popup < static_cast<int>(popups_.size())) ? popup : -1;
    highlighted_ = -1;
}

void MenuBar::close() {
    openPopup_ = -1;
    highlighted_ = -1;
}

// Case is ignored and the first match wins. The casts matter because std::toupper is undefined for
// negative char values.
int MenuBar::popupWithMnemonic(char c) const {
    for (int i = 0; i < static_cast<int>(popups_.size()); ++i) {
        const MenuPopup& p = popups_[i];
        if (p.underline >= 0 && std::toupper(static_cast<unsigned char>(p.title[p.underline])) ==
                                    std::toupper(static_cast<unsigned char>(c)))
            return i;
    }
    return -1;
}

int MenuBar::lineWithMnemonic(char c) const {
    if (openPopup_ < 0) return -1;
    const auto& lines = popups_[openPopup_].lines;
    for (int i = 0; i < static_cast<int>(lines.size()); ++i) {
        const MenuLine& l = lines[i];
        if (!l.separator && l.underline >= 0 &&
            std::toupper(static_cast<unsigned char>(l.label[l.underline])) == std::toupper(static_cast<unsigned char>(c)))
            return i;
    }
    return -1;
}

// At most n steps are tried, so a popup with only separators ends the loop and leaves the
// highlight as it was.
void MenuBar::moveHighlight(int step) {
    if (openPopup_ < 0) return;
    const auto& lines = popups_[openPopup_].lines;
    const int n = static_cast<int>(lines.size());
    int line = highlighted_;
    for (int tries = 0; tries < n; ++tries) {
        line = line < 0 ? (step > 0 ? 0 : n - 1) : (line + step + n) % n;
        if (!lines[line].separator) {
            highlighted_ = line;
            return;
        }
    }
}

// 0 stands for no command, so a closed menu, a separator or the -1 of a missing highlight needs no
// check by the caller.
UINT MenuBar::commandAt(int line) const {
    if (openPopup_ < 0 || line < 0 || line >= static_cast<int>(popups_[openPopup_].lines.size())) return 0;
    const MenuLine& l = popups_[openPopup_].lines[line];
    return l.separator ? 0 : l.id;
}

UINT MenuBar::highlightedCommand() const { return commandAt(highlighted_); }

// Later fills cover earlier ones, so each background has to be painted before its text.
void MenuBar::draw(std::uint32_t* pixels, int pitch, int width, int height, GlyphRows glyphs) const {
    const Canvas canvas{pixels, pitch, width, height};
    const int textTop = (barHeight - glyphHeight) / 2;
    canvas.fill(0, 0, width, barHeight, faceColour);
    canvas.fill(0, barHeight - 1, width, 1, edgeColour);
    for (int i = 0; i < static_cast<int>(popups_.size()); ++i) {
        const MenuRect r = titleRect(i);
        const bool open = i == openPopup_;
        // One row short, so that the edge line under the bar stays visible.
        if (open) canvas.fill(r.x, r.y, r.width, r.height - 1, highlightColour);
        canvas.text(r.x + titlePadding, textTop, popups_[i].title, popups_[i].underline,
                    open ? highlightTextColour : textColour, glyphs);
    }
    if (openPopup_ < 0) return;

    const MenuRect r = popupRect();
    canvas.fill(r.x, r.y, r.width, r.height, edgeColour);
    // Insetting the face by one pixel leaves the previous fill showing as the border.
    canvas.fill(r.x + 1, r.y + 1, r.width - 2, r.height - 2, faceColour);
    const auto& lines = popups_[openPopup_].lines;
    for (int i = 0; i < static_cast<int>(lines.size()); ++i) {
        const MenuLine& line = lines[i];
        const int top = lineTop(i);
        if (line.separator) {
            // A dark row directly above a white one makes the separator look engraved.
            canvas.fill(r.x + 4, top + separatorHeight / 2 - 1, r.width - 8, 1, edgeColour);
            canvas.fill(r.x + 4, top + separatorHeight / 2, r.width - 8, 1, 0xFFFFFF);
            continue;
        }
        const bool lit = i == highlighted_;
        if (lit) canvas.fill(r.x + 2, top, r.width - 4, itemHeight, highlightColour);
        const std::uint32_t colour = lit ? highlightTextColour : textColour;
        const int textY = top + (itemHeight - glyphHeight) / 2;
        canvas.text(r.x + itemPaddingLeft, textY, line.label, line.underline, colour, glyphs);
        // Placed back from the right edge so that accelerators of different lengths end in the
        // same column; -1 draws no underline.
        if (!line.accelerator.empty())
            canvas.text(r.x + r.width - itemPaddingRight - textWidth(line.accelerator), textY, line.accelerator, -1,
                        colour, glyphs);
    }
}

}  // namespace portable::sdl
