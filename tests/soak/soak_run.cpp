/*
 * Runs the whole program once per script against a simulated display and judges how it behaved.
 * The script's items are first turned into timed faults and inputs on a ProgramRun. The run then
 * fills a list of frame times and some counters through a frame callback, and afterwards these,
 * the recorded boxes and the global playerState are compared with what the script allows.
 * Departures become text in the episode's problems rather than stopping the checks, so one run can
 * report several. A soak repeats this over consecutive seeds and sums the results.
 */
#include "tests/soak/soak_run.h"

#include <algorithm>
#include <string>

#include "platform/portable/opener/shell_execute.h"
#include "platform/win32.h"
#include "resources/resource_ids.h"
#include "shared/player_state.h"
#include "tests/program_run/program_run.h"

namespace soak {

namespace {

using portable::HeadlessFault;
using testing_support::ProgramRun;

// How long the program may take to show a frame again once nothing stands in its way.
constexpr DWORD recoveryAllowanceMs = 1500;

// Everything is queued against the run's clock before the program starts. A kind with a period
// mostly becomes two calls, one at atMs and one at untilMs, while a one-off kind uses atMs alone.
void schedule(ProgramRun& run, const SoakItem& item) {
    switch (item.kind) {
        case SoakKind::LoseSurfaces:
            run.fault(item.atMs, HeadlessFault::loseSurfaces());
            break;
        case SoakKind::ChangeModeElsewhere:
            run.fault(item.atMs, HeadlessFault::changeModeElsewhere(item.mode));
            break;
        case SoakKind::HoldDisplay:
            // The hold takes a length, not an end time: an item from 300 to 400 ms is passed as
            // 100.
            run.fault(item.atMs, HeadlessFault::holdDisplay(item.untilMs - item.atMs));
            break;
        case SoakKind::RefuseMode:
            // A refusal has no length of its own, so the matching allow call at untilMs is what
            // ends it. Both must name the same mode.
            run.fault(item.atMs, HeadlessFault::refuseMode(item.mode));
            run.fault(item.untilMs, HeadlessFault::allowMode(item.mode));
            break;
        case SoakKind::RefuseWindowed:
            run.fault(item.atMs, HeadlessFault::refuseWindowed());
            run.fault(item.untilMs, HeadlessFault::allowWindowed());
            break;
        case SoakKind::RefuseSurfaceKind:
            run.fault(item.atMs, HeadlessFault::refuseSurfaceKind(item.surfaceKind));
            run.fault(item.untilMs, HeadlessFault::allowSurfaceKind(item.surfaceKind));
            break;
        case SoakKind::LockWithoutMemory:
            run.fault(item.atMs, HeadlessFault::lockWithoutMemory(item.count));
            break;
        case SoakKind::FlipStillDrawing:
            run.fault(item.atMs, HeadlessFault::flipStillDrawing(item.count));
            break;
        case SoakKind::MinimiseAndRestore:
            run.event(item.atMs, portable::HostEvent::Kind::Minimise);
            run.event(item.untilMs, portable::HostEvent::Kind::Restore);
            break;
        case SoakKind::DeactivateAndActivate:
            run.event(item.atMs, portable::HostEvent::Kind::Deactivate);
            run.event(item.untilMs, portable::HostEvent::Kind::Activate);
            break;
        case SoakKind::ToggleFullScreen:
            run.key(item.atMs, VK_RETURN, true);
            break;
        case SoakKind::StretchKey:
            run.key(item.atMs, 'S');
            break;
        case SoakKind::CentreKey:
            run.key(item.atMs, 'T');
            break;
        case SoakKind::MosaicKey:
            run.key(item.atMs, 'M');
            break;
        case SoakKind::InfoLineKey:
            run.key(item.atMs, 'P');
            break;
        case SoakKind::OverlayKey:
            run.key(item.atMs, 'O');
            break;
        case SoakKind::OverlayClick:
            run.click(item.atMs, 0);
            break;
        case SoakKind::AboutBox:
            run.chooseMenu(item.atMs, commandAbout);  // only the window has the menu
            break;
    }
}

// Relies on the order of SoakKind: the display faults come first and FlipStillDrawing is the last
// of them. A new fault placed after it would be counted as an input.
bool isDisplayFault(SoakKind kind) { return static_cast<int>(kind) <= static_cast<int>(SoakKind::FlipStillDrawing); }

// Items during which frames may stop: refusals, a held display, a minimised window.
bool mayStopFrames(SoakKind kind) {
    return isRefusal(kind) || kind == SoakKind::HoldDisplay || kind == SoakKind::MinimiseAndRestore;
}

// The clock time by which a frame must have followed a recoverable item: the allowance after the
// item ends, pushed on past every period in which frames may stop that begins before then.
DWORD recoveryDeadline(const SoakScript& script, DWORD from) {
    // Example: with from at 1000 the deadline starts at 2500. A refusal from 2000 to 2600 begins
    // before that and pushes it to 4100, and a minimised window from 3900 to 4200 then pushes it
    // to 5700.
    DWORD deadline = from + recoveryAllowanceMs;
    // A later deadline can bring further periods into reach, so the items are scanned again until
    // nothing moves, which makes the result independent of their order. It ends because the
    // deadline only grows and each item can push it no further than its own end plus the
    // allowance.
    for (bool moved = true; moved;) {
        moved = false;
        for (const SoakItem& other : script.items) {
            // Periods that ended before the item did cannot delay its recovery, and those starting
            // after the current deadline do not count yet.
            if (!mayStopFrames(other.kind) || other.atMs > deadline || other.untilMs < from) continue;
            const DWORD pushed = other.untilMs + recoveryAllowanceMs;
            if (pushed > deadline) {
                deadline = pushed;
                moved = true;
            }
        }
    }
    return deadline;
}

// A fatal exit is possible only while some refusal is in force (or has just been lifted).
bool refusalAround(const SoakScript& script, DWORD at) {
    // With a refusal from 1000 to 1400 ms, an exit from 1000 to 2900 ms inclusive is accounted
    // for.
    for (const SoakItem& item : script.items)
        if (isRefusal(item.kind) && item.atMs <= at && at <= item.untilMs + recoveryAllowanceMs) return true;
    return false;
}

// The About box: shown when asked for, answered once, and closed by the host at most once more
// when the answer is none of its own.
bool isAboutBox(const portable::RecordedBox& box) {
    return box.kind == portable::RecordedBox::Kind::Dialog && !box.texts.empty() && box.texts.front() == "About";
}

// Sorts the recorded boxes into About boxes and the rest, which are held to the form of the fatal
// error box, and stores both counts in the episode for the caller's later checks.
void checkBoxes(const ProgramRun& run, const SoakScript& script, SoakEpisode& episode) {
    const auto& boxes = run.host.boxes();
    const int asked = static_cast<int>(std::count_if(script.items.begin(), script.items.end(), [](const SoakItem& i) {
        return i.kind == SoakKind::AboutBox;
    }));
    // An answer the box knows must close it at the first asking, so unanswered has to be 0. With a
    // stray answer such as 99 it has to be exactly 1, which the message reports as asked 2 times.
    const bool ownAnswer = script.aboutAnswer == IDOK || script.aboutAnswer == IDCANCEL || script.aboutAnswer == aboutWebButtonId;
    int aboutBoxes = 0;
    int errorBoxes = 0;
    for (const portable::RecordedBox& box : boxes) {
        if (isAboutBox(box)) {
            ++aboutBoxes;
            if (box.answer != script.aboutAnswer || box.unanswered != (ownAnswer ? 0 : 1))
                episode.problems.push_back("the About box answered " + std::to_string(box.answer) + " was asked " +
                                           std::to_string(box.unanswered + 1) + " times");
            continue;
        }
        // Counted before its content is checked, so a malformed box also weighs in the comparison
        // with the expected number of error boxes.
        ++errorBoxes;
        const std::string text = box.texts.empty() ? std::string() : box.texts.front();
        // The exit code is recovered by matching the text against the messages for codes 2 and 3;
        // 0 means that neither matched.
        int code = 0;
        for (int c : {2, 3})
            if (text == testing_support::errorBoxText(c)) code = c;
        if (box.kind != portable::RecordedBox::Kind::MessageBox || box.caption != "Tavrelles Player" ||
            box.type != MB_ICONERROR || box.texts.size() != 1 || code == 0) {
            episode.problems.push_back("an unexpected box: \"" + box.caption + "\" \"" + text + "\"");
            continue;
        }
        episode.exitCodeShown = code;
    }
    if (errorBoxes > 1) episode.problems.push_back(std::to_string(errorBoxes) + " error boxes shown");
    // Fewer boxes than asked for is accepted, since the menu cannot be reached in full screen and
    // the run may end before an item's time.
    if (aboutBoxes > asked)
        episode.problems.push_back(std::to_string(aboutBoxes) + " About boxes for " + std::to_string(asked) + " asked");
    episode.errorBoxes = errorBoxes;
    episode.aboutBoxes = aboutBoxes;
}

// The web link the About box's button opens is recorded, not handed to the desktop.
class LaunchRecorder {
public:
    LaunchRecorder() {
        // The launcher captures this object's address, so the destructor has to replace it before
        // the object goes away, and copying is deleted because a copy would not be the one
        // counting.
        portable::setProcessLauncher([this](const std::vector<std::string>&) {
            ++launches;
            return 0;
        });
    }
    ~LaunchRecorder() { portable::setProcessLauncher({}); }
    LaunchRecorder(const LaunchRecorder&) = delete;
    LaunchRecorder& operator=(const LaunchRecorder&) = delete;
    int launches = 0;
};

}  // namespace

SoakEpisode runSoakEpisode(const SoakScript& script, portable::PixelLayout desktopLayout) {
    SoakEpisode episode;
    episode.seed = script.seed;

    // Declared before the run so that it is destroyed after it, keeping the recorder in place for
    // the run's whole life.
    LaunchRecorder webLinks;
    portable::HeadlessConfig config =
        testing_support::desktopConfig(script.desktopWidth, script.desktopHeight, desktopLayout, script.endMs);
    config.fullScreenModes.push_back({640, 480, portable::PixelLayout::Rgb888, 60});  // a small listed mode
    config.dialogAnswer = script.aboutAnswer;
    ProgramRun run(config);
    std::vector<DWORD> frameTimes;
    // A full-screen frame is the whole display: the size the program lays its frame out for.
    std::uint64_t misSizedFrames = 0;
    DWORD firstMisSizedMs = 0;
    std::uint64_t unpaintedFrames = 0;
    DWORD firstUnpaintedMs = 0;
    // The callback works on locals by reference and compares with playerState while the frame is
    // being delivered, because the display size can change during the run.
    run.onFrame = [&](const portable::CapturedFrame& frame) {
        frameTimes.push_back(frame.timeMs);
        if (frame.fullScreen && (frame.width != playerState.displayWidth || frame.height != playerState.displayHeight)) {
            if (misSizedFrames++ == 0) firstMisSizedMs = frame.timeMs;
        }
        // The counter is raised only for a frame that shows unpainted memory, and the time is kept
        // only when the count was still 0.
        if (testing_support::showsUnpaintedMemory(frame) && unpaintedFrames++ == 0) firstUnpaintedMs = frame.timeMs;
    };
    for (const SoakItem& item : script.items) schedule(run, item);

    episode.status = run.run();
    episode.endedAtMs = run.host.now();
    // A run that stops exactly at endMs counts as having reached its end.
    episode.endedEarly = episode.endedAtMs < script.endMs;
    episode.framesPresented = run.host.presentCount();
    const bool windowedAtEnd = playerState.fullScreen == 0;

    episode.misSizedFrames = misSizedFrames;
    episode.firstMisSizedMs = firstMisSizedMs;
    if (misSizedFrames > 0)
        episode.problems.push_back(std::to_string(misSizedFrames) + " full-screen frames from " +
                                   std::to_string(firstMisSizedMs) + " ms on differ from the display size the program uses");
    if (unpaintedFrames > 0)
        episode.problems.push_back(std::to_string(unpaintedFrames) + " frames from " + std::to_string(firstUnpaintedMs) +
                                   " ms on show surface memory nobody painted");
    if (episode.status != 0) episode.problems.push_back("WinMain returned " + std::to_string(episode.status));
    checkBoxes(run, script, episode);
    // One launch is due per About box when the scripted answer is the web button, and none
    // otherwise: two boxes give 2 launches, or 0 if the answer is IDOK.
    if (webLinks.launches != (script.aboutAnswer == aboutWebButtonId ? episode.aboutBoxes : 0))
        episode.problems.push_back("the web link was opened " + std::to_string(webLinks.launches) + " times for " +
                                   std::to_string(episode.aboutBoxes) + " About boxes");

    if (!episode.endedEarly) {
        if (episode.errorBoxes != 0) episode.problems.push_back("a box was shown although the run went to its end");
    } else {
        const std::string when = " at " + std::to_string(episode.endedAtMs) + " ms";
        if (!refusalAround(script, episode.endedAtMs))
            episode.problems.push_back("ended" + when + " with nothing refused");
        // A fatal exit from the window must show one error box; from full screen it must show
        // none.
        const int expectedBoxes = windowedAtEnd ? 1 : 0;
        if (episode.errorBoxes != expectedBoxes)
            episode.problems.push_back(std::string("ended") + when + (windowedAtEnd ? " in the window without the error box"
                                                                                    : " in full screen with a box"));
    }

    for (const SoakItem& item : script.items) {
        // Stopping at the first item the run did not reach is correct only while the items are
        // sorted by atMs.
        if (item.atMs >= episode.endedAtMs) break;
        if (isDisplayFault(item.kind))
            ++episode.faultsInjected;
        else
            ++episode.inputsInjected;
        if (!isRecoverable(item.kind)) continue;
        const DWORD from = item.untilMs;
        const DWORD deadline = recoveryDeadline(script, from);
        // The search needs ascending frame times, and it takes a frame strictly later than the
        // item's end. For surfaces lost at 300 ms, a frame at 300 proves nothing, but one at 317
        // does.
        const auto next = std::upper_bound(frameTimes.begin(), frameTimes.end(), from);
        // If no frame came in time but the program ended by the deadline, the item counts neither
        // as a recovery nor as a problem, since the allowance had not run out.
        if (next != frameTimes.end() && *next <= deadline) {
            ++episode.recoveries;
        } else if (episode.endedAtMs > deadline) {
            episode.problems.push_back(std::string("no frame from ") + std::to_string(from) + " to " +
                                       std::to_string(deadline) + " ms after " + soakKindName(item.kind));
        }
    }
    return episode;
}

void addEpisode(SoakTotals& totals, const SoakEpisode& e) {
    ++totals.episodes;
    if (e.endedEarly) ++totals.fatalExits;
    totals.framesPresented += e.framesPresented;
    totals.faultsInjected += e.faultsInjected;
    totals.inputsInjected += e.inputsInjected;
    totals.recoveries += e.recoveries;
    totals.misSizedFrames += e.misSizedFrames;
    for (const std::string& p : e.problems) totals.problems.push_back("seed " + std::to_string(e.seed) + ": " + p);
}

portable::PixelLayout soakDesktopLayout(int index) {
    return (index % 2 == 0) ? portable::PixelLayout::Xrgb8888 : portable::PixelLayout::Rgb565;
}

SoakTotals runSoak(std::uint32_t firstSeed, int episodes, DWORD episodeMs) {
    SoakTotals totals;
    for (int i = 0; i < episodes; ++i) {
        const std::uint32_t seed = firstSeed + static_cast<std::uint32_t>(i);
        // The layout follows the position in the soak, not the seed. Starting from seed 1, seed 2
        // runs on the 16-bit desktop, but a soak starting at seed 2 gives it the 32-bit one.
        addEpisode(totals, runSoakEpisode(makeSoakScript(seed, episodeMs), soakDesktopLayout(i)));
    }
    return totals;
}

}  // namespace soak
