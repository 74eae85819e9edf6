// The resources a resource script defines, as the table generator reads them.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct ScriptMenuItem {
    enum class Kind { Item, Separator, PopupBegin, PopupEnd };
    Kind kind = Kind::Item;
    std::uint32_t id = 0;
    std::string text;
};

struct ScriptMenu {
    std::uint32_t id = 0;
    std::vector<ScriptMenuItem> items;
};

struct ScriptAccelerator {
    std::uint8_t flags = 0;  // FVIRTKEY 0x01, FNOINVERT 0x02, FSHIFT 0x04, FCONTROL 0x08, FALT 0x10
    std::uint16_t key = 0;
    std::uint16_t command = 0;
};

struct ScriptAcceleratorTable {
    std::uint32_t id = 0;
    std::vector<ScriptAccelerator> entries;
};

struct ScriptControl {
    std::string keyword;    // GROUPBOX, CTEXT, ...
    std::string className;  // BUTTON, STATIC
    std::string text;
    std::int32_t id = -1;
    std::uint32_t style = 0;
    std::int32_t x = 0, y = 0, cx = 0, cy = 0;
};

struct ScriptDialog {
    std::uint32_t id = 0;
    std::int32_t x = 0, y = 0, cx = 0, cy = 0;
    std::uint32_t style = 0;
    std::string caption;
    std::string fontName;
    std::int32_t fontPointSize = 0;
    std::vector<ScriptControl> controls;
};

// A resource whose bytes come from a file: an icon, or data of a custom type.
struct ScriptFileResource {
    std::string type;  // "ICON" or the custom type name
    std::uint32_t id = 0;
    std::string path;  // as found on the search path
};

struct ScriptVersion {
    bool present = false;
    std::uint16_t fileVersion[4] = {0, 0, 0, 0};
    std::uint16_t productVersion[4] = {0, 0, 0, 0};
    std::string fileDescription;
    std::string productName;
};

struct ResourceScript {
    std::vector<ScriptMenu> menus;
    std::vector<ScriptAcceleratorTable> acceleratorTables;
    std::vector<ScriptDialog> dialogs;
    std::vector<ScriptFileResource> icons;
    std::vector<ScriptFileResource> data;
    ScriptVersion version;
};
