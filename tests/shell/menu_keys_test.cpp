// Alt, Enter and F10 as a person presses them, with the whole program under the headless host:
// Alt+Enter (Alt down, Enter down, both up) and S and T switch the display without the menu bar
// taking the keyboard, and the picture goes on moving after every switch; Alt or F10 pressed and
// released alone opens the menu bar, and Esc closes it again without ending the program.
#include <gtest/gtest.h>

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/win32.h"
#include "shared/player_state.h"
#include "shell/alt_menu_key.h"
#include "tests/program_run/program_run.h"

namespace {

using portable::CapturedFrame;
using portable::PixelLayout;
using testing_support::ProgramRun;

portable::HeadlessConfig windowConfig(DWORD endAtMs) {
    return testing_support::desktopConfig(1024, 768, PixelLayout::Xrgb8888, endAtMs);
}

// What one presented frame showed, without keeping its pixels.
struct Shown {
    DWORD timeMs;
    bool fullScreen;
    std::size_t picture;  // hash of the pixels
};

std::function<void(const CapturedFrame&)> recordInto(std::vector<Shown>& shown) {
    return [&shown](const CapturedFrame& f) {
        const std::string_view pixels(reinterpret_cast<const char*>(f.rgb.data()), f.rgb.size());
        shown.push_back({f.timeMs, f.fullScreen, std::hash<std::string_view>{}(pixels)});
    };
}

// Frames in [fromMs, toMs) whose picture differs from the frame before.
int changesBetween(const std::vector<Shown>& shown, DWORD fromMs, DWORD toMs) {
    int changes = 0;
    for (std::size_t i = 1; i < shown.size(); ++i)
        if (shown[i].timeMs >= fromMs && shown[i].timeMs < toMs && shown[i].picture != shown[i - 1].picture) ++changes;
    return changes;
}

struct SwitchCase {
    const char* name;
    int virtualKey;
    bool alt;
};

class DisplaySwitches : public ::testing::TestWithParam<SwitchCase> {};

// Two presses: window to full screen and back. After each, frames keep coming in the new mode
// and keep changing, and no menu ever takes the keyboard.
TEST_P(DisplaySwitches, LeaveThePictureMovingInBothDirections) {
    const SwitchCase& c = GetParam();
    ProgramRun run(windowConfig(700));
    std::vector<Shown> shown;
    run.onFrame = recordInto(shown);
    run.key(100, c.virtualKey, c.alt);
    run.key(350, c.virtualKey, c.alt);
    EXPECT_EQ(run.run(), 0);

    EXPECT_TRUE(run.host.menuOpenings().empty());
    EXPECT_FALSE(run.host.menuBarOpen());
    struct Stretch {
        DWORD fromMs, toMs;
        bool fullScreen;
    } const stretches[] = {{20, 100, false}, {130, 350, true}, {380, 700, false}};
    for (const Stretch& s : stretches) {
        SCOPED_TRACE(s.fromMs);
        int frames = 0;
        for (const Shown& f : shown) {
            if (f.timeMs < s.fromMs || f.timeMs >= s.toMs) continue;
            ++frames;
            EXPECT_EQ(f.fullScreen, s.fullScreen) << "at " << f.timeMs << " ms";
        }
        EXPECT_GT(frames, 5);
        EXPECT_GT(changesBetween(shown, s.fromMs, s.toMs), frames / 2);
    }
}

const SwitchCase switchCases[] = {
    {"altEnter", VK_RETURN, true},
    {"s", 'S', false},
    {"t", 'T', false},
};

INSTANTIATE_TEST_SUITE_P(Keys, DisplaySwitches, ::testing::ValuesIn(switchCases),
                         [](const auto& info) { return std::string(info.param.name); });

class LoneMenuKey : public ::testing::TestWithParam<int> {};

TEST_P(LoneMenuKey, OpensTheMenuBarAndEscClosesItWithoutEndingTheProgram) {
    const int menuKey = GetParam();
    ProgramRun run(windowConfig(500));
    std::vector<Shown> shown;
    run.onFrame = recordInto(shown);
    bool openBeforeEsc = false, openAfterEsc = true;
    run.key(100, menuKey, menuKey == VK_MENU);
    run.at(150, [&] { openBeforeEsc = run.host.menuBarOpen(); });
    run.key(200, VK_ESCAPE);
    run.at(250, [&] { openAfterEsc = run.host.menuBarOpen(); });
    EXPECT_EQ(run.run(), 0);

    ASSERT_EQ(run.host.menuOpenings().size(), 1u);
    EXPECT_GE(run.host.menuOpenings().front(), 100u);
    EXPECT_LT(run.host.menuOpenings().front(), 150u);
    EXPECT_TRUE(openBeforeEsc);
    EXPECT_FALSE(openAfterEsc);
    EXPECT_GE(run.host.now(), 500u) << "the Esc that closed the menu bar ended the program";
    EXPECT_GT(changesBetween(shown, 250, 500), 5);
}

INSTANTIATE_TEST_SUITE_P(Keys, LoneMenuKey, ::testing::Values(VK_MENU, VK_F10),
                         [](const auto& info) { return std::string(info.param == VK_MENU ? "alt" : "f10"); });

TEST(MenuKeys, AltWithAnotherKeyOrAClickOpensNoMenu) {
    ProgramRun run(windowConfig(600));
    run.key(100, 'M', true);  // Alt+M: no accelerator, the window sees M
    run.keyDown(200, VK_MENU, true);
    run.click(210, 0);
    run.keyUp(300, VK_MENU);
    // Ctrl+Alt, as AltGr sends it: Ctrl stays held while Alt goes down and up.
    struct {
        DWORD atMs;
        portable::HostEvent::Kind kind;
        int virtualKey;
        bool alt, control;
    } const ctrlAlt[] = {
        {400, portable::HostEvent::Kind::KeyDown, VK_CONTROL, false, true},
        {401, portable::HostEvent::Kind::KeyDown, VK_MENU, true, true},
        {402, portable::HostEvent::Kind::KeyUp, VK_MENU, false, true},
        {403, portable::HostEvent::Kind::KeyUp, VK_CONTROL, false, false},
    };
    for (const auto& k : ctrlAlt) {
        portable::HostEvent e;
        e.kind = k.kind;
        e.virtualKey = k.virtualKey;
        e.alt = k.alt;
        e.control = k.control;
        run.host.schedule(k.atMs, e);
    }
    EXPECT_EQ(run.run(), 0);
    EXPECT_EQ(run.host.menuOpenings(), std::vector<DWORD>{});
}

TEST(MenuKeys, AltAloneInFullScreenOpensNothingAndEscStillEndsTheProgram) {
    ProgramRun run(windowConfig(5000));
    run.key(100, VK_RETURN, true);
    run.key(200, VK_MENU, true);
    run.keyDown(300, VK_ESCAPE);
    EXPECT_EQ(run.run(), 0);
    EXPECT_TRUE(run.host.menuOpenings().empty());
    EXPECT_LT(run.host.now(), 400u);
}

// The window procedure's own judgement of a lone Alt, over the messages it sees: an accelerator's
// command stands for a key-down that never reaches it.
TEST(AltMenuKey, OpensTheMenuOnlyAfterALonePress) {
    enum class Step { SystemDown, PlainDown, RepeatDown, Interrupt, Release };
    struct Input {
        Step step;
        WPARAM virtualKey;
    };
    struct Case {
        const char* name;
        std::vector<Input> inputs;  // ends just before Alt's release
        bool opens;
    } const cases[] = {
        {"Alt alone", {{Step::SystemDown, VK_MENU}}, true},
        {"Alt held, repeating", {{Step::SystemDown, VK_MENU}, {Step::RepeatDown, VK_MENU}, {Step::RepeatDown, VK_MENU}}, true},
        {"Alt+Enter taken by the accelerators", {{Step::SystemDown, VK_MENU}, {Step::Interrupt, 0}}, false},
        {"Alt+Enter, then Alt repeating", {{Step::SystemDown, VK_MENU}, {Step::Interrupt, 0}, {Step::RepeatDown, VK_MENU}}, false},
        {"Alt+M", {{Step::SystemDown, VK_MENU}, {Step::SystemDown, 'M'}}, false},
        {"Ctrl+Alt", {{Step::PlainDown, VK_CONTROL}, {Step::PlainDown, VK_MENU}}, false},
        {"a release after an earlier lone press was used", {{Step::SystemDown, VK_MENU}, {Step::Release, 0}}, false},
        {"a release without a press", {}, false},
    };
    constexpr LPARAM altContext = LPARAM{1} << 29, wasDown = LPARAM{1} << 30;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        AltMenuKey alt;
        for (const Input& in : c.inputs) {
            switch (in.step) {
                case Step::SystemDown: alt.keyDown(true, in.virtualKey, altContext); break;
                case Step::PlainDown: alt.keyDown(false, in.virtualKey, 0); break;
                case Step::RepeatDown: alt.keyDown(true, in.virtualKey, altContext | wasDown); break;
                case Step::Interrupt: alt.interrupt(); break;
                case Step::Release: alt.release(); break;
            }
        }
        EXPECT_EQ(alt.release(), c.opens);
    }
}

}  // namespace
