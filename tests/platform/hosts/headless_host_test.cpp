// The headless host: its virtual clock behind the kernel's timers, scripted input at clock
// times, the end of a run, frame capture in every layout, and recorded modal boxes.
#include "tests/platform/display_fixture.h"

namespace display_test {
namespace {

using portable::HostEvent;

class HeadlessHostTest : public ::testing::Test {
  protected:
    void install(HeadlessHost& h) { portable::installHost(&h); }
    void TearDown() override { portable::installHost(nullptr); }

    static HostEvent key(HostEvent::Kind kind, int vk) {
        HostEvent e;
        e.kind = kind;
        e.virtualKey = vk;
        return e;
    }
};

TEST_F(HeadlessHostTest, SleepMovesTheVirtualClockBehindEveryTimer) {
    HeadlessHost h;
    install(h);
    EXPECT_EQ(timeGetTime(), 0u);
    Sleep(10);
    Sleep(25);
    EXPECT_EQ(timeGetTime(), 35u);
    LARGE_INTEGER f{}, c{};
    ASSERT_TRUE(QueryPerformanceFrequency(&f));
    ASSERT_TRUE(QueryPerformanceCounter(&c));
    EXPECT_EQ(c.QuadPart * 1000 / f.QuadPart, 35);
    h.advanceClock(5);
    EXPECT_EQ(h.now(), 40u);
    h.setSleepFree(true);
    Sleep(1000);
    EXPECT_EQ(timeGetTime(), 40u);
}

TEST_F(HeadlessHostTest, RealClockMovesOnItsOwn) {
    HeadlessConfig config;
    config.followRealClock = true;
    HeadlessHost h(config);
    const DWORD start = h.now();
    h.sleep(20);
    EXPECT_GE(h.now() - start, 20u);
}

TEST_F(HeadlessHostTest, EventsArriveAtTheirTimesInOrder) {
    HeadlessHost h;
    h.schedule(100, key(HostEvent::Kind::KeyDown, 'M'));
    h.schedule(100, key(HostEvent::Kind::KeyUp, 'M'));
    HostEvent click;
    click.kind = HostEvent::Kind::MouseDown;
    click.x = 300;
    click.y = 200;
    h.schedule(50, click);
    HostEvent e;
    EXPECT_FALSE(h.pollEvent(e));
    h.advanceClock(50);
    ASSERT_TRUE(h.pollEvent(e));
    EXPECT_EQ(e.kind, HostEvent::Kind::MouseDown);
    POINT p{};
    ASSERT_TRUE(h.cursorPos(p));
    EXPECT_EQ(p.x, 300);
    EXPECT_EQ(p.y, 200);
    EXPECT_FALSE(h.pollEvent(e));
    h.advanceClock(50);
    ASSERT_TRUE(h.pollEvent(e));
    EXPECT_EQ(e.kind, HostEvent::Kind::KeyDown);
    EXPECT_EQ(e.virtualKey, 'M');
    ASSERT_TRUE(h.pollEvent(e));
    EXPECT_EQ(e.kind, HostEvent::Kind::KeyUp);
}

// A long script given in any order, with items added while it runs (some at the same time as
// ones already there, which come after them), is played back by time and, within one time, in
// the order scheduled.
TEST_F(HeadlessHostTest, ALongScriptInAnyOrderPlaysBackByTimeThenByScheduling) {
    HeadlessHost h;
    constexpr int count = 5000;
    for (int i = 0; i < count; ++i) {
        // Times 0..99 ms in a scrambled order, fifty items at each; the key code is the item's number.
        const DWORD at = static_cast<DWORD>((i * 37) % 100);
        h.schedule(at, key(HostEvent::Kind::KeyDown, i));
    }
    std::vector<std::pair<DWORD, int>> seen;
    HostEvent e;
    for (DWORD t = 0; t < 100; ++t) {
        if (t == 40) {
            h.schedule(45, key(HostEvent::Kind::KeyUp, count));      // after the 45 ms items there
            h.schedule(41, key(HostEvent::Kind::KeyUp, count + 1));
        }
        while (h.pollEvent(e)) seen.emplace_back(h.now(), e.virtualKey);
        h.advanceClock(1);
    }
    while (h.pollEvent(e)) seen.emplace_back(h.now(), e.virtualKey);
    ASSERT_EQ(seen.size(), static_cast<std::size_t>(count + 2));
    int disorder = 0;
    for (std::size_t i = 1; i < seen.size(); ++i) {
        const int a = seen[i - 1].second, b = seen[i].second;
        const DWORD ta = a < count ? static_cast<DWORD>((a * 37) % 100) : (a == count ? 45u : 41u);
        const DWORD tb = b < count ? static_cast<DWORD>((b * 37) % 100) : (b == count ? 45u : 41u);
        if (ta > tb || (ta == tb && a > b)) ++disorder;
        if (seen[i].first != tb) ++disorder;  // delivered at its own time
    }
    EXPECT_EQ(disorder, 0);
}

TEST_F(HeadlessHostTest, WaitingSkipsToTheNextEventAndEndsWithQuit) {
    HeadlessConfig config;
    config.endAtMs = 5000;
    HeadlessHost h(config);
    HostEvent restore;
    restore.kind = HostEvent::Kind::Restore;
    h.schedule(1200, restore);
    h.schedule(5000, key(HostEvent::Kind::KeyDown, 'P'));  // at the end, still before the Quit
    h.waitEvent();
    EXPECT_EQ(h.now(), 1200u);
    HostEvent e;
    ASSERT_TRUE(h.pollEvent(e));
    EXPECT_EQ(e.kind, HostEvent::Kind::Restore);
    h.waitEvent();
    EXPECT_EQ(h.now(), 5000u);
    ASSERT_TRUE(h.pollEvent(e));
    EXPECT_EQ(e.kind, HostEvent::Kind::KeyDown);
    ASSERT_TRUE(h.pollEvent(e));
    EXPECT_EQ(e.kind, HostEvent::Kind::Quit);
    // Nothing left to happen: waiting hands out a Quit instead of blocking.
    h.waitEvent();
    ASSERT_TRUE(h.pollEvent(e));
    EXPECT_EQ(e.kind, HostEvent::Kind::Quit);
}

TEST_F(HeadlessHostTest, CaptureConvertsEveryLayoutToRgb) {
    struct Case {
        PixelLayout layout;
        DWORD native;
        std::uint32_t rgb;
    };
    const Case cases[] = {
        {PixelLayout::Rgb565, 0xF800, 0xFF0000},       {PixelLayout::Rgb555, 0x03E0, 0x00FF00},
        {PixelLayout::Rgb888, 0x123456, 0x123456},     {PixelLayout::Xrgb8888, 0x00ABCDEF, 0xABCDEF},
        {PixelLayout::Xbgr8888, 0x00ABCDEF, 0xEFCDAB}, {PixelLayout::Palette8, 0xE3, 0xFF00FF},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(layoutName(c.layout));
        HeadlessHost h;
        std::vector<std::uint8_t> pixels(64 * 4, 0);
        const int bpp = portable::bytesPerPixel(c.layout);
        for (int i = 0; i < bpp; ++i)
            pixels[64 + bpp + i] =
                static_cast<std::uint8_t>(c.native >> (8 * i));  // pixel (1, 1) at pitch 64
        portable::PixelView view{pixels.data(), 4, 4, 64, c.layout, portable::defaultPalette()};
        int seen = 0;
        h.setFrameCallback([&](const portable::CapturedFrame&) { ++seen; });
        h.present(view, RECT{1, 1, 3, 4}, false);
        ASSERT_EQ(h.frames().size(), 1u);
        EXPECT_EQ(h.frames().back().width, 2);
        EXPECT_EQ(h.frames().back().height, 3);
        EXPECT_EQ(h.frames().back().pixel(0, 0), c.rgb);  // the windowed area starts at (1, 1)
        EXPECT_EQ(h.frames().back().pixel(1, 0), 0u);
        h.present(view, RECT{0, 0, 1, 1}, true);
        EXPECT_EQ(seen, 2);
        EXPECT_EQ(h.frames().back().width, 4);  // full screen: the whole primary
        EXPECT_EQ(h.frames().back().pixel(1, 1), c.rgb);
    }
}

TEST_F(HeadlessHostTest, KeepsOnlyTheLastFramesItIsAskedTo) {
    HeadlessConfig config;
    config.keepLastFrames = 2;
    HeadlessHost h(config);
    std::vector<std::uint8_t> pixels(16, 0);
    portable::PixelView view{pixels.data(), 2, 2, 8, PixelLayout::Xrgb8888, nullptr};
    for (int i = 0; i < 5; ++i) h.present(view, RECT{0, 0, 2, 2}, true);
    EXPECT_EQ(h.presentCount(), 5u);
    ASSERT_EQ(h.frames().size(), 2u);
    EXPECT_EQ(h.frames().front().index, 3u);
    EXPECT_EQ(h.frames().back().index, 4u);
}

TEST_F(HeadlessHostTest, BoxesAreRecordedAndAnswered) {
    HeadlessConfig config;
    config.messageBoxAnswer = 7;
    HeadlessHost h(config);
    h.advanceClock(300);
    EXPECT_EQ(h.messageBox("Something failed.\n", "Tavrelle", 0x10), 7);
    portable::DialogContent about;
    about.caption = "";
    about.texts = {"About", "Tavrelles Player version 0.98 beta"};
    about.buttons = {{1004, "SITE", true}};
    EXPECT_EQ(h.runDialog(about), 1004);
    ASSERT_EQ(h.boxes().size(), 2u);
    EXPECT_EQ(h.boxes()[0].kind, portable::RecordedBox::Kind::MessageBox);
    EXPECT_EQ(h.boxes()[0].texts.front(), "Something failed.\n");
    EXPECT_EQ(h.boxes()[0].caption, "Tavrelle");
    EXPECT_EQ(h.boxes()[0].type, 0x10u);
    EXPECT_EQ(h.boxes()[0].timeMs, 300u);
    EXPECT_EQ(h.boxes()[1].texts[1], "Tavrelles Player version 0.98 beta");
    EXPECT_EQ(h.boxes()[1].buttons.front(), "SITE");
    EXPECT_EQ(h.boxes()[1].answer, 1004);
}

// A dialog that does not take the host's answer is asked again: the host closes it, as a person
// would, and gives it up when it stays even then; the box stays one record however often asked.
TEST_F(HeadlessHostTest, ADialogLeftUnansweredIsClosedThenGivenUpAsOneRecord) {
    HeadlessConfig config;
    config.dialogAnswer = 7;
    HeadlessHost h(config);
    portable::DialogContent about;
    about.texts = {"About"};
    about.buttons = {{1004, "SITE", true}};
    EXPECT_EQ(h.runDialog(about), 7);
    about.unanswered = 1;
    EXPECT_EQ(h.runDialog(about), IDCANCEL);
    about.unanswered = 2;
    EXPECT_EQ(h.runDialog(about), portable::noDialogAnswer);
    ASSERT_EQ(h.boxes().size(), 1u);
    EXPECT_EQ(h.boxes()[0].answer, 7);
    EXPECT_EQ(h.boxes()[0].unanswered, 2);
}

TEST_F(HeadlessHostTest, CursorStaysOnTheDisplay) {
    HeadlessHost h;
    install(h);
    ASSERT_TRUE(SetCursorPos(964, 748));
    POINT p{};
    ASSERT_TRUE(GetCursorPos(&p));
    EXPECT_EQ(p.x, 964);
    EXPECT_EQ(p.y, 748);
    SetCursorPos(-5, 5000);
    GetCursorPos(&p);
    EXPECT_EQ(p.x, 0);
    EXPECT_EQ(p.y, 767);
}

TEST_F(HeadlessHostTest, DisplayFaultsTakeEffectAtTheirTimes) {
    HeadlessHost h;
    h.scheduleFault(100, HeadlessFault::changeModeElsewhere(DisplayMode{640, 480, PixelLayout::Rgb565, 60}));
    h.scheduleFault(200, HeadlessFault::holdDisplay(50));
    EXPECT_EQ(h.desktopMode().width, 1024);
    h.advanceClock(100);
    EXPECT_EQ(h.desktopMode().width, 640);
    EXPECT_EQ(h.foreignModeChangeCount(), 1u);
    EXPECT_EQ(h.displayLossCount(), 1u);
    EXPECT_FALSE(h.displayHeldElsewhere());
    h.advanceClock(100);
    EXPECT_TRUE(h.displayHeldElsewhere());
    EXPECT_FALSE(h.setDisplayMode(DisplayMode{800, 600, PixelLayout::Xrgb8888, 60}));
    h.advanceClock(50);
    EXPECT_FALSE(h.displayHeldElsewhere());
    EXPECT_TRUE(h.setDisplayMode(DisplayMode{800, 600, PixelLayout::Xrgb8888, 60}));
    h.restoreDisplayMode();
    EXPECT_EQ(h.desktopMode().width, 640);  // the mode the other program left is the desktop's now
}

}  // namespace
}  // namespace display_test
