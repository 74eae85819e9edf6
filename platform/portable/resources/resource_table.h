// The embedded resources of a program, as the portable layer serves them: menus, accelerator
// tables, dialogs, icons, raw data resources and the version block. The build generates one
// table from the program's resource script (the same script the Windows build compiles), and
// the program's portable entry installs it before WinMain; tests install tables of their own.
#pragma once

#include <cstddef>

#include "platform/portable/types.h"

namespace portable {

struct MenuItemResource {
    enum class Kind : BYTE { Item, Separator, PopupBegin, PopupEnd };
    Kind kind = Kind::Item;
    UINT id = 0;               // command id of an item
    const char* text = "";     // item or popup text as written in the script ("&File", "E&xit\tAlt+X")
};

struct MenuResource {
    UINT id = 0;
    const MenuItemResource* items = nullptr;
    std::size_t count = 0;
};

struct AcceleratorResource {
    BYTE flags = 0;  // FVIRTKEY, FSHIFT, FCONTROL, FALT, FNOINVERT
    WORD key = 0;    // virtual-key code (with FVIRTKEY) or character
    WORD command = 0;
};

struct AcceleratorTableResource {
    UINT id = 0;
    const AcceleratorResource* entries = nullptr;
    std::size_t count = 0;
};

struct DialogControlResource {
    const char* keyword = "";    // the script's control statement: GROUPBOX, CTEXT, DEFPUSHBUTTON, ...
    const char* className = "";  // "BUTTON", "STATIC", ...
    const char* text = "";
    int id = -1;                 // -1 for controls without an id
    DWORD style = 0;
    int x = 0, y = 0, cx = 0, cy = 0;  // dialog units
};

struct DialogResource {
    UINT id = 0;
    int x = 0, y = 0, cx = 0, cy = 0;  // dialog units
    DWORD style = 0;
    const char* caption = "";
    const char* fontName = "";
    int fontPointSize = 0;
    const DialogControlResource* controls = nullptr;
    std::size_t count = 0;
};

struct IconResource {
    UINT id = 0;
    const unsigned char* data = nullptr;  // the .ico file's bytes
    std::size_t size = 0;
};

struct DataResource {
    const char* type = "";  // custom type name, e.g. "JPGDATA"
    UINT id = 0;
    const unsigned char* data = nullptr;
    std::size_t size = 0;
};

struct VersionResource {
    WORD fileVersion[4] = {0, 0, 0, 0};
    WORD productVersion[4] = {0, 0, 0, 0};
    const char* fileDescription = "";
    const char* productName = "";
};

struct ResourceTable {
    const MenuResource* menus = nullptr;
    std::size_t menuCount = 0;
    const AcceleratorTableResource* acceleratorTables = nullptr;
    std::size_t acceleratorTableCount = 0;
    const DialogResource* dialogs = nullptr;
    std::size_t dialogCount = 0;
    const IconResource* icons = nullptr;
    std::size_t iconCount = 0;
    const DataResource* data = nullptr;
    std::size_t dataCount = 0;
    VersionResource version{};
};

// The table the layer serves resources from: the installed one, or an empty table.
const ResourceTable& resourceTable();
// Installs a table (not owned; null installs the empty table).
void installResourceTable(const ResourceTable* table);

}  // namespace portable
