// The SDL host's parts that work without a window: the icon reader, the full-screen placement,
// the menu bar, the message-box buttons, the key codes, the choice of video driver with the line
// given when no window can be shown, the desktop's scale factor from the X resources, and the X
// errors about windows that go away while SDL asks about them.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <vector>

#include "platform/portable/hosts/sdl/sdl_boxes.h"
#include "platform/portable/hosts/sdl/sdl_icon.h"
#include "platform/portable/hosts/sdl/sdl_keys.h"
#include "platform/portable/hosts/sdl/sdl_layout.h"
#include "platform/portable/hosts/sdl/sdl_menu.h"
#include "platform/portable/hosts/sdl/sdl_start_reasons.h"
#include "platform/portable/hosts/sdl/sdl_scale.h"
#include "platform/portable/hosts/sdl/sdl_x_errors.h"

#include <X11/Xlib.h>

namespace {

using namespace portable;
using namespace portable::sdl;

// ---- icon

void put16(std::vector<unsigned char>& b, std::size_t at, unsigned v) {
    // Icon and bitmap fields are little-endian, so the low byte goes first whatever the host's
    // byte order: 0x1234 is stored as 34 12. Indexing is unchecked, so `at + 1` must lie inside
    // the vector.
    b[at] = v & 0xFF;
    b[at + 1] = (v >> 8) & 0xFF;
}
// Stores the low half first, each half through put16, so the offset 22 becomes 16 00 00 00. Four
// bytes from `at` must exist.
void put32(std::vector<unsigned char>& b, std::size_t at, unsigned v) {
    put16(b, at, v & 0xFFFF);
    put16(b, at + 2, v >> 16);
}

// An icon file with one 2 x 2 24-bit entry: bottom row blue, green; top row red, white; the
// mask makes the top-right (white) pixel transparent.
std::vector<unsigned char> twoByTwoIcon() {
    // Rows are padded to a multiple of 4 bytes: two 24-bit pixels take 6 bytes and occupy 8, and a
    // two-bit mask row occupies 4. That makes 40 + 16 + 8 = 64 bytes, and a file of 86.
    const std::size_t dibSize = 40 + 2 * 8 /* two padded colour rows */ + 2 * 4 /* two mask rows */;
    // A 6-byte directory header and one 16-byte entry come before the bitmap. The zero fill also
    // supplies the row padding and every field not set below, among them a compression of 0, which
    // means uncompressed.
    std::vector<unsigned char> b(6 + 16 + dibSize, 0);
    put16(b, 2, 1);  // type icon
    put16(b, 4, 1);  // one entry
    // The entry starts at byte 6 and gives width and height in one byte each. The planes, bit
    // depth, length and offset that follow are written relative to that same 6.
    b[6] = 2;
    b[7] = 2;
    put16(b, 6 + 4, 1);
    put16(b, 6 + 6, 24);
    put32(b, 6 + 8, dibSize);
    // The bitmap's offset counts from the start of the file: 6 bytes of header plus 16 of entry.
    // It has to agree with `dib` below.
    put32(b, 6 + 12, 22);
    const std::size_t dib = 22;
    put32(b, dib, 40);
    put32(b, dib + 4, 2);
    // An icon's bitmap header counts the mask as extra rows, so a picture 2 rows high states 2 + 2
    // = 4. A decoder has to halve it to get the real height.
    put32(b, dib + 8, 4);  // colour and mask rows
    put16(b, dib + 12, 1);
    put16(b, dib + 14, 24);
    const unsigned char rows[2][6] = {{0xFF, 0, 0, 0, 0xFF, 0}, {0, 0, 0xFF, 0xFF, 0xFF, 0xFF}};  // B G R triples
    // Bitmap rows are stored bottom first. The second row starts at 48 and not 46, because the
    // first is padded from 6 to 8 bytes.
    std::memcpy(&b[dib + 40], rows[0], 6);
    std::memcpy(&b[dib + 48], rows[1], 6);
    // The mask follows the colour rows at 40 + 16 = 56, also bottom row first. The highest bit is
    // the leftmost pixel, so 0x40 (binary 01000000) marks the second one.
    b[dib + 56] = 0x00;      // bottom mask row: both opaque
    b[dib + 60] = 0x40;      // top mask row: second pixel transparent
    return b;
}

// Decoded pixels are 0xAARRGGBB with the top row first, so the decoder must flip the rows and turn
// a set mask bit into alpha 0. The masked pixel keeps its white colour. The size asked for is 48,
// yet the only entry is 2 x 2, so a small entry must be accepted when nothing nearer exists.
TEST(SdlIcon, ReadsA24BitEntryTopRowFirstWithItsMask) {
    const auto file = twoByTwoIcon();
    IconImage image;
    ASSERT_TRUE(decodeIcon(file.data(), file.size(), 48, image));
    ASSERT_EQ(image.width, 2);
    ASSERT_EQ(image.height, 2);
    EXPECT_EQ(image.pixels[0], 0xFFFF0000u);  // red, opaque
    EXPECT_EQ(image.pixels[1], 0x00FFFFFFu);  // white, transparent
    EXPECT_EQ(image.pixels[2], 0xFF0000FFu);  // blue
    EXPECT_EQ(image.pixels[3], 0xFF00FF00u);  // green
}

TEST(SdlIcon, RefusesDamagedFilesAndLeavesTheImageAlone) {
    const auto good = twoByTwoIcon();
    // Each case overwrites one field or cuts the file, starting again from the good 86 bytes, so a
    // refusal can only come from that one damage.
    struct Damage {
        const char* what;
        std::size_t at;     // where a field is overwritten
        int fieldBytes;     // 0: nothing overwritten, 2 or 4
        unsigned value;
        std::size_t keep;   // bytes of the file kept
    };
    // Nine directory entries would need 6 + 9 * 16 = 150 bytes, more than the 86 there are. The
    // offset 0xFFFFFF00 and the length 0x7FFFFFFF also catch range checks that add in signed
    // 32-bit arithmetic: 22 + 0x7FFFFFFF no longer fits. Cutting 12 bytes leaves 52 of the
    // bitmap's 64, which ends inside the second colour row.
    const Damage cases[] = {
        {"cut inside the directory", 0, 0, 0, 4},
        {"cut inside the bitmap", 0, 0, 0, good.size() - 12},
        {"more entries than bytes", 4, 2, 9, good.size()},
        {"entry offset past the end", 6 + 12, 4, 0xFFFFFF00u, good.size()},
        {"entry longer than the file", 6 + 8, 4, 0x7FFFFFFFu, good.size()},
        {"header size past the entry", 22, 4, 5000, good.size()},
        {"compressed bitmap", 22 + 16, 4, 1, good.size()},
        {"8-bit bitmap", 22 + 14, 2, 8, good.size()},
        {"huge width", 22 + 4, 4, 100000, good.size()},
        {"not an icon", 2, 2, 2, good.size()},
    };
    for (const Damage& d : cases) {
        auto file = good;
        if (d.fieldBytes == 2) put16(file, d.at, d.value);
        if (d.fieldBytes == 4) put32(file, d.at, d.value);
        file.resize(d.keep);
        IconImage image;
        // A marker value: if the decoder stored a width before it had finished checking, the 7
        // would be gone although the call returned false.
        image.width = 7;
        EXPECT_FALSE(decodeIcon(file.data(), file.size(), 48, image)) << d.what;
        EXPECT_EQ(image.width, 7) << d.what;
    }
    // With no data at all the size has to be checked before the first header byte is read.
    IconImage image;
    EXPECT_FALSE(decodeIcon(nullptr, 0, 48, image));
}

TEST(SdlIcon, ThePlayersIconGivesItsLargestPicture) {
    // The macro must be a string literal supplied by the build, since it is joined to the path at
    // compile time.
    std::ifstream in(TAVRELLE_SOURCE_DIR "/resources/tavrelle.ico", std::ios::binary);
    ASSERT_TRUE(in);
    const std::vector<unsigned char> file{std::istreambuf_iterator<char>(in), {}};
    IconImage image;
    ASSERT_TRUE(decodeIcon(file.data(), file.size(), 48, image));
    EXPECT_EQ(image.width, 48);
    EXPECT_EQ(image.height, 48);
    // Counts pixels with alpha 0xFF. More than 1152 of the 2304 must be opaque, so a decoder that
    // leaves alpha at 0 or reads the mask so that most of the picture vanishes fails here.
    int opaque = 0;
    for (std::uint32_t p : image.pixels) opaque += (p >> 24) == 0xFF;
    EXPECT_GT(opaque, 48 * 48 / 2);
    // The same image object is decoded into again, so a second call must replace the 48 x 48
    // result, and the size asked for must steer which entry is taken.
    ASSERT_TRUE(decodeIcon(file.data(), file.size(), 16, image));
    EXPECT_EQ(image.width, 16);
}

// ---- full-screen placement

TEST(SdlLayout, ScaledModesKeepTheirAspect) {
    struct Case {
        int sw, sh, ow, oh;
        Placement expected;
    };
    // The tighter side sets the scale and the rest is split into two equal bars. For 1920 x 1080
    // the height decides: 1080 / 600 = 1.8, 800 * 1.8 = 1440, and (1920 - 1440) / 2 = 240. For
    // 1280 x 1024 the width decides: 1.6 gives a height of 960 and bars of 32. An output of 0 x 0
    // must give an empty placement.
    const Case cases[] = {
        {800, 600, 1024, 768, {0, 0, 1024, 768}},
        {800, 600, 1920, 1080, {240, 0, 1440, 1080}},
        {800, 600, 1280, 1024, {0, 32, 1280, 960}},
        {1024, 768, 1024, 768, {0, 0, 1024, 768}},
        {800, 600, 0, 0, {0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        const Placement p = fitKeepingAspect(c.sw, c.sh, c.ow, c.oh);
        EXPECT_EQ(p.x, c.expected.x) << c.ow << "x" << c.oh;
        EXPECT_EQ(p.y, c.expected.y) << c.ow << "x" << c.oh;
        EXPECT_EQ(p.width, c.expected.width) << c.ow << "x" << c.oh;
        EXPECT_EQ(p.height, c.expected.height) << c.ow << "x" << c.oh;
    }
}

TEST(SdlLayout, WindowPixelsMapToTheModeAndBack) {
    // This is the placement {240, 0, 1440, 1080}, a scale of 1.8, so mode pixels do not fall on
    // whole window pixels.
    const Placement p = fitKeepingAspect(800, 600, 1920, 1080);
    const POINT corner = placementToMode(p, 800, 600, 240, 0);
    EXPECT_EQ(corner.x, 0);
    EXPECT_EQ(corner.y, 0);
    const POINT outside = placementToMode(p, 800, 600, 5, 2000);  // in the bar: nearest edge
    EXPECT_EQ(outside.x, 0);
    EXPECT_EQ(outside.y, 599);
    // The two roundings have to suit each other. Rounding down both ways would take x = 799 to
    // 1438 pixels into the picture and back to 1438 / 1.8 = 798.9, so 798, one pixel off.
    for (const POINT m : {POINT{740, 580}, POINT{0, 0}, POINT{799, 599}, POINT{400, 300}}) {
        const POINT w = modeToPlacement(p, 800, 600, m.x, m.y);
        const POINT back = placementToMode(p, 800, 600, w.x, w.y);
        EXPECT_EQ(back.x, m.x);
        EXPECT_EQ(back.y, m.y);
    }
}

// ---- menu bar

TEST(SdlMenu, MenuTextsSplitIntoLabelMnemonicAndAccelerator) {
    struct Case {
        const char* text;
        const char* label;
        int underline;
        const char* accelerator;
    };
    // The underline is an index into the finished label, after the ampersands are removed, and -1
    // means none. In "Fish && &Chips" the double ampersand becomes one literal character, which
    // puts the C at index 7. An ampersand with nothing after it stays as text.
    const Case cases[] = {
        {"&File", "File", 0, ""},
        {"E&xit\tAlt+X", "Exit", 1, "Alt+X"},
        {"Toggle Full-Screen\tAlt+Enter", "Toggle Full-Screen", -1, "Alt+Enter"},
        {"Fish && &Chips", "Fish & Chips", 7, ""},
        {"trailing&", "trailing&", -1, ""},
    };
    for (const Case& c : cases) {
        std::string label, accelerator;
        // No case expects 99, so the parser must write the -1 itself and cannot leave the variable
        // untouched.
        int underline = 99;
        parseMenuText(c.text, label, underline, accelerator);
        EXPECT_EQ(label, c.label) << c.text;
        EXPECT_EQ(underline, c.underline) << c.text;
        EXPECT_EQ(accelerator, c.accelerator) << c.text;
    }
}

// The player's File menu: separators around each of its four items.
MenuBar playerMenu() {
    MenuPopup file;
    std::string noAccelerator;
    parseMenuText("&File", file.title, file.underline, noAccelerator);
    auto item = [](UINT id, const char* text) {
        MenuLine l;
        l.id = id;
        parseMenuText(text, l.label, l.underline, l.accelerator);
        return l;
    };
    // One separator is copied into every place. Neighbouring items have two in a row, so hit
    // testing and keyboard movement must cope with consecutive separators.
    MenuLine sep;
    sep.separator = true;
    file.lines = {sep, item(1000, "About Tavrelles Player"), sep, sep, item(40002, "Tavrelles on the WEB"), sep, sep,
                  item(1002, "Toggle Full-Screen\tAlt+Enter"), sep, sep, item(1001, "E&xit\tAlt+X"), sep};
    MenuBar bar;
    bar.setPopups({file});
    return bar;
}

TEST(SdlMenu, TitlesOpenPopupsWhoseItemsAreHitAndSeparatorsAreNot) {
    MenuBar bar = playerMenu();
    EXPECT_EQ(bar.titleAt(10, 5), 0);
    EXPECT_EQ(bar.titleAt(200, 5), -1);
    EXPECT_EQ(bar.lineAt(10, 30), -1);  // closed: nothing to hit
    bar.open(0);
    const MenuRect r = bar.popupRect();
    EXPECT_EQ(r.y, MenuBar::barHeight);
    // The widest line has 18 characters of label and 9 of accelerator, 27 * 8 = 216 pixels of
    // text. The popup must be wider still, or the two parts would touch.
    EXPECT_GT(r.width, static_cast<int>(std::strlen("Toggle Full-Screen") + std::strlen("Alt+Enter")) * 8);
    std::vector<UINT> hit;
    // Walks down the popup one pixel row at a time and notes a command only when it differs from
    // the last one noted, so the many rows of an item count once. Rows of separators must give 0.
    // The list then proves both the order and that no item is hit in two places.
    for (int y = r.y; y < r.y + r.height; ++y) {
        const UINT id = bar.commandAt(bar.lineAt(r.x + 10, y));
        if (id != 0 && (hit.empty() || hit.back() != id)) hit.push_back(id);
    }
    EXPECT_EQ(hit, (std::vector<UINT>{1000, 40002, 1002, 1001}));
    EXPECT_EQ(bar.lineAt(r.x + 10, r.y + 3), -1);  // the first separator
    EXPECT_EQ(bar.lineAt(r.x + r.width + 1, r.y + 10), -1);
}

TEST(SdlMenu, KeyboardMovesOverItemsOnlyAndFindsMnemonics) {
    MenuBar bar = playerMenu();
    // Mnemonics match without regard to case. The x belongs to an item and not to a title, so the
    // search among titles must not find it.
    EXPECT_EQ(bar.popupWithMnemonic('f'), 0);
    EXPECT_EQ(bar.popupWithMnemonic('x'), -1);
    bar.open(0);
    std::vector<UINT> order;
    // Five steps over four items: the first goes from no highlight to the top item, and the fifth
    // wraps from the last item back to it. The step of -1 afterwards wraps the other way.
    for (int i = 0; i < 5; ++i) {
        bar.moveHighlight(1);
        order.push_back(bar.highlightedCommand());
    }
    EXPECT_EQ(order, (std::vector<UINT>{1000, 40002, 1002, 1001, 1000}));
    bar.moveHighlight(-1);
    EXPECT_EQ(bar.highlightedCommand(), 1001u);
    // The search returns a line index, which counts separators too, so it must go through
    // commandAt to become a command.
    EXPECT_EQ(bar.commandAt(bar.lineWithMnemonic('X')), 1001u);
    EXPECT_EQ(bar.lineWithMnemonic('Q'), -1);
}

TEST(SdlMenu, DrawingStaysInsideTheGivenPixels) {
    MenuBar bar = playerMenu();
    bar.open(0);
    bar.moveHighlight(1);
    const MenuRect r = bar.popupRect();
    // Narrower and shorter than the popup: the drawing is cut, never written past.
    const int width = r.width / 2, height = r.y + r.height / 2, pitch = width + 3;
    // The pitch leaves three unused pixels after each row, and one more pixel follows the last
    // row. All start with a marker value, so a write past the right or bottom edge shows.
    std::vector<std::uint32_t> pixels(static_cast<std::size_t>(pitch) * height + 1, 0x01020304);
    // A glyph with every bit set, so text reaches as far as it can and cannot miss the edge by a
    // blank column. It is static so that the lambda can use it without a capture and the pointer
    // stays valid.
    static const std::uint8_t solid[16] = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF,
                                           0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
    bar.draw(pixels.data(), pitch, width, height, [](unsigned char) { return &solid[0]; });
    EXPECT_EQ(pixels.back(), 0x01020304u);
    // Checks the first pixel past the width in each row, the one a drawing that overruns the right
    // edge meets first.
    for (int y = 0; y < height; ++y) EXPECT_EQ(pixels[static_cast<std::size_t>(y) * pitch + width], 0x01020304u);
    EXPECT_NE(pixels[0], 0x01020304u);  // the bar itself was drawn
}

// ---- message boxes

TEST(SdlBoxes, MessageBoxTypesGiveTheirButtons) {
    struct Case {
        UINT type;
        std::vector<int> ids;
        int defaultId;
        int closedAnswer;
    };
    // The low four bits select the button set and the bits of 0xF00 the index of the default. So
    // 0x203 is set 3 with index 2, the third button, whose id is 2. Closing answers 2 (IDCANCEL)
    // even for sets without such a button, except that a lone OK answers 1.
    const Case cases[] = {
        {0x00, {1}, 1, 1},                // MB_OK
        {0x10, {1}, 1, 1},                // MB_OK | MB_ICONERROR
        {0x01, {1, 2}, 1, 2},             // MB_OKCANCEL
        {0x101, {1, 2}, 2, 2},            // MB_OKCANCEL | MB_DEFBUTTON2
        {0x02, {3, 4, 5}, 3, 2},          // MB_ABORTRETRYIGNORE
        {0x203, {6, 7, 2}, 2, 2},         // MB_YESNOCANCEL | MB_DEFBUTTON3
        {0x04, {6, 7}, 6, 2},             // MB_YESNO
        {0x05, {4, 2}, 4, 2},             // MB_RETRYCANCEL
        {0x0F, {1}, 1, 1},                // unknown set: OK
        {0x300, {1}, 1, 1},               // a default past the last button: the first
    };
    for (const Case& c : cases) {
        const auto buttons = messageBoxButtons(c.type);
        std::vector<int> ids;
        int defaultId = 0;
        for (const auto& b : buttons) {
            ids.push_back(b.id);
            if (b.isDefault) defaultId = b.id;
            EXPECT_FALSE(b.label.empty());
        }
        EXPECT_EQ(ids, c.ids) << std::hex << c.type;
        EXPECT_EQ(defaultId, c.defaultId) << std::hex << c.type;
        EXPECT_EQ(closedBoxAnswer(buttons, false), c.closedAnswer) << std::hex << c.type;
    }
    // A dialog closed by its close box or Esc answers IDCANCEL even without a cancel button.
    EXPECT_EQ(closedBoxAnswer({{1, "OK", false}, {1004, "MORVENWORKS", true}}, true), 2);
    // The flag changes the rule for a single button: a message box with only one answers that
    // button's id, while a dialog still answers 2.
    EXPECT_EQ(closedBoxAnswer({{1004, "MORVENWORKS", true}}, true), 2);
}

// ---- keys

TEST(SdlKeys, KeysBecomeVirtualKeyCodes) {
    struct Case {
        SDL_Keycode key;
        int virtualKey;
    };
    // Letters and digits use their ASCII codes. Left and right modifiers share one code, as do
    // both Enter keys, and a key without a counterpart gives 0.
    const Case cases[] = {
        {SDLK_a, 'A'},          {SDLK_m, 'M'},        {SDLK_p, 'P'},       {SDLK_s, 'S'},
        {SDLK_t, 'T'},          {SDLK_x, 'X'},        {SDLK_z, 'Z'},       {SDLK_0, '0'},
        {SDLK_9, '9'},          {SDLK_RETURN, 0x0D},  {SDLK_KP_ENTER, 0x0D}, {SDLK_ESCAPE, 0x1B},
        {SDLK_LALT, 0x12},      {SDLK_RALT, 0x12},    {SDLK_LSHIFT, 0x10}, {SDLK_RCTRL, 0x11},
        {SDLK_SPACE, 0x20},     {SDLK_F1, 0x70},      {SDLK_F12, 0x7B},    {SDLK_LEFT, 0x25},
        {SDLK_DOWN, 0x28},      {SDLK_KP_5, 0x65},    {SDLK_COMMA, 0xBC},  {SDLK_MUTE, 0},
    };
    // On a US layout every key types what its place says.
    for (const Case& c : cases)
        EXPECT_EQ(virtualKeyFor(c.key, SDL_GetScancodeFromKey(c.key)), c.virtualKey) << SDL_GetKeyName(c.key);
}

// Keys of other layouts: the typed letter where the layout has a Latin one there, else the place.
TEST(SdlKeys, LayoutsWithoutLatinLettersGiveTheLetterOfThePlace) {
    // SDL's key code of a character key is the character itself.
    constexpr SDL_Keycode softSign = 0x044C, ze = 0x0437, yeru = 0x044B, ie = 0x0435, be = 0x0431, alpha = 0x03B1;
    // Key and position disagree on purpose, to show which one wins. The comma typed at the US M
    // place gives 0xBC and not 'M', so the typed character goes first where it has a code of its
    // own. U+00F9 has none, so its place decides and gives 0xDE.
    struct Case {
        const char* name;
        SDL_Keycode key;
        SDL_Scancode position;
        int virtualKey;
    } const cases[] = {
        {"Russian M", softSign, SDL_SCANCODE_M, 'M'},
        {"Russian P", ze, SDL_SCANCODE_P, 'P'},
        {"Russian S", yeru, SDL_SCANCODE_S, 'S'},
        {"Russian T", ie, SDL_SCANCODE_T, 'T'},
        {"Russian key at the comma", be, SDL_SCANCODE_COMMA, 0xBC},
        {"Greek A", alpha, SDL_SCANCODE_A, 'A'},
        {"AZERTY M, at the US semicolon", SDLK_m, SDL_SCANCODE_SEMICOLON, 'M'},
        {"AZERTY A, at the US Q", SDLK_a, SDL_SCANCODE_Q, 'A'},
        {"AZERTY comma, at the US M", SDLK_COMMA, SDL_SCANCODE_M, 0xBC},
        {"AZERTY u grave, at the US apostrophe", 0x00F9, SDL_SCANCODE_APOSTROPHE, 0xDE},
        {"Dvorak S, at the US semicolon", SDLK_s, SDL_SCANCODE_SEMICOLON, 'S'},
        {"a character on no known place", 0x044C, SDL_SCANCODE_INTERNATIONAL1, 0},
        {"a key with neither", SDLK_MUTE, SDL_SCANCODE_MUTE, 0},
    };
    for (const Case& c : cases) EXPECT_EQ(virtualKeyFor(c.key, c.position), c.virtualKey) << c.name;
}

// ---- start: the video driver asked for, and why no window can be shown

struct DriverCase {
    const char* name;
    DisplayEnvironment env;  // requested driver, DISPLAY, WAYLAND_DISPLAY, XDG_RUNTIME_DIR
    const char* driver;      // what SDL is asked for ("" its own choice)
    const char* error;       // "" when there is something to connect to
};

TEST(SdlStart, TheDriverFollowsWhatTheEnvironmentNames) {
    // X is asked for by name only when DISPLAY is set and Wayland cannot be reached. A Wayland
    // name needs XDG_RUNTIME_DIR unless it is a full socket path. A requested driver leaves the
    // choice empty, but x11 without DISPLAY is still an error, even with a usable Wayland display
    // beside it.
    const DriverCase cases[] = {
        {"OnlyX", {"", ":0", "", ""}, "x11", ""},
        // Only the X display is tried, so that no Wayland probe speaks up.
        {"OnlyXWithRuntimeDir", {"", ":0", "", "/run/user/1000"}, "x11", ""},
        {"OnlyWayland", {"", "", "wayland-0", "/run/user/1000"}, "", ""},
        {"WaylandBySocketPath", {"", "", "/run/wl.sock", ""}, "", ""},
        {"Both", {"", ":0", "wayland-0", "/run/user/1000"}, "", ""},
        {"WaylandUnreachableFallsBackToX", {"", ":0", "wayland-0", ""}, "x11", ""},
        {"Requested", {"wayland", "", "", ""}, "", ""},
        {"RequestedDummy", {"dummy", "", "", ""}, "", ""},
        {"Nothing", {"", "", "", ""}, "",
         "no display: neither DISPLAY nor WAYLAND_DISPLAY is set (start it from a desktop session)"},
        {"WaylandWithoutRuntimeDir", {"", "", "wayland-0", ""}, "",
         "no display: WAYLAND_DISPLAY is set but XDG_RUNTIME_DIR, where its socket lives, is not, and DISPLAY is "
         "not set"},
        {"RequestedXWithoutDisplay", {"x11", "", "wayland-0", "/run/user/1000"}, "", "no display: DISPLAY is not set"},
    };
    for (const DriverCase& c : cases) {
        const VideoDriverChoice choice = chooseVideoDriver(c.env);
        EXPECT_EQ(choice.driver, c.driver) << c.name;
        EXPECT_EQ(choice.error, c.error) << c.name;
    }
}

struct FailureCase {
    const char* name;
    DisplayEnvironment env;
    const char* line;
};

TEST(SdlStart, AFailedStartNamesTheDisplayAndTheCase) {
    // When a single display was tried, the line gives its own explanation and drops SDL's text.
    // SDL's text is quoted where two displays were possible or another driver was requested.
    const FailureCase cases[] = {
        {"X", {"", ":7", "", ""}, "cannot open display ':7': no X server there accepts the connection"},
        {"RequestedX", {"x11", ":7", "w", "/r"}, "cannot open display ':7': no X server there accepts the connection"},
        {"Wayland", {"wayland", "", "w", "/r"}, "cannot open Wayland display 'w': no compositor there accepts the connection"},
        {"Both", {"", ":7", "w", "/r"}, "cannot open display ':7' or Wayland display 'w': SDL's reason"},
        {"OtherDriver", {"kmsdrm", "", "", ""},
         "cannot start the video driver 'kmsdrm' that SDL_VIDEODRIVER names: SDL's reason"},
    };
    for (const FailureCase& c : cases)
        EXPECT_EQ(videoStartFailure(c.env, chooseVideoDriver(c.env), "SDL's reason"), c.line) << c.name;
}

TEST(SdlStart, ARefusedConnectionGivesTheServersReason) {
    EXPECT_EQ(xConnectionRefused(DisplayEnvironment{"", ":7", "", ""}, "No protocol specified"),
              "cannot open display ':7': the X server there refuses the connection: No protocol specified");
    // Named as the X display also where a Wayland display is named beside it.
    EXPECT_EQ(xConnectionRefused(DisplayEnvironment{"", ":7", "w", "/r"}, "Invalid MIT-MAGIC-COOKIE-1 key"),
              "cannot open display ':7': the X server there refuses the connection: Invalid MIT-MAGIC-COOKIE-1 key");
}

TEST(SdlStart, ScreensOfFewerThanFifteenBitsAreRefused) {
    const DisplayEnvironment x{"x11", ":3", "", ""};
    // An empty string means the screen will do, and 15 itself passes. Depth 0 stands for a format
    // SDL cannot use and gets its own sentence, since "0 bits per pixel" would mislead.
    EXPECT_EQ(screenDepthProblem(x, 15), "");
    EXPECT_EQ(screenDepthProblem(x, 16), "");
    EXPECT_EQ(screenDepthProblem(x, 32), "");
    EXPECT_EQ(screenDepthProblem(x, 8), "the screen of display ':3' has 8 bits per pixel; the player needs 15 or more");
    EXPECT_EQ(screenDepthProblem(x, 0),
              "the screen of display ':3' has a pixel format SDL cannot draw on (such as 8-bit colour); the player "
              "needs 15 bits per pixel or more");
    EXPECT_EQ(screenDepthProblem(DisplayEnvironment{"wayland", "", "wayland-1", "/r"}, 8),
              "the screen of Wayland display 'wayland-1' has 8 bits per pixel; the player needs 15 or more");
}

// ---- scale factor

TEST(SdlScale, TheScaleFactorIsXftDpiOver96RoundedDown) {
    struct Case {
        const char* resources;
        int scale;
    };
    // The density is divided by 96, rounded down and kept within 1 to 8: 144 gives 1, 48 would
    // give 0 and becomes 1, and 100000 would give 1041 and becomes 8. The resource name must match
    // from the start of its line, so "NotXft.dpi" does not count.
    const Case cases[] = {
        {nullptr, 1},
        {"", 1},
        {"Xft.antialias:\t1\nXft.hinting:\t1\n", 1},  // no density named
        {"Xft.dpi:\t96\n", 1},
        {"Xft.dpi:\t144\n", 1},  // 1.5: Xft's text may grow, the window keeps whole pixels
        {"Xft.dpi:\t192\n", 2},
        {"Xft.antialias:\t1\nXft.dpi: 288\nXft.rgba:\trgb\n", 3},
        {"Xft.dpi:\t192", 2},  // the last line without its newline
        {"Xft.dpi:\t96\nXft.dpi:\t192\n", 2},  // the last one counts
        {"Xft.dpi:\t48\n", 1},
        {"Xft.dpi:\t100000\n", 8},
        {"Xft.dpi:\tlarge\n", 1},
        {"NotXft.dpi:\t192\n", 1},
    };
    for (const Case& c : cases) EXPECT_EQ(scaleFromResources(c.resources), c.scale) << (c.resources ? c.resources : "(none)");
}

// ---- X errors about windows that go away

TEST(SdlXErrors, OnlyAMissingWindowOtherThanThePlayersIsTaken) {
    const unsigned long own = 0x1400007, frame = 0x600031;
    // Both conditions are needed: the error must be BadWindow or BadDrawable, and the resource
    // must not be the player's window. The BadAlloc case has a foreign resource id too, so testing
    // the id alone would wrongly take it.
    struct Case {
        const char* name;
        int code;
        unsigned long resource;
        bool taken;
    } cases[] = {
        {"the window manager's frame went", BadWindow, frame, true},
        {"a drawable of another window went", BadDrawable, frame, true},
        {"the player's own window is missing", BadWindow, own, false},
        {"the player's own drawable is missing", BadDrawable, own, false},
        {"a mismatch about another window", BadMatch, frame, false},
        {"no memory in the server", BadAlloc, 0, false},
        {"a bad value", BadValue, frame, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(isPassingWindowError(c.code, c.resource, own), c.taken) << c.name;
}

// A global, because an Xlib error handler is a plain function pointer and cannot carry state of
// its own.
int passedOn = 0;
int countPassedOn(Display*, XErrorEvent*) {
    ++passedOn;
    return 0;
}

TEST(SdlXErrors, TheHandlerTakesTheRaceAndPassesEveryOtherErrorToTheOneBeforeIt) {
    const unsigned long own = 0x1400007, frame = 0x600031;
    // The counting handler must be in place before takePassingWindowErrors runs, since that call
    // has to find it as the earlier handler to pass errors on to.
    XErrorHandler before = XSetErrorHandler(countPassedOn);
    takePassingWindowErrors(own);
    // Xlib hands out the current handler only when another is set, so setting the counter again
    // fetches the one under test. It can then be called directly, without a display or a real
    // error.
    XErrorHandler handler = XSetErrorHandler(countPassedOn);
    ASSERT_NE(handler, nullptr);
    // Had takePassingWindowErrors installed nothing, the handler fetched would be the counter
    // itself.
    ASSERT_NE(handler, &countPassedOn);

    auto error = [](int code, unsigned long resource) {
        XErrorEvent event{};
        event.type = 0;
        event.error_code = static_cast<unsigned char>(code);
        event.request_code = 40;  // TranslateCoordinates, the question that met the race
        event.resourceid = resource;
        return event;
    };
    passedOn = 0;
    XErrorEvent race = error(BadWindow, frame);
    handler(nullptr, &race);
    EXPECT_EQ(passedOn, 0) << "a window that went while SDL asked about it ends nothing";
    XErrorEvent ownGone = error(BadWindow, own);
    handler(nullptr, &ownGone);
    EXPECT_EQ(passedOn, 1) << "the player's own window missing is a real fault";
    XErrorEvent other = error(BadMatch, frame);
    handler(nullptr, &other);
    EXPECT_EQ(passedOn, 2);
    // The handler is process-wide, so the one found at the start is put back; later X errors would
    // otherwise only be counted here.
    XSetErrorHandler(before);
}

}  // namespace
