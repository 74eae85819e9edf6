// Accelerator translation in the loop: Esc, Alt+Enter and Alt+X become WM_COMMAND (high word 1)
// sent to the window and are not dispatched; other keys, and the same keys with other
// modifiers, are dispatched as keys.
#include "user_fixture.h"

#include <vector>

namespace usertest {
namespace {

// Feeds key and mouse events through the test host and checks what the window records: a
// WM_COMMAND from the accelerator table, a plain key message, or the opening of the menu bar. Most
// tests hand the table and window to pumpAll; programLoop instead spells out the order of peek,
// get, translate and dispatch, and runs until the quit message. The record and the host's counters
// build up over a test, so the table-driven tests reset them before each row.
class UserAccelerators : public UserTest {
protected:
    void SetUp() override {
        UserTest::SetUp();
        registerProbeClass();
        window = createMainLikeWindow();
        // A fatal failure in SetUp makes GoogleTest skip the test body, so the tests can use
        // window and table without checking them again.
        ASSERT_NE(window, nullptr);
        ShowWindow(window, SW_SHOWNORMAL);
        table = LoadAcceleratorsA(instance, MAKEINTRESOURCEA(acceleratorId));
        ASSERT_NE(table, nullptr);
        // Creating and showing the window leaves messages behind. They are pumped and then
        // dropped, so a test starts with an empty record.
        pumpAll();
        clearRecord();
    }
    HWND window = nullptr;
    HACCEL table = nullptr;
};

TEST_F(UserAccelerators, KeyDownsTranslateOrDispatch) {
    struct Case {
        const char* name;
        // After the key come the Alt, Shift and Ctrl flags: keyDown('X', true, false, true) is
        // Ctrl+Alt+X.
        portable::HostEvent event;
        WORD command;    // 0: no translation
        // Alt by itself turns a key into WM_SYSKEYDOWN, as in Alt+Esc; with Ctrl held as well it
        // is WM_KEYDOWN again, as in Ctrl+Alt+X.
        UINT dispatched; // the key message the window procedure sees when not translated
    } cases[] = {
        {"Esc", keyDown(VK_ESCAPE), static_cast<WORD>(cmdExit), 0},
        {"Alt+Enter", keyDown(VK_RETURN, true), static_cast<WORD>(cmdToggle), 0},
        {"Alt+X", keyDown('X', true), static_cast<WORD>(cmdExit), 0},
        {"plain Enter", keyDown(VK_RETURN), 0, WM_KEYDOWN},
        {"plain X", keyDown('X'), 0, WM_KEYDOWN},
        {"M", keyDown('M'), 0, WM_KEYDOWN},
        {"Shift+Esc: modifiers must match", keyDown(VK_ESCAPE, false, true), 0, WM_KEYDOWN},
        {"Alt+Esc", keyDown(VK_ESCAPE, true), 0, WM_SYSKEYDOWN},
        {"Ctrl+Alt+X", keyDown('X', true, false, true), 0, WM_KEYDOWN},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        clearRecord();
        host.pending.push_back(c.event);
        pumpAll(table, window);
        const auto commands = recordedOf(window, WM_COMMAND);
        const auto keysDown = recordedOf(window, WM_KEYDOWN);
        const auto sysKeysDown = recordedOf(window, WM_SYSKEYDOWN);
        if (c.command) {
            ASSERT_EQ(commands.size(), 1u);
            EXPECT_EQ(LOWORD(commands[0].wParam), c.command);
            EXPECT_EQ(HIWORD(commands[0].wParam), 1) << "from an accelerator";
            // A control would put its window handle here; an accelerator has none to give.
            EXPECT_EQ(commands[0].lParam, 0);
            EXPECT_TRUE(keysDown.empty() && sysKeysDown.empty()) << "translated keys are not dispatched";
        } else {
            EXPECT_TRUE(commands.empty());
            EXPECT_EQ((c.dispatched == WM_KEYDOWN ? keysDown : sysKeysDown).size(), 1u);
        }
        // The key is let go so that the next row does not start with it held. What the release
        // records is dropped by clearRecord at the top of the loop.
        host.pending.push_back(keyUp(c.event.virtualKey));
        pumpAll(table, window);
    }
}

// The default window procedure opens the menu bar when Alt or F10 goes down and up with nothing
// between, judged from the keys as the loop takes them, so that a key an accelerator takes
// counts as much as one the window procedure sees.
TEST_F(UserAccelerators, AMenuKeyAloneOpensTheMenuBar) {
    using portable::HostEvent;
    // Press and release share this helper: it starts from a press event and overwrites the kind.
    // Alt is set because these clicks happen while the key is held.
    auto buttonWithAlt = [](HostEvent::Kind kind) {
        HostEvent e = mouseDown(0, 400, 300);  // inside the client area
        e.kind = kind;
        e.alt = true;
        return e;
    };
    struct Case {
        const char* name;
        std::vector<HostEvent> events;
        int openings;
    } cases[] = {
        {"Alt alone", {keyDown(VK_MENU, true), keyUp(VK_MENU)}, 1},
        {"F10 alone", {keyDown(VK_F10), keyUp(VK_F10)}, 1},
        {"Alt held and repeating", {keyDown(VK_MENU, true), keyDown(VK_MENU, true), keyDown(VK_MENU, true), keyUp(VK_MENU)}, 1},
        {"Alt+Enter, Enter taken by the accelerator",
         {keyDown(VK_MENU, true), keyDown(VK_RETURN, true), keyUp(VK_RETURN, true), keyUp(VK_MENU)}, 0},
        {"Alt+Enter, Alt released first",
         {keyDown(VK_MENU, true), keyDown(VK_RETURN, true), keyUp(VK_MENU), keyUp(VK_RETURN)}, 0},
        {"Alt+M", {keyDown(VK_MENU, true), keyDown('M', true), keyUp('M', true), keyUp(VK_MENU)}, 0},
        {"Ctrl+Alt",
         {keyDown(VK_CONTROL, false, false, true), keyDown(VK_MENU, true, false, true), keyUp(VK_MENU, false, false, true),
          keyUp(VK_CONTROL)},
         0},
        {"Alt with a click between",
         {keyDown(VK_MENU, true), buttonWithAlt(HostEvent::Kind::MouseDown), buttonWithAlt(HostEvent::Kind::MouseUp),
          keyUp(VK_MENU)},
         0},
        {"F10 then M", {keyDown(VK_F10), keyDown('M'), keyUp('M'), keyUp(VK_F10)}, 0},
        {"a lone release", {keyUp(VK_MENU)}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        clearRecord();
        host.menuBarOpenings = 0;
        // The row's events are queued together before pumping, so they are taken as one unbroken
        // sequence.
        for (const HostEvent& e : c.events) host.pending.push_back(e);
        pumpAll(table, window);
        EXPECT_EQ(host.menuBarOpenings, c.openings);
        int keyMenuCommands = 0;
        // The low four bits of a WM_SYSCOMMAND wParam are used by the system, so they are masked
        // off before comparing. lParam 0 means the menu key alone; with a letter, as in Alt+M, it
        // would carry the character.
        for (const Recorded& r : recordedOf(window, WM_SYSCOMMAND))
            if ((r.wParam & 0xFFF0) == SC_KEYMENU && r.lParam == 0) ++keyMenuCommands;
        // The opening is checked at both ends: the command seen by the window and the call that
        // reached the host must agree in number.
        EXPECT_EQ(keyMenuCommands, c.openings);
    }
}

TEST_F(UserAccelerators, AWindowWithoutAMenuBarOpensNone) {
    // The same two key sequences open the bar once each in the test above, so without this line
    // the count would be 2.
    SetMenu(window, nullptr);
    for (int vk : {VK_MENU, VK_F10}) {
        host.pending.push_back(keyDown(vk, vk == VK_MENU));
        host.pending.push_back(keyUp(vk));
    }
    pumpAll(table, window);
    EXPECT_EQ(host.menuBarOpenings, 0);
}

TEST_F(UserAccelerators, ReleasingEscAfterTheWindowClosedChangesNothing) {
    handler = [&](HWND w, UINT m, WPARAM wp, LPARAM, LRESULT& r) {
        if (m != WM_COMMAND || LOWORD(wp) != cmdExit) return false;
        // The close is posted, so this command returns before the window is destroyed. The handler
        // declines WM_CLOSE, which leaves the destroying to the default handling.
        PostMessageA(w, WM_CLOSE, 0, 0);
        r = 0;
        return true;
    };
    host.pending.push_back(keyDown(VK_ESCAPE));
    pumpAll(table, window);
    EXPECT_FALSE(IsWindow(window));
    // The window is gone while Esc is still down, so its release has nowhere to go and must not
    // add to the record.
    const std::size_t seen = record.size();
    host.pending.push_back(keyUp(VK_ESCAPE));
    pumpAll(table, window);
    EXPECT_EQ(record.size(), seen);
}

TEST_F(UserAccelerators, CharacterEntriesMatchCharacters) {
    // Neither entry has FVIRTKEY, so 'q' and 'w' are character codes, matched against the
    // character a key produces and not the key itself. Key Q without Shift gives q and so command
    // 7; the second entry also wants Alt.
    ACCEL entries[] = {{0, 'q', 7}, {FALT, 'w', 8}};
    HACCEL chars = CreateAcceleratorTableA(entries, 2);
    ASSERT_NE(chars, nullptr);
    host.pending.push_back(keyDown('Q'));
    host.pending.push_back(keyDown('W', true));
    pumpAll(chars, window);
    const auto commands = recordedOf(window, WM_COMMAND);
    ASSERT_EQ(commands.size(), 2u);
    EXPECT_EQ(LOWORD(commands[0].wParam), 7);
    EXPECT_EQ(LOWORD(commands[1].wParam), 8);
    // The characters the table took must not reach the window as text too.
    EXPECT_TRUE(recordedOf(window, WM_CHAR).empty());
    EXPECT_TRUE(DestroyAcceleratorTable(chars));
    // The first call ended the handle's life, so the second must report failure.
    EXPECT_FALSE(DestroyAcceleratorTable(chars));
}

TEST_F(UserAccelerators, NothingToTranslateWithoutTableWindowOrMessage) {
    MSG msg{};
    msg.hwnd = window;
    msg.message = WM_KEYDOWN;
    msg.wParam = VK_ESCAPE;
    EXPECT_EQ(TranslateAcceleratorA(window, nullptr, &msg), 0);
    EXPECT_EQ(TranslateAcceleratorA(nullptr, table, &msg), 0);
    EXPECT_EQ(TranslateAcceleratorA(window, table, nullptr), 0);
    msg.message = WM_KEYUP;
    EXPECT_EQ(TranslateAcceleratorA(window, table, &msg), 0) << "releases never translate";
    msg.message = WM_KEYDOWN;
    // The same message with nothing left out does translate, which shows that the zeros above came
    // from the missing argument or the release and not from a badly built message.
    EXPECT_EQ(TranslateAcceleratorA(window, table, &msg), 1);
}

}  // namespace
}  // namespace usertest

namespace usertest {
namespace {

// The program's loop: look without removing, take, accelerators first, else translate and
// dispatch; with nothing queued and the window minimised, wait for the host.
int programLoop(HWND window, HACCEL accelerators, int& waits) {
    MSG msg;
    // The turns are bounded so that a lost quit message fails the test instead of hanging it.
    for (int guard = 0; guard < 1000; ++guard) {
        // Peeking leaves the message queued, so the GetMessageA below finds it at once. Calling
        // GetMessageA on an empty queue would block and bypass the counted wait.
        if (PeekMessageA(&msg, nullptr, 0, 0, PM_NOREMOVE)) {
            const BOOL got = GetMessageA(&msg, nullptr, 0, 0);
            // 0 means WM_QUIT, whose wParam is the code given to PostQuitMessage; a negative
            // result is an error and leaves no message to use.
            if (got == 0) return static_cast<int>(msg.wParam);
            if (got < 0) continue;
            // A translated key has already been sent as a command; dispatching it as well would
            // act on it twice.
            if (TranslateAcceleratorA(window, accelerators, &msg)) continue;
            TranslateMessage(&msg);
            DispatchMessageA(&msg);
        } else {
            ++waits;
            WaitMessage();
        }
    }
    ADD_FAILURE() << "the loop did not end";
    return -1;
}

TEST_F(UserAccelerators, EscEndsTheProgramsLoopThroughCloseAndDestroy) {
    handler = [](HWND w, UINT m, WPARAM wp, LPARAM, LRESULT& r) {
        r = 0;
        if (m == WM_COMMAND && LOWORD(wp) == cmdExit) {
            PostMessageA(w, WM_CLOSE, 0, 0);
            return true;
        }
        if (m == WM_DESTROY) {
            // Without this the loop would never see WM_QUIT and would run into its bound.
            PostQuitMessage(0);
            return true;
        }
        return false;
    };
    // Events in later arrive when the loop waits, unlike those in pending. Four events therefore
    // take four waits, the number checked below.
    host.later.push_back(windowEvent(portable::HostEvent::Kind::Minimise));
    host.later.push_back(windowEvent(portable::HostEvent::Kind::Restore));
    host.later.push_back(keyDown('M'));
    host.later.push_back(keyDown(VK_ESCAPE));
    int waits = 0;
    EXPECT_EQ(programLoop(window, table, waits), 0);
    EXPECT_FALSE(IsWindow(window));
    EXPECT_EQ(waits, 4) << "one wait per host event";
    std::vector<UINT> seen;
    // Messages such as those from minimising and restoring are left out, so the order of the four
    // that matter can be compared exactly. M gives the WM_KEYDOWN; Esc appears as WM_COMMAND
    // alone.
    for (const auto& r : record)
        if (r.message == WM_KEYDOWN || r.message == WM_COMMAND || r.message == WM_CLOSE || r.message == WM_DESTROY)
            seen.push_back(r.message);
    EXPECT_EQ(seen, (std::vector<UINT>{WM_KEYDOWN, WM_COMMAND, WM_CLOSE, WM_DESTROY}));
}

}  // namespace
}  // namespace usertest
