// Host input becomes key and mouse messages with Win32's parameter packing: the key-message
// lParam bits, system keys for Alt combinations, characters from TranslateMessage, client
// coordinates for clicks, click activation, and the key state of the message being handled.
#include "user_fixture.h"

namespace usertest {
namespace {

using Kind = portable::HostEvent::Kind;

// Leaves each test with a visible, active window, an empty queue and a clear record, so whatever a
// test then finds was caused by its own events. Tests feed host events in and look at two places:
// the messages taken from the queue, and the record of what the window procedure received.
class UserInput : public UserTest {
protected:
    void SetUp() override {
        UserTest::SetUp();
        registerProbeClass();
        window = createMainLikeWindow();
        // A fatal failure in SetUp keeps gtest from running the test body, so the tests can use
        // the window without checking it.
        ASSERT_NE(window, nullptr);
        ShowWindow(window, SW_SHOWNORMAL);
        // Painting is done before the loop below because Win32 offers WM_PAINT again for as long
        // as a window needs painting, and taking the message without dispatching it does not
        // change that.
        UpdateWindow(window);
        MSG msg;
        while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {}
        clearRecord();
    }
    // Every message the events produce, in queue order, taken without dispatching.
    std::vector<MSG> drain(std::vector<portable::HostEvent> events) {
        // The whole batch is waiting before the first look at the queue. Messages sent straight to
        // the window procedure, such as WM_ACTIVATE and WM_MOVE, do not appear in the result;
        // tests find those with recordedOf. Nothing is translated either, so no characters turn
        // up.
        for (auto& e : events) host.pending.push_back(e);
        std::vector<MSG> out;
        MSG msg;
        while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) out.push_back(msg);
        return out;
    }
    HWND window = nullptr;
};

// LPARAM is signed and may be 64 bits wide. Cutting it to 32 bits lets a release, which sets bit
// 31, be compared without its sign extension.
DWORD bits(LPARAM l) { return static_cast<DWORD>(l); }
constexpr DWORD altContext = 1u << 29;
// Set when the key was already down before this message: on each repeat of a held key, and on
// every release.
constexpr DWORD previousDown = 1u << 30;
constexpr DWORD released = 1u << 31;

// The last three lists run in parallel: entry i of each describes the i-th message, so they must
// have the same length.
struct KeyCase {
    const char* name;
    std::vector<portable::HostEvent> events;
    std::vector<UINT> messages;   // expected, in order
    std::vector<WPARAM> keys;     // wParam of each
    std::vector<DWORD> flagBits;  // bits 29..31 of each lParam
};

TEST_F(UserInput, KeyMessagesCarryTheDocumentedParameters) {
    // Alt's release depends on what came between. After Alt+X it is a plain WM_KEYUP, but with no
    // other key pressed it is WM_SYSKEYUP; in both cases the Alt bit is already clear because Alt
    // is no longer held. For the held key, the flags go from 0 to previousDown, and the release
    // adds the top bit.
    const KeyCase cases[] = {
        {"plain key down and up", {keyDown('M'), keyUp('M')}, {WM_KEYDOWN, WM_KEYUP}, {'M', 'M'},
         {0, previousDown | released}},
        {"held key repeats with the previous-state bit", {keyDown('M'), keyDown('M'), keyUp('M')},
         {WM_KEYDOWN, WM_KEYDOWN, WM_KEYUP}, {'M', 'M', 'M'}, {0, previousDown, previousDown | released}},
        {"Alt+X is a system key; Alt's own release is plain",
         {keyDown(VK_MENU, true), keyDown('X', true), keyUp('X', true), keyUp(VK_MENU, false)},
         {WM_SYSKEYDOWN, WM_SYSKEYDOWN, WM_SYSKEYUP, WM_KEYUP}, {VK_MENU, 'X', 'X', VK_MENU},
         {altContext, altContext, altContext | previousDown | released, previousDown | released}},
        {"Alt alone ends as a system key", {keyDown(VK_MENU, true), keyUp(VK_MENU, false)},
         {WM_SYSKEYDOWN, WM_SYSKEYUP}, {VK_MENU, VK_MENU}, {altContext, previousDown | released}},
        {"Alt+Enter", {keyDown(VK_RETURN, true)}, {WM_SYSKEYDOWN}, {VK_RETURN}, {altContext}},
        {"F10 is a system key without Alt", {keyDown(VK_F10)}, {WM_SYSKEYDOWN}, {VK_F10}, {0}},
        {"Ctrl+Alt is not a system combination", {keyDown('X', true, false, true)}, {WM_KEYDOWN}, {'X'}, {0}},
        {"left and right modifiers arrive as the generic key", {keyDown(VK_LSHIFT, false, true)}, {WM_KEYDOWN},
         {VK_SHIFT}, {0}},
    };
    for (const KeyCase& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<MSG> got = drain(c.events);
        // This has to be an ASSERT, since the loop below uses the index of each received message
        // in the expected lists.
        ASSERT_EQ(got.size(), c.messages.size());
        for (std::size_t i = 0; i < got.size(); ++i) {
            EXPECT_EQ(got[i].hwnd, window);
            EXPECT_EQ(got[i].message, c.messages[i]) << i;
            EXPECT_EQ(got[i].wParam, c.keys[i]) << i;
            // The mask keeps bits 29 to 31 only; the scan code and the extended bit have a test of
            // their own.
            EXPECT_EQ(bits(got[i].lParam) & 0xE0000000u, c.flagBits[i]) << i;
            // Repeats are not merged: each key event gives a message with a count of 1.
            EXPECT_EQ(bits(got[i].lParam) & 0xFFFFu, 1u) << "repeat count";
        }
        // The cases share one window and one key state. Enter, for example, is never released by
        // its own case, and a key left down would give a later press of it the previous-state bit.
        drain({keyUp(VK_SHIFT), keyUp(VK_F10), keyUp('X'), keyUp(VK_RETURN)});  // leave no key down
    }
}

TEST_F(UserInput, ScanCodesOfLettersAndTheExtendedBit) {
    const auto m = drain({keyDown('M')});
    ASSERT_EQ(m.size(), 1u);
    // Bits 16 to 23 of lParam hold the scan code.
    EXPECT_EQ((bits(m[0].lParam) >> 16) & 0xFF, 0x32u);
    const auto up = drain({keyDown(VK_UP)});
    ASSERT_EQ(up.size(), 1u);
    EXPECT_EQ((bits(up[0].lParam) >> 16) & 0xFF, 0x48u);
    // The arrow key shares its scan code with a key on the numeric pad, and bit 24 is what tells
    // them apart.
    EXPECT_NE(bits(up[0].lParam) & (1u << 24), 0u) << "extended key";
}

TEST_F(UserInput, TranslateMessagePutsTheCharacterNext) {
    struct Case {
        const char* name;
        portable::HostEvent event;
        UINT charMessage;
        WPARAM character;
    } cases[] = {
        {"letter", keyDown('M'), WM_CHAR, 'm'},
        {"shifted letter", keyDown('M', false, true), WM_CHAR, 'M'},
        {"control letter", keyDown('C', false, false, true), WM_CHAR, 3},
        {"escape", keyDown(VK_ESCAPE), WM_CHAR, 0x1B},
        {"enter", keyDown(VK_RETURN), WM_CHAR, '\r'},
        {"shifted digit", keyDown('1', false, true), WM_CHAR, '!'},
        {"Alt+X", keyDown('X', true), WM_SYSCHAR, 'x'},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        host.pending.push_back(c.event);
        // The character must overtake this key press, which was queued before TranslateMessage
        // ran. It has the same modifiers as the first event, so that it does not alter the state
        // the character is made from.
        host.pending.push_back(keyDown(VK_F2, c.event.alt, c.event.shift, c.event.control));  // queued behind it
        MSG msg;
        ASSERT_TRUE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE));
        ASSERT_TRUE(msg.message == WM_KEYDOWN || msg.message == WM_SYSKEYDOWN);
        EXPECT_TRUE(TranslateMessage(&msg));
        MSG next;
        ASSERT_TRUE(PeekMessageA(&next, nullptr, 0, 0, PM_REMOVE));
        EXPECT_EQ(next.message, c.charMessage);
        EXPECT_EQ(next.wParam, c.character);
        // The character message takes over the lParam of the key press that it came from.
        EXPECT_EQ(next.lParam, msg.lParam);
        ASSERT_TRUE(PeekMessageA(&next, nullptr, 0, 0, PM_REMOVE));
        EXPECT_EQ(next.wParam, static_cast<WPARAM>(VK_F2));
        // Both keys are released so that the next case does not start with one of them held.
        drain({keyUp(static_cast<int>(msg.wParam)), keyUp(VK_F2)});
    }
    MSG keyUpMsg{};
    keyUpMsg.hwnd = window;
    keyUpMsg.message = WM_KEYUP;
    keyUpMsg.wParam = 'M';
    EXPECT_TRUE(TranslateMessage(&keyUpMsg));
    MSG none;
    EXPECT_FALSE(PeekMessageA(&none, nullptr, 0, 0, PM_NOREMOVE)) << "releases give no character";
}

// All four events are waiting before the first is taken, so the real state of Shift is already up.
// GetKeyState follows the messages removed so far, while GetAsyncKeyState follows the newest
// input.
TEST_F(UserInput, KeyStateIsThatOfTheMessageBeingHandled) {
    host.pending.push_back(keyDown(VK_SHIFT, false, true));
    host.pending.push_back(keyDown('A', false, true));
    host.pending.push_back(keyUp('A', false, true));
    host.pending.push_back(keyUp(VK_SHIFT, false, false));
    MSG msg;
    ASSERT_TRUE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE));  // Shift down
    ASSERT_TRUE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE));  // 'A' down
    EXPECT_EQ(msg.wParam, static_cast<WPARAM>('A'));
    EXPECT_NE(GetKeyState(VK_SHIFT) & 0x8000, 0) << "Shift was down when 'A' went down";
    EXPECT_EQ(GetAsyncKeyState(VK_SHIFT) & 0x8000, 0) << "and is up by now";
}

TEST_F(UserInput, ClicksArriveInClientCoordinatesAndActivate) {
    POINT origin{0, 0};
    ClientToScreen(window, &origin);
    // The host gives clicks in screen coordinates. Adding 10, 20 to the client origin must
    // therefore arrive as 10, 20.
    const auto left = drain({mouseDown(0, origin.x + 10, origin.y + 20)});
    ASSERT_EQ(left.size(), 1u);
    EXPECT_EQ(left[0].message, static_cast<UINT>(WM_LBUTTONDOWN));
    EXPECT_EQ(LOWORD(left[0].lParam), 10);
    EXPECT_EQ(HIWORD(left[0].lParam), 20);
    EXPECT_EQ(left[0].wParam & MK_LBUTTON, static_cast<WPARAM>(MK_LBUTTON));

    drain({windowEvent(Kind::Deactivate)});
    EXPECT_EQ(GetActiveWindow(), nullptr);
    // Cleared so that the count below covers only the activation that the click brings about.
    clearRecord();
    const auto right = drain({mouseDown(1, origin.x + 3, origin.y + 4)});
    // The queue holds the click alone, as the activation goes directly to the window procedure.
    ASSERT_EQ(right.size(), 1u);
    EXPECT_EQ(right[0].message, static_cast<UINT>(WM_RBUTTONDOWN));
    EXPECT_EQ(GetActiveWindow(), window);
    const auto activations = recordedOf(window, WM_ACTIVATE);
    ASSERT_EQ(activations.size(), 1u);
    EXPECT_EQ(LOWORD(activations[0].wParam), WA_CLICKACTIVE);
}

TEST_F(UserInput, KeysWithoutAnActiveWindowAreDropped) {
    // Minimising leaves no active window to receive keys, so both events vanish instead of
    // waiting; after the restore only the new key press arrives.
    drain({windowEvent(Kind::Minimise)});
    EXPECT_TRUE(drain({keyDown('M'), keyUp('M')}).empty());
    drain({windowEvent(Kind::Restore)});
    EXPECT_EQ(drain({keyDown('M')}).size(), 1u);
}

TEST_F(UserInput, AltF4ClosesThroughTheDefaultProcedure) {
    host.pending.push_back(keyDown(VK_MENU, true));
    host.pending.push_back(keyDown(VK_F4, true));
    // The key has to be dispatched this time, because the default procedure is what turns Alt+F4
    // into WM_SYSCOMMAND with SC_CLOSE, and that closes the window.
    pumpAll();
    EXPECT_FALSE(IsWindow(window));
    // The record can still be searched by the handle after the window is gone.
    const auto sys = recordedOf(window, WM_SYSCOMMAND);
    ASSERT_EQ(sys.size(), 1u);
    EXPECT_EQ(sys[0].wParam, static_cast<WPARAM>(SC_CLOSE));
}

TEST_F(UserInput, HostMovesUpdateTheWindowAndReportTheClientOrigin) {
    RECT before;
    GetWindowRect(window, &before);
    // The host reports the outer corner, so the window rectangle starts at exactly 200, 150, while
    // the WM_MOVE checked below carries the client origin inside the frame.
    drain({windowEvent(Kind::WindowMoved, 200, 150)});
    RECT after;
    GetWindowRect(window, &after);
    EXPECT_EQ(after.left, 200);
    EXPECT_EQ(after.top, 150);
    EXPECT_EQ(after.right - after.left, before.right - before.left);
    const auto moves = recordedOf(window, WM_MOVE);
    ASSERT_EQ(moves.size(), 1u);
    POINT origin{0, 0};
    ClientToScreen(window, &origin);
    EXPECT_EQ(LOWORD(moves[0].lParam), origin.x);
    EXPECT_EQ(HIWORD(moves[0].lParam), origin.y);
    EXPECT_TRUE(recordedOf(window, WM_SIZE).empty()) << "a move keeps the size";
}

}  // namespace
}  // namespace usertest
