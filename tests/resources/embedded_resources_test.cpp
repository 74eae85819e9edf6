// The resource table generated from resources/tavrelle.rc: what the program's window, menu,
// accelerators, About box and picture store get from it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "build_settings.h"
#include "pictures/masked_lcg.h"
#include "platform/win32.h"
#include "resources/embedded_resources.h"

namespace {

using portable::MenuItemResource;

// Compares the compiled-in resource table with literal expected values, entry by entry. The tests
// take the table from one accessor, look up an entry by its numeric id, and stop if it is absent
// before they read through the pointer. Counts are asserted before the lists are walked, so an
// extra or lost entry ends the test instead of running past an array. The picture test takes the
// other road: it installs the table, reaches the bytes through the Win32 resource calls, and
// removes the table when it is done.
const portable::ResourceTable& table() { return embeddedResourceTable(); }

// Scans in order, so the first of two entries with the same id wins; a count of zero or an unknown
// id gives null. The pointer leads into the table's own array and must not be freed.
template <typename T>
const T* findById(const T* entries, std::size_t count, UINT id) {
    for (std::size_t i = 0; i < count; ++i)
        if (entries[i].id == id) return &entries[i];
    return nullptr;
}

TEST(EmbeddedResources, Menu102HoldsTheFilePopup) {
    const auto* menu = findById(table().menus, table().menuCount, 102);
    ASSERT_NE(menu, nullptr);
    using K = MenuItemResource::Kind;
    struct Item {
        K kind;
        UINT id;
        const char* text;
    };
    // The menu is a flat list in which PopupBegin and PopupEnd bracket the contents of a popup, so
    // order matters as much as content.
    const Item expected[] = {
        {K::PopupBegin, 0, "&File"},
        {K::Separator, 0, ""},
        {K::Item, 1000, "About Tavrelles Player"},
        {K::Separator, 0, ""}, {K::Separator, 0, ""},
        {K::Item, 40002, "Tavrelles on the WEB"},
        {K::Separator, 0, ""}, {K::Separator, 0, ""},
        {K::Item, 1002, "Toggle Full-Screen\tAlt+Enter"},
        {K::Separator, 0, ""}, {K::Separator, 0, ""},
        {K::Item, 1001, "E&xit\tAlt+X"},
        {K::Separator, 0, ""},
        {K::PopupEnd, 0, ""},
    };
    // Fatal on purpose: the loop indexes both lists by menu->count, and a longer menu would read
    // past the 14 expected rows.
    ASSERT_EQ(menu->count, std::size(expected));
    for (std::size_t i = 0; i < menu->count; ++i) {
        EXPECT_EQ(menu->items[i].kind, expected[i].kind) << "item " << i;
        // Only real items carry a command id; the zeros in the other rows are fillers and are not
        // compared.
        if (expected[i].kind == K::Item) {
            EXPECT_EQ(menu->items[i].id, expected[i].id) << "item " << i;
        }
        if (expected[i].kind == K::Item || expected[i].kind == K::PopupBegin) {
            EXPECT_STREQ(menu->items[i].text, expected[i].text) << "item " << i;
        }
    }
}

TEST(EmbeddedResources, AcceleratorTable103MapsEscAltEnterAndAltX) {
    const auto* accelerators = findById(table().acceleratorTables, table().acceleratorTableCount, 103);
    ASSERT_NE(accelerators, nullptr);
    // These are the ACCEL flag bits of Win32, so Alt+Enter must be stored as 0x01 | 0x02 | 0x10 =
    // 0x13. The commands 1001 and 1002 are those of the Exit and Toggle Full-Screen items in menu
    // 102, so key and menu item must change together.
    constexpr BYTE virtKey = 0x01, noInvert = 0x02, alt = 0x10;
    const portable::AcceleratorResource expected[] = {
        {virtKey | noInvert, 0x1B, 1001},
        {virtKey | noInvert | alt, 0x0D, 1002},
        {virtKey | noInvert | alt, 'X', 1001},
    };
    ASSERT_EQ(accelerators->count, std::size(expected));
    for (std::size_t i = 0; i < accelerators->count; ++i) {
        EXPECT_EQ(accelerators->entries[i].flags, expected[i].flags) << "entry " << i;
        EXPECT_EQ(accelerators->entries[i].key, expected[i].key) << "entry " << i;
        EXPECT_EQ(accelerators->entries[i].command, expected[i].command) << "entry " << i;
    }
}

TEST(EmbeddedResources, Dialog103IsTheAboutBox) {
    const auto* dialog = findById(table().dialogs, table().dialogCount, 103);
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->cx, 181);
    EXPECT_EQ(dialog->cy, 98);
    EXPECT_STREQ(dialog->caption, "");
    EXPECT_STREQ(dialog->fontName, "MS Sans Serif");
    EXPECT_EQ(dialog->fontPointSize, 8);
    constexpr DWORD popup = 0x80000000, caption = 0x00C00000, sysMenu = 0x00080000, modalFrame = 0x80;
    // Masks the style to these four flags, 0x80C80080 together, so further style bits may be
    // present without failing the test.
    EXPECT_EQ(dialog->style & (popup | caption | sysMenu | modalFrame), popup | caption | sysMenu | modalFrame);

    // Built from the same build setting as the program's label, so the expected text follows the
    // configured value.
    const std::string makerLine = std::string("by ") + buildSettings::siteLabelMixed;
    struct Control {
        const char* keyword;
        const char* className;
        std::string text;
        int id, x, y, cx, cy;
    };
    const Control expected[] = {
        {"GROUPBOX", "BUTTON", "About", -1, 7, 5, 167, 84},
        {"CTEXT", "STATIC", "Tavrelles Player version 0.98 beta", -1, 23, 23, 135, 8},
        {"CTEXT", "STATIC", makerLine, -1, 23, 42, 135, 8},
        {"DEFPUSHBUTTON", "BUTTON", buildSettings::siteLabel, 1004, 52, 61, 78, 14},
    };
    ASSERT_EQ(dialog->count, std::size(expected));
    for (std::size_t i = 0; i < dialog->count; ++i) {
        const auto& c = dialog->controls[i];
        EXPECT_STREQ(c.keyword, expected[i].keyword) << "control " << i;
        EXPECT_STREQ(c.className, expected[i].className) << "control " << i;
        EXPECT_EQ(c.text, expected[i].text) << "control " << i;
        // Compared as a signed number: the static controls must give -1, and the same 16 bits read
        // as 65535 would not match.
        EXPECT_EQ(c.id, expected[i].id) << "control " << i;
        EXPECT_EQ(c.x, expected[i].x);
        EXPECT_EQ(c.y, expected[i].y);
        EXPECT_EQ(c.cx, expected[i].cx);
        EXPECT_EQ(c.cy, expected[i].cy);
        EXPECT_EQ(c.style & 0x50000000u, 0x50000000u) << "WS_CHILD | WS_VISIBLE, control " << i;
    }
    // The low four bits of a button's style hold its type as a number, not as separate flags, so
    // they are masked out and compared whole.
    EXPECT_EQ(dialog->controls[3].style & 0xFu, 1u) << "BS_DEFPUSHBUTTON";
    EXPECT_EQ(dialog->controls[1].style & 0x3u, 1u) << "SS_CENTER";
}

TEST(EmbeddedResources, Icon101IsAnIconFileWithThreeImages) {
    const auto* icon = findById(table().icons, table().iconCount, 101);
    ASSERT_NE(icon, nullptr);
    // The six header bytes and three entries make 54 bytes, which keeps the reads below in range.
    ASSERT_GE(icon->size, 6u + 3 * 16);
    // ICONDIR: reserved 0, type 1, count; then one 16-byte entry per image, width first.
    EXPECT_EQ(icon->data[0] | icon->data[1] << 8, 0);
    EXPECT_EQ(icon->data[2] | icon->data[3] << 8, 1);
    // The fields are little-endian 16-bit values, low byte first. The count is asserted because
    // the loop below reads exactly three entries.
    ASSERT_EQ(icon->data[4] | icon->data[5] << 8, 3);
    std::vector<int> widths;
    // The entries start at bytes 6, 22 and 38.
    for (int i = 0; i < 3; ++i) widths.push_back(icon->data[6 + 16 * i]);
    // Sorted so that the order of the images in the icon file does not matter.
    std::sort(widths.begin(), widths.end());
    EXPECT_EQ(widths, (std::vector<int>{16, 32, 48}));
}

TEST(EmbeddedResources, VersionBlockNamesThePlayer) {
    const auto& v = table().version;
    EXPECT_EQ(std::vector<WORD>(v.fileVersion, v.fileVersion + 4), (std::vector<WORD>{1, 0, 0, 1}));
    EXPECT_EQ(std::vector<WORD>(v.productVersion, v.productVersion + 4), (std::vector<WORD>{1, 0, 0, 1}));
    EXPECT_STREQ(v.fileDescription, "Tavrelles Player");
    EXPECT_STREQ(v.productName, "Tavrelles Player");
}

// Reads in binary so that no byte is translated. A file that cannot be opened gives an empty
// vector, which then fails the comparison with the picture.
std::vector<unsigned char> readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(EmbeddedResources, PicturesAreTheScrambledJpegFiles) {
    // The lookups below pass a null module, so the table has to be installed before the first of
    // them.
    portable::installResourceTable(&table());
    struct Case {
        int id;
        const char* file;
    };
    for (const Case c : {Case{112, "overlay.jpg"}, Case{115, "scene.jpg"}}) {
        HRSRC found = FindResourceA(nullptr, MAKEINTRESOURCEA(c.id), "JPGDATA");
        ASSERT_NE(found, nullptr) << c.id;
        const auto* bytes = static_cast<const unsigned char*>(LockResource(LoadResource(nullptr, found)));
        // Unscrambling works in place, so it gets a copy and the table's constant bytes stay as
        // they are.
        std::vector<unsigned char> data(bytes, bytes + SizeofResource(nullptr, found));
        ASSERT_GE(data.size(), 4u);
        // FF D8 is the marker that opens a JPEG file; finding it here would mean the picture was
        // embedded as it is.
        EXPECT_FALSE(data[0] == 0xFF && data[1] == 0xD8) << "resource " << c.id << " is stored scrambled";

        // Seed and width must be the ones the build scrambled with; another pair would give other
        // bytes and fail the comparison with the source file.
        ASSERT_TRUE(unscramble(data.data(), static_cast<std::int32_t>(data.size()), buildSettings::keystreamSeed,
                               buildSettings::keystreamWidth));
        EXPECT_EQ(data[0], 0xFF);
        EXPECT_EQ(data[1], 0xD8);
        EXPECT_EQ(data, readFile(std::string(TAVRELLE_RESOURCES_SOURCE_DIR) + "/" + c.file)) << c.file;
    }
    portable::installResourceTable(nullptr);
}

}  // namespace
