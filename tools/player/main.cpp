// The player on Linux: the command line first (--help and --version need no display), then a
// real window through SDL, the program's own resource table, then the program itself. Apart from
// its options it reads no files.
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "platform/portable/host.h"
#include "platform/portable/hosts/sdl_host.h"
#include "platform/portable/resource_table.h"
#include "platform/win32.h"
#include "present/display_setup.h"
#include "resources/embedded_resources.h"
#include "shell/resource_ids.h"
#include "shell/win_main.h"
#include "tools/player/player_options.h"

namespace {

constexpr int statusNoDisplay = 1;
constexpr int statusBadCommandLine = 2;

// The program's instance handle. The layer serves the program's own resources for any instance
// that is not null (null names the system's predefined icons and cursors); this is the address
// a Windows program is usually loaded at.
const HINSTANCE programInstance = reinterpret_cast<HINSTANCE>(static_cast<std::uintptr_t>(0x400000));

// Writes `text` to standard output; a failed write (a closed pipe, a full disk) is an error.
int printAndExit(const std::string& text) {
    if (std::fputs(text.c_str(), stdout) < 0 || std::fflush(stdout) != 0) {
        std::perror("tavrelle: standard output");
        return 1;
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    const std::vector<std::string_view> args(argv + 1, argv + argc);
    const player::OptionsResult parsed = player::parsePlayerOptions(args);
    if (!parsed.options) {
        std::fprintf(stderr, "tavrelle: %s\nTry 'tavrelle --help' for the options.\n", parsed.error.c_str());
        return statusBadCommandLine;
    }
    if (parsed.options->help) return printAndExit(player::helpText());
    if (parsed.options->version) return printAndExit(player::versionText(embeddedResourceTable().version));

    // The window starts at the size of the picture it will show, with the program's own icon.
    const portable::SdlHostSettings settings{iconResourceId, workSurfaceWidth, workSurfaceHeight};
    portable::SdlHostStart start = portable::createSdlHost(settings);
    if (!start.host) {
        std::fprintf(stderr, "tavrelle: %s\n", start.error.c_str());
        return statusNoDisplay;
    }
    portable::installHost(start.host.get());
    portable::installResourceTable(&embeddedResourceTable());
    char noArguments[] = "";
    const int status = WinMain(programInstance, nullptr, noArguments, SW_SHOWDEFAULT);
    portable::installResourceTable(nullptr);
    portable::installHost(nullptr);
    return status;
}
