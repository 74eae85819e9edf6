// A short seeded fault soak: the whole program under scripted display faults and user input.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "platform/win32.h"
#include "tests/soak/soak_run.h"
#include "tests/soak/soak_script.h"

namespace {

TEST(SoakScript, TheSameSeedGivesTheSameScriptAndEveryKindAppears) {
    const soak::SoakScript a = soak::makeSoakScript(7, 60000);
    const soak::SoakScript b = soak::makeSoakScript(7, 60000);
    ASSERT_EQ(a.items.size(), b.items.size());
    bool seen[soak::soakKindCount] = {};
    for (std::size_t i = 0; i < a.items.size(); ++i) {
        EXPECT_EQ(a.items[i].kind, b.items[i].kind);
        EXPECT_EQ(a.items[i].atMs, b.items[i].atMs);
        EXPECT_LE(a.items[i].atMs, a.items[i].untilMs);
        EXPECT_LT(a.items[i].atMs, 60000u);
        seen[static_cast<int>(a.items[i].kind)] = true;
    }
    for (int k = 0; k < soak::soakKindCount; ++k)
        EXPECT_TRUE(seen[k]) << soak::soakKindName(static_cast<soak::SoakKind>(k));
    EXPECT_NE(soak::makeSoakScript(8, 60000).items.front().atMs + soak::makeSoakScript(8, 60000).items.size(),
              a.items.front().atMs + a.items.size());
}

// Across seeds the generator reaches what storms found faults with: modes and desktops below the
// 720 x 540 picture, and answers the About box has no button for.
TEST(SoakScript, TheGeneratorReachesSmallModesSmallDesktopsAndUnusualAnswers) {
    int smallModes = 0, smallDesktops = 0, unusualAnswers = 0, aboutBoxes = 0;
    for (std::uint32_t seed = 1; seed <= 40; ++seed) {
        const soak::SoakScript script = soak::makeSoakScript(seed, 15000);
        if (script.desktopWidth < 720 || script.desktopHeight < 540) ++smallDesktops;
        if (script.aboutAnswer != IDOK && script.aboutAnswer != IDCANCEL && script.aboutAnswer != 1004)
            ++unusualAnswers;
        for (const soak::SoakItem& item : script.items) {
            if (item.kind == soak::SoakKind::ChangeModeElsewhere && (item.mode.width < 720 || item.mode.height < 540))
                ++smallModes;
            if (item.kind == soak::SoakKind::AboutBox) ++aboutBoxes;
        }
    }
    EXPECT_GT(smallModes, 10);
    EXPECT_GT(smallDesktops, 5);
    EXPECT_GT(unusualAnswers, 10);
    EXPECT_GT(aboutBoxes, 40);
}

// Two episodes, one on a 32-bit and one on a 16-bit desktop, each about 15 s of the program's clock.
TEST(FaultSoak, RunsThroughSeededFaultsEndingOnlyAsTheProgramDefinesAndPresentingAfterEachRecovery) {
    const soak::SoakTotals totals = soak::runSoak(1, 2, 15000);
    for (const std::string& problem : totals.problems) ADD_FAILURE() << problem;
    EXPECT_GT(totals.framesPresented, 1000u);
    EXPECT_GT(totals.faultsInjected, 30);
    EXPECT_GT(totals.recoveries, 20);
    RecordProperty("frames", static_cast<int>(totals.framesPresented));
    RecordProperty("faults", totals.faultsInjected);
    RecordProperty("recoveries", totals.recoveries);
}

}  // namespace

namespace {

using portable::DisplayMode;
using portable::PixelLayout;
using soak::SoakItem;
using soak::SoakKind;

SoakItem at(DWORD ms, SoakKind kind, DisplayMode mode = {}) {
    SoakItem item;
    item.kind = kind;
    item.atMs = ms;
    item.untilMs = ms;
    item.mode = mode;
    return item;
}

SoakItem during(DWORD fromMs, DWORD untilMs, SoakKind kind) {
    SoakItem item = at(fromMs, kind);
    item.untilMs = untilMs;
    return item;
}

SoakItem counted(DWORD ms, SoakKind kind, int count) {
    SoakItem item = at(ms, kind);
    item.count = count;
    return item;
}

// Storms that found faults, cut down to what found them: each runs as a soak episode and must
// go as the program defines (no silent end, frames after every recovery, nothing unpainted, the
// About box asked no more often than a person would).
struct Storm {
    const char* name;
    int desktopWidth, desktopHeight;
    int aboutAnswer;
    std::vector<SoakItem> items;
};
void PrintTo(const Storm& s, std::ostream* os) { *os << s.name; }

const Storm storms[] = {
    // Every switch presented one frame of unpainted surface memory.
    {"SwitchesBothWays", 1024, 768, IDOK,
     {at(100, SoakKind::CentreKey), at(200, SoakKind::StretchKey), at(300, SoakKind::ToggleFullScreen),
      at(400, SoakKind::ToggleFullScreen), at(420, SoakKind::CentreKey), at(440, SoakKind::ToggleFullScreen)}},
    // Centred on a desktop smaller than the picture, the program ended silently.
    {"CentredOnASmallDesktop", 640, 480, IDOK, {at(300, SoakKind::CentreKey)}},
    // Stretched on displays too small for the captions, likewise.
    {"StretchedOnAThinDesktop", 8000, 16, IDOK, {at(300, SoakKind::StretchKey)}},
    {"StretchedOnANarrowDesktop", 3, 5000, IDOK, {at(300, SoakKind::StretchKey)}},
    {"StretchedOnOnePixel", 1, 1, IDOK, {at(300, SoakKind::StretchKey)}},
    // Another program set a small listed mode while the picture was centred in full screen.
    {"ForeignSmallModeWhileCentred", 1024, 768, IDOK,
     {at(300, SoakKind::CentreKey), at(1000, SoakKind::ChangeModeElsewhere, DisplayMode{640, 480, PixelLayout::Rgb888, 60})}},
    // Found by the soak itself: locks without memory left the new surfaces of a set-up uncleared,
    // and the window's move presented them.
    {"LocksWithoutMemoryDuringASetUp", 1024, 768, IDOK,
     {counted(300, SoakKind::LockWithoutMemory, 3),
      at(300, SoakKind::ChangeModeElsewhere, DisplayMode{320, 240, PixelLayout::Rgb565, 60})}},
    // Also by the soak: after surfaces were restored in full screen, the front buffer kept its junk
    // until a flip brought it back, here when the minimised window came back.
    {"RestoredInFullScreenThenMinimised", 640, 480, IDOK,
     {at(100, SoakKind::ToggleFullScreen), during(200, 1400, SoakKind::DeactivateAndActivate),
      during(300, 400, SoakKind::HoldDisplay), during(550, 800, SoakKind::MinimiseAndRestore)}},
    // Answers the About box has no button for asked for ever and grew without end.
    {"AboutBoxAnsweredNo", 1024, 768, IDNO, {at(300, SoakKind::AboutBox), at(800, SoakKind::AboutBox)}},
    {"AboutBoxAnsweredAStrayNumber", 1024, 768, 99, {at(300, SoakKind::AboutBox)}},
};

class SoakStorms : public ::testing::TestWithParam<Storm> {};

TEST_P(SoakStorms, GoAsTheProgramDefines) {
    const Storm& storm = GetParam();
    soak::SoakScript script;
    script.endMs = 2500;
    script.desktopWidth = storm.desktopWidth;
    script.desktopHeight = storm.desktopHeight;
    script.aboutAnswer = storm.aboutAnswer;
    script.items = storm.items;
    const soak::SoakEpisode episode = soak::runSoakEpisode(script, PixelLayout::Xrgb8888);
    for (const std::string& problem : episode.problems) ADD_FAILURE() << problem;
    EXPECT_FALSE(episode.endedEarly) << "ended at " << episode.endedAtMs << " ms";
    EXPECT_GT(episode.framesPresented, 150u);
}

INSTANTIATE_TEST_SUITE_P(FoundFaults, SoakStorms, ::testing::ValuesIn(storms),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
