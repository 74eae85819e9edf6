// The player on Linux: the command line first (--help and --version need no display), then a
// real window through SDL, the program's own resource table, then the program itself. Apart from
// its options (and XSCREENSAVER_WINDOW with --root) it reads no files and no environment of its
// own. With --root or --window-id the SDL host draws in someone else's X window, and the program
// runs as an ambient picture full screen in it.
#include <cstdlib>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/portable/hosts/host.h"
#include "platform/portable/hosts/sdl/sdl_host.h"
#include "platform/portable/resources/resource_table.h"
#include "platform/win32.h"
#include "present/display_setup.h"
#include "resources/embedded_resources.h"
#include "resources/resource_ids.h"
#include "shell/program.h"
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

// The window the options name: the root window, or the screen saver's window when an X screen
// saver that starts its programs with -root names it; the window of --window-id; else none.
std::optional<portable::SdlWindowTarget> windowToDrawIn(const player::PlayerOptions& options, std::string& error) {
    using Kind = portable::SdlWindowTarget::Kind;
    if (options.windowId) return portable::SdlWindowTarget{Kind::XWindow, *options.windowId};
    if (!options.root) return std::nullopt;
    const char* saverWindow = std::getenv("XSCREENSAVER_WINDOW");
    if (!saverWindow || !*saverWindow) return portable::SdlWindowTarget{Kind::RootWindow, 0};
    const std::optional<unsigned long> id = player::parseWindowId(saverWindow);
    if (!id) {
        error = "XSCREENSAVER_WINDOW names no X window id (decimal or 0x hex): '";
        error += saverWindow;
        error += '\'';
        return std::nullopt;
    }
    return portable::SdlWindowTarget{Kind::XWindow, *id};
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

    std::string targetError;
    const std::optional<portable::SdlWindowTarget> target = windowToDrawIn(*parsed.options, targetError);
    if (!targetError.empty()) {
        std::fprintf(stderr, "tavrelle: %s\n", targetError.c_str());
        return statusNoDisplay;
    }

    // The window starts at the size of the picture it will show, with the program's own icon.
    portable::SdlHostSettings settings{iconResourceId, workSurfaceWidth, workSurfaceHeight,
                                       target.value_or(portable::SdlWindowTarget{})};
    portable::SdlHostStart start = portable::createSdlHost(settings);
    if (!start.host) {
        std::fprintf(stderr, "tavrelle: %s\n", start.error.c_str());
        return statusNoDisplay;
    }
    portable::installHost(start.host.get());
    portable::installResourceTable(&embeddedResourceTable());
    int status = 0;
    if (target) {
        RunMode ambient;
        ambient.kind = RunKind::Ambient;
        ambient.stretch = !parsed.options->centre;
        status = runProgram(programInstance, SW_SHOWDEFAULT, ambient);
    } else {
        char noArguments[] = "";
        status = WinMain(programInstance, nullptr, noArguments, SW_SHOWDEFAULT);
    }
    portable::installResourceTable(nullptr);
    portable::installHost(nullptr);
    return status;
}
