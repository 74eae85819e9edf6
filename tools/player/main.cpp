// The player on Linux: a real window through SDL, the program's own resource table, then the
// program itself. It takes no arguments and reads no files.
#include <cstdint>
#include <cstdio>

#include "platform/portable/host.h"
#include "platform/portable/hosts/sdl_host.h"
#include "platform/portable/resource_table.h"
#include "platform/win32.h"
#include "present/display_setup.h"
#include "resources/embedded_resources.h"
#include "shell/resource_ids.h"
#include "shell/win_main.h"

namespace {
// The program's instance handle. The layer serves the program's own resources for any instance
// that is not null (null names the system's predefined icons and cursors); this is the address
// a Windows program is usually loaded at.
const HINSTANCE programInstance = reinterpret_cast<HINSTANCE>(static_cast<std::uintptr_t>(0x400000));
}  // namespace

int main() {
    // The window starts at the size of the picture it will show, with the program's own icon.
    const portable::SdlHostSettings settings{iconResourceId, workSurfaceWidth, workSurfaceHeight};
    portable::SdlHostStart start = portable::createSdlHost(settings);
    if (!start.host) {
        std::fprintf(stderr, "tavrelle: no display: %s\n", start.error.c_str());
        return 1;
    }
    portable::installHost(start.host.get());
    portable::installResourceTable(&embeddedResourceTable());
    char noArguments[] = "";
    const int status = WinMain(programInstance, nullptr, noArguments, SW_SHOWDEFAULT);
    portable::installResourceTable(nullptr);
    portable::installHost(nullptr);
    return status;
}
