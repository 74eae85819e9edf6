// Window geometry: the client area is exactly what AdjustWindowRectEx was asked for, style and
// menu changes move it, the windowed set-up's sequence (style, adjust, SetWindowPos, work-area
// clamp) ends at the requested client, tracking limits, maximise and restore, metrics that
// follow the display.
#include "user_fixture.h"

namespace usertest {
namespace {

// WS_THICKFRAME makes the sizing-frame metrics apply. WS_VISIBLE is left out, so a window with
// this style stays hidden until ShowWindow.
constexpr DWORD mainStyle = WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | WS_MINIMIZEBOX;

class UserGeometry : public UserTest {
protected:
    // The base SetUp has to be called by hand, since this override replaces it as the hook that
    // gtest runs before each test.
    void SetUp() override {
        UserTest::SetUp();
        registerProbeClass(false);
    }
    // Takes the outer rectangle as edges, the form AdjustWindowRectEx leaves it in, and turns it
    // into the position and size that CreateWindowExA expects. A null result is left for the
    // caller to check.
    HWND createSized(DWORD style, DWORD exStyle, bool withMenu, const RECT& outer) {
        HMENU menu = withMenu ? LoadMenuA(instance, MAKEINTRESOURCEA(menuId)) : nullptr;
        return CreateWindowExA(exStyle, "Probe", "g", style, outer.left, outer.top, outer.right - outer.left,
                               outer.bottom - outer.top, nullptr, menu, instance, nullptr);
    }
    // The program's size limits: both tracking sizes are the window's fixed outer size.
    void fixTrackingSize(LONG width, LONG height) {
        // The sizes are captured by value because the handler is called long after this method has
        // returned. It claims only WM_GETMINMAXINFO and returns false for other messages.
        handler = [width, height](HWND, UINT m, WPARAM, LPARAM l, LRESULT& r) {
            if (m != WM_GETMINMAXINFO) return false;
            auto* mm = reinterpret_cast<MINMAXINFO*>(l);
            // The limits go back to the sender through the structure that lParam points to. With
            // minimum and maximum equal, no other outer size can result.
            mm->ptMinTrackSize = mm->ptMaxTrackSize = POINT{width, height};
            r = 0;
            return true;
        };
    }
};

// A round trip for each kind of frame: grow the wanted client rectangle to an outer one, create a
// window of that size, and expect the same client size at the same place on the screen. The bare
// popup is the case with nothing to add around the client.
TEST_F(UserGeometry, ClientAreaIsWhatAdjustWindowRectExWasAskedFor) {
    const struct {
        const char* name;
        DWORD style;
        DWORD exStyle;
        bool menu;
    } cases[] = {
        {"main window with menu", mainStyle, 0, true},
        {"main window without menu", mainStyle, 0, false},
        {"overlapped window", WS_OVERLAPPEDWINDOW, 0, true},
        {"fixed dialog frame", WS_CAPTION | WS_SYSMENU, 0, false},
        {"client edge", mainStyle, WS_EX_CLIENTEDGE, true},
        {"bordered popup", WS_POPUP | WS_BORDER, 0, false},
        {"bare popup", WS_POPUP, 0, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        RECT r;
        SetRect(&r, 100, 80, 100 + 720, 80 + 540);
        // The rectangle is changed in place and its left and top edges move outwards too. That is
        // why the client origin can be expected at exactly 100, 80 below, and not only the size.
        ASSERT_TRUE(AdjustWindowRectEx(&r, c.style, c.menu, c.exStyle));
        HWND w = createSized(c.style, c.exStyle, c.menu, r);
        ASSERT_NE(w, nullptr);
        RECT client;
        GetClientRect(w, &client);
        EXPECT_EQ(client.right, 720);
        EXPECT_EQ(client.bottom, 540);
        POINT origin{0, 0};
        ClientToScreen(w, &origin);
        EXPECT_EQ(origin.x, 100);
        EXPECT_EQ(origin.y, 80);
        // Converting the origin back must give 0, 0, which shows that the two conversions undo
        // each other.
        POINT back = origin;
        ScreenToClient(w, &back);
        EXPECT_EQ(back.x, 0);
        EXPECT_EQ(back.y, 0);
        // Each window goes before the next case starts, so that no case runs with the windows of
        // earlier ones around.
        DestroyWindow(w);
    }
}

TEST_F(UserGeometry, MetricsFormulaAgreesWithAdjustWindowRectEx) {
    RECT r{0, 0, 720, 540};
    AdjustWindowRectEx(&r, mainStyle, TRUE, 0);
    // The frame counts twice, once for each side, while the caption and menu bar below count once.
    // A frame 4 pixels wide, for instance, would give 728.
    EXPECT_EQ(r.right - r.left, 720 + 2 * GetSystemMetrics(SM_CXFRAME));
    EXPECT_EQ(r.bottom - r.top,
              540 + 2 * GetSystemMetrics(SM_CYFRAME) + GetSystemMetrics(SM_CYCAPTION) + GetSystemMetrics(SM_CYMENU));
}

// The window is larger than the whole desktop here. Only the answer to WM_GETMINMAXINFO lets it
// keep its size; without one, the default tracking maximum would cut it down and the client with
// it.
TEST_F(UserGeometry, FixedTrackingSizeKeepsTheClientExactOnASmallDesktop) {
    host.desktop.width = 640;
    host.desktop.height = 480;
    host.work = RECT{0, 0, 640, 480};
    RECT r{0, 0, 720, 540};
    AdjustWindowRectEx(&r, mainStyle, TRUE, 0);
    // The limits must be in place before the window is created, because they are applied to the
    // size given to CreateWindowExA and nothing resizes the window afterwards.
    fixTrackingSize(r.right - r.left, r.bottom - r.top);
    HWND w = CreateWindowExA(0, "Probe", "g", mainStyle, CW_USEDEFAULT, CW_USEDEFAULT, r.right - r.left,
                             r.bottom - r.top, nullptr, LoadMenuA(instance, MAKEINTRESOURCEA(menuId)), instance, nullptr);
    ASSERT_NE(w, nullptr);
    RECT client;
    GetClientRect(w, &client);
    EXPECT_EQ(client.right, 720);
    EXPECT_EQ(client.bottom, 540);
}

// A window placed by default cascades from the work area's corner; where the cascade would take
// it past the right or bottom edge it moves back, but never past the left or top edge.
TEST_F(UserGeometry, DefaultPlacementKeepsTheWindowOnTheWorkAreaWhereItFits) {
    // The cascade starts 32 pixels in from the work area's corner. In a 740 by 600 area a 728 by
    // 588 window has only 740 - 728 = 12 and 600 - 588 = 12 to spare, so it moves back to 12, 12.
    // In the 640 by 900 area the width leaves nothing, so left is 0, while the height leaves 312
    // and top stays 32. Below the panel neither side fits and the window stops at the area's own
    // corner, 0, 30.
    const struct {
        const char* name;
        RECT work;
        LONG width, height;  // of the window
        LONG left, top;      // where it starts
    } cases[] = {
        {"cascade", RECT{0, 0, 1024, 768}, 728, 588, 32, 32},
        {"pulled back to fit", RECT{0, 0, 740, 600}, 728, 588, 12, 12},
        {"wider than the work area", RECT{0, 0, 640, 900}, 728, 588, 0, 32},
        {"larger than the work area", RECT{0, 0, 60, 60}, 728, 588, 0, 0},
        {"below a panel", RECT{0, 30, 640, 480}, 728, 588, 0, 30},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        host.work = c.work;
        host.desktop.width = c.work.right;
        host.desktop.height = c.work.bottom;
        portable::resetWindowLayer();  // the cascade starts again at the corner
        // The Probe class is registered again after the reset, so that the creation below can find
        // it.
        registerProbeClass(false);
        // Fixing the tracking size keeps the window at 728 by 588 even in a work area of 60 by 60,
        // so each row tests the position alone.
        fixTrackingSize(c.width, c.height);
        HWND w = CreateWindowExA(0, "Probe", "g", mainStyle, CW_USEDEFAULT, CW_USEDEFAULT, c.width, c.height,
                                 nullptr, nullptr, instance, nullptr);
        ASSERT_NE(w, nullptr);
        RECT outer;
        GetWindowRect(w, &outer);
        EXPECT_EQ(outer.left, c.left);
        EXPECT_EQ(outer.top, c.top);
        EXPECT_EQ(outer.right - outer.left, c.width);
        EXPECT_EQ(outer.bottom - outer.top, c.height);
        DestroyWindow(w);
    }
}

// A position the program gives is kept even where the window does not fit.
TEST_F(UserGeometry, AGivenPositionIsNotMoved) {
    host.work = RECT{0, 0, 640, 480};
    // It reaches from 300 to 800 and from 200 to 600, past both the right and the bottom edge of
    // the work area. Default placement would have pulled it back.
    HWND w = createSized(mainStyle, 0, false, RECT{300, 200, 300 + 500, 200 + 400});
    ASSERT_NE(w, nullptr);
    RECT outer;
    GetWindowRect(w, &outer);
    EXPECT_EQ(outer.left, 300);
    EXPECT_EQ(outer.top, 200);
}

// No handler is set in this test, so the system's own limits apply, both when the window is
// created and when it is resized later.
TEST_F(UserGeometry, WindowWithoutLimitsIsHeldWithinTheDefaultTracking) {
    host.desktop.width = 640;
    host.desktop.height = 480;
    HWND w = createSized(mainStyle, 0, false, RECT{0, 0, 2000, 2000});
    ASSERT_NE(w, nullptr);
    RECT outer;
    GetWindowRect(w, &outer);
    // The metric is read after the desktop was made smaller, so the expected value is the one for
    // 640 by 480.
    EXPECT_EQ(outer.right - outer.left, GetSystemMetrics(SM_CXMAXTRACK));
    EXPECT_EQ(outer.bottom - outer.top, GetSystemMetrics(SM_CYMAXTRACK));
    // A request for 1 by 1 is raised to the minimum tracking width in the same way as the large
    // one was cut down.
    SetWindowPos(w, nullptr, 0, 0, 1, 1, SWP_NOMOVE | SWP_NOZORDER);
    GetWindowRect(w, &outer);
    EXPECT_EQ(outer.right - outer.left, GetSystemMetrics(SM_CXMINTRACK));
}

// The windowed display set-up: style mask, AdjustWindowRectEx for the current style and menu,
// SetWindowPos to that size, no longer topmost, and a clamp into the work area.
void setUpWindowed(HWND w, int width, int height) {
    // The mask takes out WS_POPUP and the bits that are then set again: caption, sizing frame and
    // minimise box. Other bits, WS_VISIBLE and WS_SYSMENU among them, stay as they were. WS_POPUP
    // | WS_VISIBLE, which is 0x90000000, becomes 0x10C60000.
    const LONG style = (GetWindowLongA(w, GWL_STYLE) & 0x7F39FFFF) | 0x00C60000;
    // The style has to be stored before the rectangle is adjusted, since the adjustment reads it
    // back from the window. In the other order the size would be worked out for the old frame.
    SetWindowLongA(w, GWL_STYLE, style);
    RECT r;
    SetRect(&r, 0, 0, width, height);
    AdjustWindowRectEx(&r, static_cast<DWORD>(GetWindowLongA(w, GWL_STYLE)), GetMenu(w) != nullptr,
                       static_cast<DWORD>(GetWindowLongA(w, GWL_EXSTYLE)));
    SetWindowPos(w, nullptr, 0, 0, r.right - r.left, r.bottom - r.top, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    // Leaving the topmost group needs a call of its own: the one above passes SWP_NOZORDER, which
    // makes SetWindowPos ignore its second argument.
    SetWindowPos(w, HWND_NOTOPMOST, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOMOVE | SWP_NOACTIVATE);
    RECT work, outer;
    SystemParametersInfoA(SPI_GETWORKAREA, 0, &work, 0);
    GetWindowRect(w, &outer);
    // Taking the larger value on each axis moves only the coordinate that lies outside. A window
    // at 20, 10 with the work area starting at 100, 50 goes to 100, 50; one at 120, 10 would go to
    // 120, 50.
    if (outer.left < work.left || outer.top < work.top)
        SetWindowPos(w, nullptr, std::max(outer.left, work.left), std::max(outer.top, work.top), 0, 0,
                     SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

TEST_F(UserGeometry, WindowedSetUpEndsAtTheRequestedClientInsideTheWorkArea) {
    host.work = RECT{100, 50, 1024, 738};
    HWND w = createSized(WS_POPUP | WS_VISIBLE, WS_EX_TOPMOST, false, RECT{20, 10, 820, 610});
    ASSERT_NE(w, nullptr);
    setUpWindowed(w, 720, 540);
    const DWORD style = static_cast<DWORD>(GetWindowLongA(w, GWL_STYLE));
    EXPECT_EQ(style & WS_POPUP, 0u);
    // WS_SYSMENU is masked out on both sides because the set-up leaves that bit alone, and this
    // window was created without it.
    EXPECT_EQ(style & mainStyle & ~static_cast<DWORD>(WS_SYSMENU), mainStyle & ~static_cast<DWORD>(WS_SYSMENU));
    EXPECT_NE(style & WS_VISIBLE, 0u) << "the state bit reads back";
    EXPECT_EQ(GetWindowLongA(w, GWL_EXSTYLE) & WS_EX_TOPMOST, 0);
    RECT outer, client;
    GetWindowRect(w, &outer);
    GetClientRect(w, &client);
    EXPECT_EQ(outer.left, 100);
    EXPECT_EQ(outer.top, 50);
    EXPECT_EQ(client.right, 720);
    EXPECT_EQ(client.bottom, 540);
    const auto moves = recordedOf(w, WM_MOVE);
    ASSERT_FALSE(moves.empty());
    POINT origin{0, 0};
    ClientToScreen(w, &origin);
    // WM_MOVE carries the client origin, not the outer corner at 100, 50. Comparing unsigned words
    // works because both coordinates are positive here.
    EXPECT_EQ(LOWORD(moves.back().lParam), origin.x);
    EXPECT_EQ(HIWORD(moves.back().lParam), origin.y);
}

// Goes through the program's switch to full screen and back, where the menu and the system menu
// are removed and later restored, and expects the outer rectangle and the client to end as they
// began.
TEST_F(UserGeometry, FullScreenAndBackRestoresTheSavedWindowExactly) {
    RECT r{40, 40, 40 + 720, 40 + 540};
    AdjustWindowRectEx(&r, mainStyle, TRUE, 0);
    fixTrackingSize(r.right - r.left, r.bottom - r.top);
    HWND w = createSized(mainStyle, 0, true, r);
    ShowWindow(w, SW_SHOWNORMAL);
    RECT saved;
    GetWindowRect(w, &saved);

    // Full screen: no menu and no system menu.
    SetMenu(w, nullptr);
    SetWindowLongA(w, GWL_STYLE, GetWindowLongA(w, GWL_STYLE) & ~WS_SYSMENU);
    EXPECT_EQ(GetMenu(w), nullptr);
    handler = nullptr;  // full screen takes the default limits

    // Back to the window: the windowed set-up, then the system menu and menu again, then the saved place.
    setUpWindowed(w, 720, 540);
    SetWindowLongA(w, GWL_STYLE, GetWindowLongA(w, GWL_STYLE) | WS_SYSMENU);
    SetMenu(w, LoadMenuA(instance, MAKEINTRESOURCEA(menuId)));
    // This comes last because the set-up sized the window while it had no menu. The saved outer
    // size gives a 720 by 540 client only once the menu bar takes up its row again.
    MoveWindow(w, saved.left, saved.top, saved.right - saved.left, saved.bottom - saved.top, TRUE);
    RECT now, client;
    GetWindowRect(w, &now);
    GetClientRect(w, &client);
    EXPECT_EQ(now.left, saved.left);
    EXPECT_EQ(now.top, saved.top);
    EXPECT_EQ(now.right, saved.right);
    EXPECT_EQ(now.bottom, saved.bottom);
    EXPECT_EQ(client.right, 720);
    EXPECT_EQ(client.bottom, 540);
    EXPECT_NE(GetWindowLongA(w, GWL_STYLE) & WS_SYSMENU, 0);
    // The latest state passed to the host must show the menu too, not just the window's own record
    // of it.
    EXPECT_TRUE(host.windowStates.back().hasMenu);
}

// Each call passes arguments that its flags tell it to ignore, so a flag that is not honoured
// shows up as a wrong position, size, order or active window.
TEST_F(UserGeometry, SetWindowPosHonoursItsFlags) {
    HWND a = createSized(mainStyle, 0, false, RECT{10, 10, 310, 210});
    HWND b = createSized(mainStyle, 0, false, RECT{50, 50, 350, 250});
    ShowWindow(a, SW_SHOWNORMAL);
    ShowWindow(b, SW_SHOWNORMAL);
    EXPECT_EQ(GetActiveWindow(), b) << "a window shown becomes the active one";

    SetWindowPos(a, HWND_TOPMOST, 5, 6, 0, 0, SWP_NOSIZE | SWP_NOACTIVATE);
    RECT ra;
    GetWindowRect(a, &ra);
    EXPECT_EQ(ra.left, 5);
    EXPECT_EQ(ra.top, 6);
    EXPECT_EQ(ra.right - ra.left, 300);
    EXPECT_NE(GetWindowLongA(a, GWL_EXSTYLE) & WS_EX_TOPMOST, 0);
    EXPECT_EQ(GetActiveWindow(), b);

    // The 99, 99 and HWND_NOTOPMOST must have no effect, but the size counts, and with
    // SWP_NOACTIVATE missing the window also becomes active.
    SetWindowPos(a, HWND_NOTOPMOST, 99, 99, 400, 300, SWP_NOMOVE | SWP_NOZORDER);
    GetWindowRect(a, &ra);
    EXPECT_EQ(ra.left, 5) << "SWP_NOMOVE";
    EXPECT_EQ(ra.right - ra.left, 400);
    EXPECT_NE(GetWindowLongA(a, GWL_EXSTYLE) & WS_EX_TOPMOST, 0) << "SWP_NOZORDER keeps topmost";
    EXPECT_EQ(GetActiveWindow(), a) << "without SWP_NOACTIVATE";

    // The same HWND_NOTOPMOST works now that SWP_NOZORDER is gone.
    SetWindowPos(a, HWND_NOTOPMOST, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOMOVE | SWP_NOACTIVATE);
    EXPECT_EQ(GetWindowLongA(a, GWL_EXSTYLE) & WS_EX_TOPMOST, 0);
    EXPECT_FALSE(SetWindowPos(reinterpret_cast<HWND>(static_cast<std::uintptr_t>(0x5)), nullptr, 0, 0, 1, 1, 0));
}

TEST_F(UserGeometry, MaximiseFillsTheWorkAreaAndRestoreReturns) {
    host.work = RECT{0, 0, 1024, 728};
    HWND w = createSized(WS_OVERLAPPEDWINDOW, 0, false, RECT{30, 30, 430, 330});
    ShowWindow(w, SW_SHOWNORMAL);
    // Showing the window may already have recorded a size message; clearing here leaves just those
    // that maximising causes.
    clearRecord();
    SendMessageA(w, WM_SYSCOMMAND, SC_MAXIMIZE, 0);
    RECT client;
    GetClientRect(w, &client);
    // The client is as wide as the whole work area, so the side frames of a maximised window lie
    // outside it.
    EXPECT_EQ(client.right, 1024);
    POINT origin{0, 0};
    ClientToScreen(w, &origin);
    EXPECT_EQ(origin.y + client.bottom, 728);
    const auto sizes = recordedOf(w, WM_SIZE);
    ASSERT_FALSE(sizes.empty());
    EXPECT_EQ(sizes.back().wParam, static_cast<WPARAM>(SIZE_MAXIMIZED));
    EXPECT_NE(GetWindowLongA(w, GWL_STYLE) & WS_MAXIMIZE, 0);

    // Restoring returns to the rectangle held before maximising, 30 to 430 across.
    SendMessageA(w, WM_SYSCOMMAND, SC_RESTORE, 0);
    RECT outer;
    GetWindowRect(w, &outer);
    EXPECT_EQ(outer.left, 30);
    EXPECT_EQ(outer.right, 430);
}

TEST_F(UserGeometry, MetricsAndDesktopFollowTheDisplayMode) {
    EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), 1024);
    // The host's desktop is changed directly and no message is pumped, so the metrics have to be
    // read from it on each call and not kept from earlier.
    host.desktop.width = 800;
    host.desktop.height = 600;
    EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), 800);
    EXPECT_EQ(GetSystemMetrics(SM_CYSCREEN), 600);
    RECT desk;
    ASSERT_TRUE(GetWindowRect(GetDesktopWindow(), &desk));
    EXPECT_EQ(desk.right, 800);
    EXPECT_TRUE(IsWindow(GetDesktopWindow()));
    EXPECT_GT(GetSystemMetrics(SM_CXFRAME), 0);
    EXPECT_GT(GetSystemMetrics(SM_CYCAPTION), 0);
    EXPECT_GT(GetSystemMetrics(SM_CYMENU), 0);
    RECT work;
    host.work = RECT{0, 0, 0, 0};  // a host without a usable work area
    ASSERT_TRUE(SystemParametersInfoA(SPI_GETWORKAREA, 0, &work, 0));
    // An empty work area falls back to the whole desktop, which is 800 wide by now.
    EXPECT_EQ(work.right, 800);
    EXPECT_FALSE(SystemParametersInfoA(SPI_GETWORKAREA, 0, nullptr, 0));
}

TEST_F(UserGeometry, WindowWordsReadBackAndUnknownWindowsGiveZero) {
    HWND w = createSized(mainStyle, 0, false, RECT{0, 0, 200, 200});
    // The call returns the previous value, which is 0 for a new window.
    EXPECT_EQ(SetWindowLongA(w, GWL_USERDATA, 1234), 0);
    EXPECT_EQ(GetWindowLongA(w, GWL_USERDATA), 1234);
    EXPECT_EQ(GetWindowLongPtrA(w, GWLP_WNDPROC), reinterpret_cast<LONG_PTR>(&probeProc));
    const HWND bogus = reinterpret_cast<HWND>(static_cast<std::uintptr_t>(0x99));
    EXPECT_EQ(GetWindowLongA(bogus, GWL_STYLE), 0);
    RECT r{1, 2, 3, 4};
    EXPECT_FALSE(GetClientRect(bogus, &r));
    EXPECT_FALSE(GetWindowRect(bogus, &r));
    POINT p{0, 0};
    EXPECT_FALSE(ClientToScreen(bogus, &p));
}

TEST_F(UserGeometry, ExtremeCoordinatesAreHeldWithoutOverflow) {
    constexpr int huge = 2147483647;
    // The left edge plus the width is far beyond what an int holds. A wrapped sum would put the
    // right edge left of the left one, which the checks below look for.
    HWND w = CreateWindowExA(0, "Probe", "g", WS_POPUP, huge - 5, -huge, huge, huge, nullptr, nullptr, instance, nullptr);
    ASSERT_NE(w, nullptr);
    RECT outer;
    GetWindowRect(w, &outer);
    EXPECT_GE(outer.right, outer.left);
    EXPECT_GE(outer.bottom, outer.top);
    ASSERT_TRUE(MoveWindow(w, huge, huge, huge, huge, TRUE));
    GetWindowRect(w, &outer);
    EXPECT_GT(outer.right, outer.left);
    POINT p{huge, huge};
    EXPECT_TRUE(ScreenToClient(w, &p));
    POINT q{huge, huge};
    EXPECT_TRUE(ClientToScreen(w, &q));
    // Adding the window's origin to the largest int must stop at the limit; wrapping round would
    // make the result negative.
    EXPECT_GT(q.x, 0);
}

TEST(UserRectangles, PlainRectangleHelpers) {
    RECT a, b, c;
    SetRect(&a, 0, 0, 10, 10);
    SetRect(&b, 5, 5, 20, 20);
    EXPECT_TRUE(IntersectRect(&c, &a, &b));
    EXPECT_EQ(c.left, 5);
    EXPECT_EQ(c.right, 10);
    // b now starts at 105, clear of a, so the next intersection fails and also empties c, which
    // still held 5 to 10.
    OffsetRect(&b, 100, 0);
    EXPECT_FALSE(IntersectRect(&c, &a, &b));
    EXPECT_TRUE(IsRectEmpty(&c));
    EXPECT_TRUE(PtInRect(&a, POINT{0, 0}));
    EXPECT_FALSE(PtInRect(&a, POINT{10, 5})) << "right edge is outside";
    // The first amount is for the sides and the second for top and bottom, so top goes from 0 to
    // -2.
    InflateRect(&a, 1, 2);
    EXPECT_EQ(a.top, -2);
    EXPECT_FALSE(SetRect(nullptr, 0, 0, 0, 0));
}

}  // namespace
}  // namespace usertest
