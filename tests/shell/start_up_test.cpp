// Start-up: the texts that name the picture, the window, and a picture that cannot be decoded.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "build_settings.h"
#include "platform/win32.h"
#include "resources/embedded_resources.h"
#include "shared/player_state.h"
#include "shell/build_strings.h"
#include "tests/program_run/program_run.h"

namespace {

using portable::CapturedFrame;
using portable::PixelLayout;
using testing_support::ProgramRun;

// Checks what start-up leaves in the shared playerState and on the headless host. The text tests
// call the string builders directly, and buildStrings runs with a host installed by hand around
// it. The other tests set up a ProgramRun first and then call run(), which plays the whole program
// and returns its exit status. Facts about the live window are copied into locals by a scheduled
// probe and compared after the run.
TEST(BuildStrings, FormatsTheFourTexts) {
    testing_support::resetProgramState();
    portable::HeadlessHost host;
    portable::installHost(&host);
    buildStrings();
    portable::installHost(nullptr);
    EXPECT_EQ(playerState.siteLabel, buildSettings::siteLabel);
    // Pins the length as well, because a changed build setting would move both sides of the
    // comparison above together.
    EXPECT_EQ(playerState.siteLabel.size(), 11u);
    EXPECT_EQ(playerState.captionText, "MORVEN 9");
    EXPECT_EQ(playerState.windowTitle, std::string(buildSettings::siteLabelMixed) + " Tavrelle 9");
    EXPECT_EQ(playerState.webLink, std::string(buildSettings::webHost) + "/orv/index.html?vrix9");
    EXPECT_EQ(playerState.webLink.find("://"), std::string::npos);  // no scheme
}

TEST(BuildStrings, TheLinkIsTheHostThePathTheQueryWordAndTheNumber) {
    EXPECT_EQ(webLinkFor("example.net", "42"), "example.net/orv/index.html?vrix42");
    // An empty host is not refused: the path brings its own leading slash, so the result starts
    // with "/orv".
    EXPECT_EQ(webLinkFor("", "9"), "/orv/index.html?vrix9");
}

TEST(StartUp, TheWindowHasItsTitleAndA720x540ClientAreaOnAnyDesktop) {
    for (const auto& [w, h] : {std::pair{1024, 768}, std::pair{800, 600}, std::pair{1920, 1080}}) {
        ProgramRun run(testing_support::desktopConfig(w, h, PixelLayout::Xrgb8888, 100));
        RECT client{};
        std::string title;
        // The probe is queued before run() and fires 20 ms into it, while there is still a window
        // to measure.
        run.at(20, [&] {
            GetClientRect(playerState.mainWindow, &client);
            title = run.host.windowState().title;
        });
        EXPECT_EQ(run.run(), 0);
        EXPECT_EQ(client.right - client.left, 720) << w << "x" << h;
        EXPECT_EQ(client.bottom - client.top, 540) << w << "x" << h;
        EXPECT_EQ(title, std::string(buildSettings::siteLabelMixed) + " Tavrelle 9");
    }
}

// The program's resource table with the bytes of one picture resource replaced by junk.
struct BrokenPictures {
    std::vector<portable::DataResource> data;
    std::vector<unsigned char> junk = std::vector<unsigned char>(4096, 0x5A);
    portable::ResourceTable table;

    // Copies the entries before changing one, so the built-in table stays intact for other tests.
    // An id that matches no JPGDATA entry leaves the copy equal to the original.
    explicit BrokenPictures(UINT brokenId) : table(embeddedResourceTable()) {
        data.assign(table.data, table.data + table.dataCount);
        for (portable::DataResource& d : data)
            if (std::strcmp(d.type, "JPGDATA") == 0 && d.id == brokenId) {
                d.data = junk.data();
                d.size = junk.size();
            }
        // The table now points into this object's own vector, so the object must outlive every run
        // that uses it.
        table.data = data.data();
    }
};

class UndecodablePicture : public ::testing::TestWithParam<UINT> {};

TEST_P(UndecodablePicture, EndsSilentlyWithStatusZeroBeforeAnyWindowExists) {
    BrokenPictures broken(GetParam());
    ProgramRun run(testing_support::desktopConfig(1024, 768, PixelLayout::Xrgb8888, 500));
    // Only the address is handed over; broken is declared before run and is therefore destroyed
    // after it.
    run.resources = &broken.table;
    int frames = 0;
    run.onFrame = [&](const CapturedFrame&) { ++frames; };
    EXPECT_EQ(run.run(), 0);
    EXPECT_EQ(frames, 0);
    EXPECT_TRUE(run.host.boxes().empty());
    EXPECT_EQ(playerState.mainWindow, nullptr);
    EXPECT_FALSE(run.host.windowState().visible);
}

INSTANTIATE_TEST_SUITE_P(Resources, UndecodablePicture, ::testing::Values(112u, 115u));

}  // namespace
