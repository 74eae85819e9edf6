/*
 * Feeds the window layer from scripts and records what it sends to the test windows. The layer
 * draws events from the host through pollEvent and waitEvent and turns them into messages;
 * probeProc appends these to record before the handler or DefWindowProcA sees them, and messagesOf
 * and recordedOf filter that list. A window procedure has no object of its own, so probeProc finds
 * the running fixture through the static current, set first in SetUp and cleared last in TearDown.
 * The constant tables supply the resources and must outlive each installation.
 */
#include "user_fixture.h"

namespace usertest {

// Hands out events oldest first. With nothing pending it returns false and leaves event untouched.
bool ScriptedHost::pollEvent(portable::HostEvent& event) {
    if (pending.empty()) return false;
    event = pending.front();
    pending.pop_front();
    return true;
}

// Returns nothing to the caller: the event moves to pending, and the layer has to poll for it
// afterwards. waits counts every call, the failing one included, so tests can tell whether and how
// often the layer blocked.
void ScriptedHost::waitEvent() {
    ++waits;
    if (!later.empty()) {
        pending.push_back(later.front());
        later.pop_front();
        return;
    }
    // Nothing will ever arrive: a test that blocks here would hang, so the host goes away instead.
    ADD_FAILURE() << "waitEvent with nothing left to deliver";
    pending.push_back(windowEvent(portable::HostEvent::Kind::Quit));
}

// The arguments are stored before duringDialog runs, so the callback can already look at them. The
// same messageAnswer is given each time, unlike the dialog answers, which are used up.
int ScriptedHost::messageBox(const std::string& text, const std::string& caption, UINT type) {
    messageTexts.push_back(text);
    messageCaptions.push_back(caption);
    messageTypes.push_back(type);
    if (duringDialog) duringDialog();
    return messageAnswer;
}

// duringDialog runs before an answer is taken, so a callback can still push the answer for the
// dialog it is in.
int ScriptedHost::runDialog(const portable::DialogContent& content) {
    dialogsShown.push_back(content);
    if (duringDialog) duringDialog();
    if (dialogAnswers.empty()) return IDCANCEL;
    const int answer = dialogAnswers.front();
    dialogAnswers.pop_front();
    return answer;
}

portable::HostEvent keyDown(int vk, bool alt, bool shift, bool control) {
    portable::HostEvent e;
    e.kind = portable::HostEvent::Kind::KeyDown;
    e.virtualKey = vk;
    e.alt = alt;
    e.shift = shift;
    e.control = control;
    return e;
}

// Built from keyDown, so a press and its release made with the same arguments differ only in kind.
portable::HostEvent keyUp(int vk, bool alt, bool shift, bool control) {
    portable::HostEvent e = keyDown(vk, alt, shift, control);
    e.kind = portable::HostEvent::Kind::KeyUp;
    return e;
}

// The position is passed on unchanged. Host events carry screen coordinates, so a test aiming at a
// client point adds the client origin itself.
portable::HostEvent mouseDown(int button, int x, int y) {
    portable::HostEvent e;
    e.kind = portable::HostEvent::Kind::MouseDown;
    e.button = button;
    e.x = x;
    e.y = y;
    return e;
}

portable::HostEvent windowEvent(portable::HostEvent::Kind kind, int x, int y) {
    portable::HostEvent e;
    e.kind = kind;
    e.x = x;
    e.y = y;
    return e;
}

namespace {

using Item = portable::MenuItemResource;
using Kind = portable::MenuItemResource::Kind;

// Rows between PopupBegin and PopupEnd become the popup's children in this order, so the two must
// stay paired. The menu test checks the number of children and the index of Exit; adding or moving
// a row changes those.
const Item fileMenu[] = {
    {Kind::PopupBegin, 0, "&File"},
    {Kind::Separator, 0, ""},
    {Kind::Item, cmdAbout, "About Tavrelles Player"},
    {Kind::Separator, 0, ""},
    {Kind::Separator, 0, ""},
    {Kind::Item, cmdWeb, "Tavrelles on the WEB"},
    {Kind::Separator, 0, ""},
    {Kind::Separator, 0, ""},
    {Kind::Item, cmdToggle, "Toggle Full-Screen\tAlt+Enter"},
    {Kind::Separator, 0, ""},
    {Kind::Separator, 0, ""},
    {Kind::Item, cmdExit, "E&xit\tAlt+X"},
    {Kind::Separator, 0, ""},
    {Kind::PopupEnd, 0, ""},
};
const portable::MenuResource menus[] = {{menuId, fileMenu, std::size(fileMenu)}};

// With FVIRTKEY the second field is a virtual key code; for letters that equals the upper-case
// character, so 'X' works as written. The shortcut texts in the menu are only for display and have
// to be kept in step with these rows by hand.
const portable::AcceleratorResource keys[] = {
    {FVIRTKEY | FNOINVERT, VK_ESCAPE, cmdExit},
    {FVIRTKEY | FALT | FNOINVERT, VK_RETURN, cmdToggle},
    {FVIRTKEY | FALT | FNOINVERT, 'X', cmdExit},
};
// This table and the dialog both have the id 103. That is no clash, because ids are looked up per
// resource type.
const portable::AcceleratorTableResource accelerators[] = {{acceleratorId, keys, std::size(keys)}};

// The controls with id -1 only show something; the push button is the one with an id of its own.
const portable::DialogControlResource aboutControls[] = {
    {"GROUPBOX", "BUTTON", "About", -1, BS_GROUPBOX, 7, 5, 167, 84},
    {"CTEXT", "STATIC", "Tavrelles Player version 0.98 beta", -1, SS_CENTER, 23, 23, 135, 8},
    {"CTEXT", "STATIC", "made by the maker", -1, SS_CENTER, 23, 42, 135, 8},
    {"DEFPUSHBUTTON", "BUTTON", "SITE-LABEL", cmdSiteButton, BS_DEFPUSHBUTTON, 52, 61, 78, 14},
};
const portable::DialogResource dialogs[] = {{aboutDialogId, 0, 0, 181, 98, DS_MODALFRAME | WS_CAPTION | WS_SYSMENU,
                                             "", "MS Sans Serif", 8, aboutControls, std::size(aboutControls)}};

const unsigned char iconBytes[] = {0, 0, 1, 0};
const portable::IconResource icons[] = {{iconId, iconBytes, sizeof iconBytes}};

// Counts are taken with std::size from the arrays themselves, so they follow when a row is added.
// The lambda fills the fields by name and still leaves the table const.
const portable::ResourceTable table = [] {
    portable::ResourceTable t;
    t.menus = menus;
    t.menuCount = std::size(menus);
    t.acceleratorTables = accelerators;
    t.acceleratorTableCount = std::size(accelerators);
    t.dialogs = dialogs;
    t.dialogCount = std::size(dialogs);
    t.icons = icons;
    t.iconCount = std::size(icons);
    return t;
}();

}  // namespace

const portable::ResourceTable& testResources() { return table; }

UserTest* UserTest::current = nullptr;

// The host and the resource table are installed before the layer is reset, so the reset already
// runs against this test's host.
void UserTest::SetUp() {
    current = this;
    portable::installHost(&host);
    portable::installResourceTable(&testResources());
    portable::resetWindowLayer();
}

// The reverse of SetUp: the layer is reset while host, resources and current are still in place,
// so any message sent to a remaining window still finds them. The host is a member of the fixture,
// so its pointer has to be withdrawn before the fixture dies.
void UserTest::TearDown() {
    portable::resetWindowLayer();
    portable::installResourceTable(nullptr);
    portable::installHost(nullptr);
    current = nullptr;
}

// Recording comes before the handler, so when handling a message causes further ones, the outer
// message stands first in record. If the handler returns false, its result is ignored and the
// default handling decides. With no fixture current, messages go to the default handling
// unrecorded.
LRESULT CALLBACK UserTest::probeProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    UserTest* t = current;
    if (!t) return DefWindowProcA(window, message, wParam, lParam);
    t->record.push_back(Recorded{window, message, wParam, lParam});
    LRESULT result = 0;
    if (t->handler && t->handler(window, message, wParam, lParam, result)) return result;
    return DefWindowProcA(window, message, wParam, lParam);
}

void UserTest::registerProbeClass(bool withMenu) {
    WNDCLASSEXA wc{};
    wc.cbSize = sizeof wc;
    wc.style = CS_HREDRAW | CS_VREDRAW;
    wc.lpfnWndProc = &probeProc;
    wc.hInstance = instance;
    wc.hIcon = LoadIconA(instance, MAKEINTRESOURCEA(iconId));
    wc.hCursor = LoadCursorA(nullptr, IDC_HELP);
    // Win32 accepts a system colour index plus one in place of a brush; the added one keeps index
    // 0 apart from a null brush.
    wc.hbrBackground = reinterpret_cast<HBRUSH>(static_cast<std::uintptr_t>(COLOR_WINDOW + 1));
    wc.lpszMenuName = withMenu ? MAKEINTRESOURCEA(menuId) : nullptr;
    wc.lpszClassName = "Probe";
    wc.hIconSm = wc.hIcon;
    // Registering "Probe" twice in one test fails here, so fixtures whose SetUp already calls this
    // must not do so again.
    ASSERT_NE(RegisterClassExA(&wc), 0);
}

// Adds both frame edges, the caption and one menu line to the wanted client size. The menu line is
// added even when the class has no menu, in which case the client area comes out that much taller
// than asked.
HWND UserTest::createMainLikeWindow(int clientWidth, int clientHeight) {
    const int w = clientWidth + 2 * GetSystemMetrics(SM_CXFRAME);
    const int h = clientHeight + 2 * GetSystemMetrics(SM_CYFRAME) + GetSystemMetrics(SM_CYCAPTION) +
                  GetSystemMetrics(SM_CYMENU);
    return CreateWindowExA(0, "Probe", "Probe Tavrelle 9", WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | WS_MINIMIZEBOX,
                           CW_USEDEFAULT, CW_USEDEFAULT, w, h, nullptr, nullptr, instance, nullptr);
}

void UserTest::pumpAll(HACCEL accelerators, HWND acceleratorWindow) {
    MSG msg;
    // The guard ends the loop after 10000 messages, so a window that keeps causing new ones cannot
    // hang the test.
    for (int guard = 0; guard < 10000 && PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE); ++guard) {
        if (msg.message == WM_QUIT) {
            PostQuitMessage(static_cast<int>(msg.wParam));  // left for the test to see
            return;
        }
        // A key that was turned into a command must not be dispatched as well, or the window would
        // react to it twice.
        if (accelerators && TranslateAcceleratorA(acceleratorWindow, accelerators, &msg)) continue;
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
    }
}

// Keeps the order of arrival, so tests can compare whole sequences. Messages to other windows are
// left out.
std::vector<UINT> UserTest::messagesOf(HWND window) const {
    std::vector<UINT> out;
    for (const auto& r : record)
        if (r.window == window) out.push_back(r.message);
    return out;
}

// Returns copies, so the result stays usable after clearRecord.
std::vector<Recorded> UserTest::recordedOf(HWND window, UINT message) const {
    std::vector<Recorded> out;
    for (const auto& r : record)
        if (r.window == window && r.message == message) out.push_back(r);
    return out;
}

}  // namespace usertest
