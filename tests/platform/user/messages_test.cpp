// Message order of window creation, showing, minimising, restoring and closing, and the queue's
// rules: FIFO posting, PM_NOREMOVE, WM_QUIT after posted messages, blocking GetMessageA and
// WaitMessage, messages of destroyed windows.
#include "user_fixture.h"

namespace usertest {
namespace {

using Kind = portable::HostEvent::Kind;

// Each test starts with the probe class registered but no window, so it can either record creation
// itself or take a ready window from shownWindow.
class UserMessages : public UserTest {
protected:
    void SetUp() override {
        UserTest::SetUp();
        registerProbeClass();
    }
    // Creation, the first show and the update all pass through probeProc into record, so record is
    // cleared last: what a test then reads happened after the window was up. The check on w is an
    // EXPECT because gtest's ASSERT macros need a function that returns void.
    HWND shownWindow() {
        HWND w = createMainLikeWindow();
        EXPECT_NE(w, nullptr);
        ShowWindow(w, SW_SHOWNORMAL);
        UpdateWindow(w);
        clearRecord();
        return w;
    }
    // Tests read record right after this single call, with no dispatch in between, so it shows
    // which messages the layer sends to the procedure while peeking. Messages that are merely
    // posted would not be recorded.
    void peekOnce() {
        MSG msg;
        PeekMessageA(&msg, nullptr, 0, 0, PM_NOREMOVE);
    }
};

TEST_F(UserMessages, CreationAndFirstShowSendTheDocumentedSequence) {
    HWND w = createMainLikeWindow();
    ASSERT_NE(w, nullptr);
    // The whole sequence is compared, so one extra or missing message fails. WM_GETMINMAXINFO
    // comes before WM_NCCREATE, so a window procedure must not take WM_NCCREATE to be its first
    // message.
    EXPECT_EQ(messagesOf(w), (std::vector<UINT>{WM_GETMINMAXINFO, WM_NCCREATE, WM_CREATE}));
    EXPECT_FALSE(IsWindowVisible(w));

    clearRecord();
    EXPECT_FALSE(ShowWindow(w, SW_SHOWNORMAL));  // was not visible
    EXPECT_EQ(messagesOf(w), (std::vector<UINT>{WM_SHOWWINDOW, WM_ACTIVATE, WM_SIZE, WM_MOVE}));
    const auto activate = recordedOf(w, WM_ACTIVATE);
    // The low word of wParam holds the activation state and the high word the minimised flag.
    EXPECT_EQ(LOWORD(activate[0].wParam), WA_ACTIVE);
    EXPECT_EQ(HIWORD(activate[0].wParam), 0);
    const auto size = recordedOf(w, WM_SIZE);
    EXPECT_EQ(size[0].wParam, static_cast<WPARAM>(SIZE_RESTORED));
    // WM_SIZE packs the client width in the low word of lParam and the height in the high word.
    // 720 and 540 are the defaults of createMainLikeWindow, so frame, caption and menu must have
    // been taken off the outer size again.
    EXPECT_EQ(LOWORD(size[0].lParam), 720);
    EXPECT_EQ(HIWORD(size[0].lParam), 540);
    // WM_MOVE reports the top left corner of the client area on the screen, not that of the frame,
    // so the expected value is client point (0, 0) mapped to the screen.
    POINT origin{0, 0};
    ClientToScreen(w, &origin);
    const auto move = recordedOf(w, WM_MOVE);
    EXPECT_EQ(LOWORD(move[0].lParam), origin.x);
    EXPECT_EQ(HIWORD(move[0].lParam), origin.y);
    EXPECT_EQ(GetActiveWindow(), w);

    clearRecord();
    // UpdateWindow delivers WM_PAINT straight to the procedure; no message loop runs here.
    UpdateWindow(w);
    EXPECT_EQ(messagesOf(w), (std::vector<UINT>{WM_PAINT}));
}

TEST_F(UserMessages, CreateParamsReachTheWindowProcedure) {
    int marker = 5;
    LPVOID seen = nullptr;
    // Returning false lets the default handling go on, so creation succeeds. The CREATESTRUCTA is
    // read inside the handler and only the pointer it carries is kept for the comparison with
    // &marker.
    handler = [&](HWND, UINT m, WPARAM, LPARAM l, LRESULT&) {
        if (m == WM_CREATE) seen = reinterpret_cast<CREATESTRUCTA*>(l)->lpCreateParams;
        return false;
    };
    HWND w = CreateWindowExA(0, "Probe", "t", WS_OVERLAPPEDWINDOW, 10, 10, 300, 200, nullptr, nullptr, instance, &marker);
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(seen, &marker);
}

TEST_F(UserMessages, RefusedCreationGivesNoWindow) {
    for (UINT refusedAt : {static_cast<UINT>(WM_NCCREATE), static_cast<UINT>(WM_CREATE)}) {
        handler = [&](HWND, UINT m, WPARAM, LPARAM, LRESULT& r) {
            if (m != refusedAt) return false;
            // The two messages refuse in different ways: WM_NCCREATE by returning FALSE, WM_CREATE
            // by returning -1. A 0 from WM_CREATE would let creation go on.
            r = m == WM_NCCREATE ? FALSE : -1;
            return true;
        };
        clearRecord();
        HWND w = createMainLikeWindow();
        EXPECT_EQ(w, nullptr) << "refused at " << refusedAt;
        ASSERT_FALSE(record.empty());
        // The caller gets no handle back, so the one recorded with the first message is used to
        // check that the half-made window is gone.
        EXPECT_FALSE(IsWindow(record.front().window));
        EXPECT_EQ(portable::mainWindow(), nullptr);
    }
}

TEST_F(UserMessages, UnknownClassOrBadClassRecordFails) {
    EXPECT_EQ(CreateWindowExA(0, "NoSuchClass", "", WS_OVERLAPPEDWINDOW, 0, 0, 10, 10, nullptr, nullptr, instance,
                              nullptr),
              nullptr);
    WNDCLASSEXA wc{};
    // The size is one byte short while the name "Other" is not registered, so the name cannot be
    // the cause of the refusal.
    wc.cbSize = sizeof wc - 1;
    wc.lpfnWndProc = &probeProc;
    wc.lpszClassName = "Other";
    EXPECT_EQ(RegisterClassExA(&wc), 0) << "wrong cbSize";
    wc.cbSize = sizeof wc;
    wc.lpszClassName = "probe";  // names compare without case
    // The same instance as in registerProbeClass, so that the name clashes with "Probe" from
    // SetUp.
    wc.hInstance = instance;
    EXPECT_EQ(RegisterClassExA(&wc), 0) << "duplicate";
}

TEST_F(UserMessages, MinimiseAndRestoreFromTheHost) {
    HWND w = shownWindow();
    host.pending.push_back(windowEvent(Kind::Minimise));
    peekOnce();
    // Minimising reports the size before the loss of activation and sends no WM_MOVE. Restoring
    // below sends WM_MOVE between the two.
    EXPECT_EQ(messagesOf(w), (std::vector<UINT>{WM_SYSCOMMAND, WM_SIZE, WM_ACTIVATE}));
    EXPECT_EQ(recordedOf(w, WM_SYSCOMMAND)[0].wParam, static_cast<WPARAM>(SC_MINIMIZE));
    EXPECT_EQ(recordedOf(w, WM_SIZE)[0].wParam, static_cast<WPARAM>(SIZE_MINIMIZED));
    const WPARAM deactivated = recordedOf(w, WM_ACTIVATE)[0].wParam;
    EXPECT_EQ(LOWORD(deactivated), WA_INACTIVE);
    // Any nonzero high word means minimised, so the test does not insist on 1.
    EXPECT_NE(HIWORD(deactivated), 0) << "minimised flag";
    EXPECT_TRUE(IsIconic(w));
    RECT client;
    GetClientRect(w, &client);
    // A minimised window has an empty client area, so code that divides by the client size has to
    // expect zero.
    EXPECT_TRUE(IsRectEmpty(&client));
    ASSERT_FALSE(host.windowStates.empty());
    EXPECT_TRUE(host.windowStates.back().minimised);

    clearRecord();
    host.pending.push_back(windowEvent(Kind::Restore));
    peekOnce();
    EXPECT_EQ(messagesOf(w), (std::vector<UINT>{WM_SYSCOMMAND, WM_SIZE, WM_MOVE, WM_ACTIVATE}));
    const auto size = recordedOf(w, WM_SIZE)[0];
    EXPECT_EQ(size.wParam, static_cast<WPARAM>(SIZE_RESTORED));
    // The restored size is the one from before minimising, so the layer must keep it while
    // GetClientRect reports an empty area.
    EXPECT_EQ(LOWORD(size.lParam), 720);
    EXPECT_EQ(HIWORD(size.lParam), 540);
    const WPARAM activated = recordedOf(w, WM_ACTIVATE)[0].wParam;
    EXPECT_EQ(LOWORD(activated), WA_ACTIVE);
    EXPECT_EQ(HIWORD(activated), 0);
    EXPECT_FALSE(host.windowStates.back().minimised);
}

TEST_F(UserMessages, CloseBoxDestroysTheWindowAndTheLoopEnds) {
    HWND w = shownWindow();
    handler = [](HWND, UINT m, WPARAM, LPARAM, LRESULT& r) {
        if (m != WM_DESTROY) return false;
        // The exit code 7 travels in the wParam of WM_QUIT, and taking that message is what makes
        // GetMessageA return FALSE.
        PostQuitMessage(7);
        r = 0;
        return true;
    };
    host.pending.push_back(windowEvent(Kind::Close));
    MSG msg;
    // This one call carries the whole close: the host event, WM_SYSCOMMAND, WM_CLOSE and the
    // destruction all reach the procedure inside it, and then WM_QUIT is what it returns. The test
    // dispatches nothing itself.
    EXPECT_EQ(GetMessageA(&msg, nullptr, 0, 0), FALSE);
    EXPECT_EQ(msg.message, static_cast<UINT>(WM_QUIT));
    EXPECT_EQ(msg.wParam, 7u);
    // The window loses activation after WM_CLOSE but before WM_DESTROY, and WM_NCDESTROY is the
    // last message it gets.
    EXPECT_EQ(messagesOf(w), (std::vector<UINT>{WM_SYSCOMMAND, WM_CLOSE, WM_ACTIVATE, WM_DESTROY, WM_NCDESTROY}));
    EXPECT_FALSE(IsWindow(w));
    EXPECT_EQ(portable::mainWindow(), nullptr);
    ASSERT_FALSE(host.windowStates.empty());
    EXPECT_FALSE(host.windowStates.back().visible);
}

TEST_F(UserMessages, HostGoingAwayClosesTheMainWindowOrQuits) {
    HWND w = shownWindow();
    host.pending.push_back(windowEvent(Kind::Quit));
    MSG msg;
    // Unlike the close box, the host's Quit puts WM_CLOSE in the queue: GetMessageA hands it back,
    // and the window goes only once the caller dispatches it to DefWindowProcA.
    ASSERT_TRUE(GetMessageA(&msg, nullptr, 0, 0));
    EXPECT_EQ(msg.message, static_cast<UINT>(WM_CLOSE));
    EXPECT_EQ(msg.hwnd, w);
    DispatchMessageA(&msg);
    EXPECT_FALSE(IsWindow(w));

    // No handler calls PostQuitMessage in this test, so the WM_QUIT seen here can only come from
    // the second host event.
    host.pending.push_back(windowEvent(Kind::Quit));
    EXPECT_EQ(GetMessageA(&msg, nullptr, 0, 0), FALSE) << "no window left: the loop gets WM_QUIT";
}

TEST_F(UserMessages, PostedMessagesComeInOrderAndQuitComesLast) {
    HWND w = shownWindow();
    MSG msg;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {}  // the pending paint
    // Quit is requested first but must be delivered last: WM_QUIT is handed out only when no
    // posted message is left, so both messages posted afterwards still get through.
    PostQuitMessage(3);
    PostMessageA(w, WM_USER + 1, 11, 0);
    PostMessageA(nullptr, WM_USER + 2, 12, 0);  // a thread message

    ASSERT_TRUE(PeekMessageA(&msg, nullptr, 0, 0, PM_NOREMOVE));
    EXPECT_EQ(msg.message, static_cast<UINT>(WM_USER + 1));
    ASSERT_TRUE(PeekMessageA(&msg, nullptr, 0, 0, PM_NOREMOVE)) << "PM_NOREMOVE leaves it";
    EXPECT_EQ(msg.message, static_cast<UINT>(WM_USER + 1));

    ASSERT_EQ(GetMessageA(&msg, nullptr, 0, 0), TRUE);
    EXPECT_EQ(msg.message, static_cast<UINT>(WM_USER + 1));
    EXPECT_EQ(msg.hwnd, w);
    ASSERT_EQ(GetMessageA(&msg, nullptr, 0, 0), TRUE);
    EXPECT_EQ(msg.message, static_cast<UINT>(WM_USER + 2));
    EXPECT_EQ(msg.hwnd, nullptr);
    EXPECT_EQ(DispatchMessageA(&msg), 0) << "thread messages go to no window";
    EXPECT_EQ(GetMessageA(&msg, nullptr, 0, 0), FALSE);
    EXPECT_EQ(msg.wParam, 3u);
    EXPECT_FALSE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) << "WM_QUIT is taken once";
}

TEST_F(UserMessages, FiltersSelectByWindowAndRange) {
    HWND w = shownWindow();
    MSG msg;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {}
    PostMessageA(w, WM_USER + 5, 0, 0);
    PostMessageA(w, WM_COMMAND, 1, 0);
    // Both bounds are WM_COMMAND, so the range admits just that message. The WM_USER + 5 posted
    // earlier is passed over and stays queued, which gives the -1 filter below a window message to
    // leave alone.
    ASSERT_TRUE(PeekMessageA(&msg, w, WM_COMMAND, WM_COMMAND, PM_REMOVE));
    EXPECT_EQ(msg.message, static_cast<UINT>(WM_COMMAND));
    EXPECT_FALSE(PeekMessageA(&msg, reinterpret_cast<HWND>(static_cast<LONG_PTR>(-1)), 0, 0, PM_NOREMOVE))
        << "only thread messages for the -1 filter";
    // The error value -1 is nonzero, so a loop that only tests the result for truth would go on
    // after it; callers have to compare.
    EXPECT_EQ(GetMessageA(&msg, reinterpret_cast<HWND>(static_cast<std::uintptr_t>(0x1234)), 0, 0), -1)
        << "a filter window that does not exist";
}

TEST_F(UserMessages, GetMessageBlocksOnTheHostUntilAnEventArrives) {
    HWND w = shownWindow();
    MSG msg;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {}
    // The key goes into later, not pending, so polling finds nothing and GetMessageA has to call
    // waitEvent. A count of 1 shows that it waited once and then returned the key.
    host.later.push_back(keyDown('M'));
    ASSERT_EQ(GetMessageA(&msg, nullptr, 0, 0), TRUE);
    EXPECT_EQ(host.waits, 1);
    EXPECT_EQ(msg.message, static_cast<UINT>(WM_KEYDOWN));
    EXPECT_EQ(msg.hwnd, w);
}

TEST_F(UserMessages, WaitMessageBlocksOnlyWhenNothingIsQueued) {
    HWND w = shownWindow();
    MSG msg;
    // The queue is drained first, because a leftover message would let WaitMessage return without
    // touching the host.
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {}
    PostMessageA(w, WM_USER, 0, 0);
    EXPECT_TRUE(WaitMessage());
    EXPECT_EQ(host.waits, 0);
    // Takes the posted message out again, so the second half starts with an empty queue.
    ASSERT_TRUE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE));

    host.later.push_back(windowEvent(Kind::Deactivate));
    host.later.push_back(keyDown('Q'));
    EXPECT_TRUE(WaitMessage());
    // Each waitEvent hands over one event, so a count of 1 means that WaitMessage returned after
    // the Deactivate and left the key press in later.
    EXPECT_EQ(host.waits, 1);
}

TEST_F(UserMessages, MessagesOfADestroyedWindowAreDropped) {
    HWND w = shownWindow();
    PostMessageA(w, WM_USER, 0, 0);
    // Destroying the window also discards what was posted to it. From then on the old handle is
    // refused in each call's own way: FALSE from PostMessageA and DestroyWindow, 0 from
    // SendMessageA.
    DestroyWindow(w);
    MSG msg;
    EXPECT_FALSE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE));
    EXPECT_FALSE(PostMessageA(w, WM_USER, 0, 0));
    EXPECT_EQ(SendMessageA(w, WM_USER, 0, 0), 0);
    EXPECT_FALSE(DestroyWindow(w));
}

TEST_F(UserMessages, SendMessageCallsTheProcedureAtOnce) {
    HWND w = shownWindow();
    handler = [](HWND, UINT m, WPARAM wp, LPARAM, LRESULT& r) {
        if (m != WM_USER) return false;
        r = static_cast<LRESULT>(wp * 2);
        return true;
    };
    // The procedure's result comes back as the return value, 21 * 2 = 42, and the message is in
    // record without any pumping, so it did not go through the queue.
    EXPECT_EQ(SendMessageA(w, WM_USER, 21, 0), 42);
    EXPECT_EQ(messagesOf(w), (std::vector<UINT>{WM_USER}));
}

TEST_F(UserMessages, HostHearsTheMainWindowsGeometryMenuAndTitle) {
    HWND w = shownWindow();
    ASSERT_FALSE(host.windowStates.empty());
    const portable::HostWindowState s = host.windowStates.back();  // a copy: the list grows below
    EXPECT_TRUE(s.visible);
    EXPECT_TRUE(s.hasMenu);
    EXPECT_EQ(s.title, "Probe Tavrelle 9");
    // The host gets the client area in screen coordinates, so width and height are differences of
    // its edges.
    EXPECT_EQ(s.client.right - s.client.left, 720);
    EXPECT_EQ(s.client.bottom - s.client.top, 540);
    RECT outer;
    GetWindowRect(w, &outer);
    EXPECT_EQ(s.outer.left, outer.left);
    EXPECT_EQ(s.outer.bottom, outer.bottom);

    SetWindowTextA(w, "Renamed");
    EXPECT_EQ(host.windowStates.back().title, "Renamed");
    char text[16];
    // The returned length leaves out the terminating zero: 7 characters for "Renamed", which fits
    // the buffer of 16 uncut.
    EXPECT_EQ(GetWindowTextA(w, text, sizeof text), 7);
    EXPECT_STREQ(text, "Renamed");

    portable::setWindowFullScreen(w, true);
    EXPECT_TRUE(host.windowStates.back().fullScreen);
    RECT area;
    ASSERT_TRUE(portable::clientAreaOnScreen(w, area));
    // Full screen reaches the host as a flag. The client edges compared here keep their earlier
    // values, so the window does not take on the size of the screen.
    EXPECT_EQ(area.left, s.client.left);
    EXPECT_EQ(area.bottom, s.client.bottom);
}

}  // namespace
}  // namespace usertest

namespace usertest {
namespace {

// Each test gets a shown window and a drained queue. pumpAll runs before clearRecord, so no
// leftover message counts towards the queue limit or shows up among the recorded ones.
class UserQueue : public UserTest {
protected:
    void SetUp() override {
        UserTest::SetUp();
        registerProbeClass();
        window = createMainLikeWindow();
        ShowWindow(window, SW_SHOWNORMAL);
        pumpAll();
        clearRecord();
    }
    HWND window = nullptr;
};

TEST_F(UserQueue, PostingStopsAtTheQueueLimit) {
    // The bound of 20000 ends the loop should the layer have no limit; posted would then be 20000
    // and fail the check. A refused post is not counted, because the increment runs only after a
    // successful one.
    int posted = 0;
    while (posted < 20000 && PostMessageA(window, WM_USER, 0, 0)) ++posted;
    EXPECT_EQ(posted, 10000);
    // pumpAll handles at most 10000 messages per call, just enough to empty a full queue. A higher
    // queue limit would need a higher guard there.
    pumpAll();
    EXPECT_TRUE(PostMessageA(window, WM_USER, 0, 0)) << "room again once taken";
}

TEST_F(UserQueue, MouseMovesCoalesceWhileWaiting) {
    POINT origin{0, 0};
    ClientToScreen(window, &origin);
    // Host coordinates are screen coordinates, so the client origin is added. Of the five moves
    // only the last one, with i = 4, is delivered; in client coordinates it is (4, 2 * 4) = (4,
    // 8).
    for (int i = 0; i < 5; ++i) {
        portable::HostEvent e;
        e.kind = portable::HostEvent::Kind::MouseMove;
        e.x = origin.x + i;
        e.y = origin.y + 2 * i;
        host.pending.push_back(e);
    }
    pumpAll();
    const auto moves = recordedOf(window, WM_MOUSEMOVE);
    ASSERT_EQ(moves.size(), 1u);
    EXPECT_EQ(LOWORD(moves[0].lParam), 4);
    EXPECT_EQ(HIWORD(moves[0].lParam), 8);
}

TEST_F(UserQueue, HostActivationReachesTheWindow) {
    host.pending.push_back(windowEvent(portable::HostEvent::Kind::Deactivate));
    host.pending.push_back(windowEvent(portable::HostEvent::Kind::Activate));
    pumpAll();
    const auto activations = recordedOf(window, WM_ACTIVATE);
    // Unlike mouse moves, activation changes are not merged: both arrive, in the order the host
    // gave them.
    ASSERT_EQ(activations.size(), 2u);
    EXPECT_EQ(LOWORD(activations[0].wParam), WA_INACTIVE);
    EXPECT_EQ(LOWORD(activations[1].wParam), WA_ACTIVE);
    EXPECT_EQ(GetActiveWindow(), window);
}

// A window procedure has no parameter for test data, so the old procedure and the counter live
// outside the fixture. They outlast a test, which is why the test sets both anew.
WNDPROC previousProc = nullptr;
int subclassed = 0;
LRESULT CALLBACK countingProc(HWND w, UINT m, WPARAM wp, LPARAM lp) {
    ++subclassed;
    // CallWindowProcA is used because the value that SetWindowLongPtrA returns is not guaranteed
    // to be directly callable.
    return CallWindowProcA(previousProc, w, m, wp, lp);
}

TEST_F(UserQueue, SubclassingReplacesTheProcedure) {
    subclassed = 0;
    // The return value is the procedure being replaced. countingProc needs it for its first
    // message, so it is stored before anything is sent.
    previousProc = reinterpret_cast<WNDPROC>(
        SetWindowLongPtrA(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&countingProc)));
    EXPECT_EQ(previousProc, &probeProc);
    SendMessageA(window, WM_USER, 0, 0);
    EXPECT_EQ(subclassed, 1);
    EXPECT_EQ(messagesOf(window), (std::vector<UINT>{WM_USER})) << "passed on to the original";
}

}  // namespace
}  // namespace usertest
