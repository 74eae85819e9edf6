// A short seeded fault soak: the whole program under scripted display faults and user input.
#include <gtest/gtest.h>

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
