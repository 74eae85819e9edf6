// A scripted host and a fixture for the window layer's tests: host events come from a queue the
// test fills, waitEvent hands over events held back "for later", message boxes and dialogs answer
// from scripts, and every message a test window receives is recorded.
#pragma once

#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "platform/portable/hosts/host.h"
#include "platform/portable/resources/resource_table.h"
#include "platform/portable/user/user_host.h"
#include "platform/win32.h"

namespace usertest {

class ScriptedHost : public portable::Host {
public:
    std::deque<portable::HostEvent> pending;  // delivered by pollEvent
    std::deque<portable::HostEvent> later;    // moved to pending, one per waitEvent
    int waits = 0;
    portable::DisplayMode desktop{1024, 768, portable::PixelLayout::Xrgb8888, 60};
    RECT work{0, 0, 1024, 768};
    std::vector<portable::HostWindowState> windowStates;
    std::vector<portable::DialogContent> dialogsShown;
    std::deque<int> dialogAnswers;  // runDialog answers in order; IDCANCEL once they run out
    std::vector<std::string> messageTexts;
    std::vector<std::string> messageCaptions;
    std::vector<UINT> messageTypes;
    int messageAnswer = IDOK;
    std::function<void()> duringDialog;  // runs inside runDialog (e.g. to look at activation)

    portable::DisplayMode desktopMode() override { return desktop; }
    RECT workArea() override { return work; }
    bool pollEvent(portable::HostEvent& event) override;
    void waitEvent() override;
    bool cursorPos(POINT& point) override {
        point = POINT{0, 0};
        return true;
    }
    void windowChanged(const portable::HostWindowState& state) override { windowStates.push_back(state); }
    int menuBarOpenings = 0;
    void openMenuBar() override { ++menuBarOpenings; }
    int messageBox(const std::string& text, const std::string& caption, UINT type) override;
    int runDialog(const portable::DialogContent& content) override;
    DWORD milliseconds() override { return 1000; }
};

// Event helpers.
portable::HostEvent keyDown(int vk, bool alt = false, bool shift = false, bool control = false);
portable::HostEvent keyUp(int vk, bool alt = false, bool shift = false, bool control = false);
portable::HostEvent mouseDown(int button, int x, int y);
portable::HostEvent windowEvent(portable::HostEvent::Kind kind, int x = 0, int y = 0);

struct Recorded {
    HWND window;
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
};

// The resources the tests load: menu 102, accelerator table 103, dialog 103, icon 101.
const portable::ResourceTable& testResources();

constexpr UINT menuId = 102;
constexpr UINT acceleratorId = 103;
constexpr UINT aboutDialogId = 103;
constexpr UINT iconId = 101;
constexpr UINT cmdAbout = 1000;
constexpr UINT cmdExit = 1001;
constexpr UINT cmdToggle = 1002;
constexpr UINT cmdWeb = 40002;
constexpr int cmdSiteButton = 1004;

class UserTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Registers the test class "Probe" (menu 102 when `withMenu`).
    void registerProbeClass(bool withMenu = true);
    // A window like the program's main window: WS_CAPTION | WS_SYSMENU | WS_THICKFRAME |
    // WS_MINIMIZEBOX, placed by default, sized for a client of width x height with menu.
    HWND createMainLikeWindow(int clientWidth = 720, int clientHeight = 540);

    // Runs the loop until the queue is empty: GetMessage, TranslateMessage, DispatchMessage.
    void pumpAll(HACCEL accelerators = nullptr, HWND acceleratorWindow = nullptr);

    std::vector<UINT> messagesOf(HWND window) const;
    std::vector<Recorded> recordedOf(HWND window, UINT message) const;
    void clearRecord() { record.clear(); }

    ScriptedHost host;
    std::vector<Recorded> record;
    // Runs for each message before the default handling; returns true with `result` set to stop it.
    std::function<bool(HWND, UINT, WPARAM, LPARAM, LRESULT& result)> handler;
    HINSTANCE instance = reinterpret_cast<HINSTANCE>(static_cast<std::uintptr_t>(0x400000));

    static UserTest* current;
    static LRESULT CALLBACK probeProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
};

}  // namespace usertest
