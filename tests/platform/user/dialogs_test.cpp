// Modal dialogs and message boxes: the dialog loop (WM_INITDIALOG, the host's box with the
// resource's caption, texts and buttons, WM_COMMAND per answer until EndDialog), the owner's
// activation and input around the loop, and MessageBoxA's text, caption, type and answer.
#include <algorithm>

#include "user_fixture.h"

namespace usertest {
namespace {

// Runs modal dialogs and message boxes against a scripted host and checks what the procedure, the
// owner window and the host each saw. A test queues the host's answers, then runAbout stays inside
// DialogBoxParamA until aboutLikeProc calls EndDialog or the host has no answer to give. The
// procedure is a plain callback without an object, so it reaches the test's log through a global
// pointer that the fixture sets before a dialog runs and clears afterwards.
struct DialogLog {
    std::vector<UINT> messages;
    std::vector<WPARAM> commands;
    LPARAM initParam = 0;
    bool endAtInit = false;
    HWND dialog = nullptr;
};
// Points at the running fixture's log and owns nothing. The procedure uses it without a null
// check, so a dialog may run only between SetUp and TearDown.
DialogLog* dialogLog = nullptr;

// Ends on 1004, IDOK and IDCANCEL like the program's About box; ignores anything else.
INT_PTR CALLBACK aboutLikeProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    dialogLog->messages.push_back(message);
    dialogLog->dialog = dialog;
    switch (message) {
        case WM_INITDIALOG:
            dialogLog->initParam = lParam;
            // Ends the dialog before its box is shown; 55 becomes the result of DialogBoxParamA.
            if (dialogLog->endAtInit) EndDialog(dialog, 55);
            return TRUE;
        case WM_COMMAND: {
            dialogLog->commands.push_back(wParam);
            const int id = LOWORD(wParam);
            if (id == IDOK || id == IDCANCEL || id == cmdSiteButton) {
                // The button's id becomes the dialog's result. Any other id falls through to
                // FALSE, the dialog stays open and the host is asked again.
                EndDialog(dialog, id);
                return TRUE;
            }
            return FALSE;
        }
        default: return FALSE;
    }
}

class UserDialogs : public UserTest {
protected:
    void SetUp() override {
        UserTest::SetUp();
        dialogLog = &log;
        registerProbeClass();
        owner = createMainLikeWindow();
        ASSERT_NE(owner, nullptr);
        ShowWindow(owner, SW_SHOWNORMAL);
        pumpAll();
        clearRecord();
    }
    void TearDown() override {
        dialogLog = nullptr;
        UserTest::TearDown();
    }
    INT_PTR runAbout(LPARAM param = 0) {
        return DialogBoxParamA(instance, MAKEINTRESOURCEA(aboutDialogId), owner, &aboutLikeProc, param);
    }
    DialogLog log;
    HWND owner = nullptr;
};

TEST_F(UserDialogs, LoopRunsUntilTheProcedureEndsTheDialog) {
    // Each answer is one round: 77 leaves the dialog open, the next ends it. That makes two
    // commands and two showings.
    host.dialogAnswers = {77, cmdSiteButton};  // the first answer is ignored by the procedure
    EXPECT_EQ(runAbout(0x1234), cmdSiteButton);
    EXPECT_EQ(log.initParam, 0x1234);
    ASSERT_FALSE(log.messages.empty());
    EXPECT_EQ(log.messages.front(), static_cast<UINT>(WM_INITDIALOG));
    // Shown after initialisation like any window: the procedure hears where it is.
    EXPECT_EQ(std::count(log.messages.begin(), log.messages.end(), static_cast<UINT>(WM_MOVE)), 1);
    EXPECT_EQ(std::count(log.messages.begin(), log.messages.end(), static_cast<UINT>(WM_SHOWWINDOW)), 1);
    ASSERT_EQ(log.commands.size(), 2u);
    EXPECT_EQ(LOWORD(log.commands[0]), 77);
    EXPECT_EQ(LOWORD(log.commands[1]), cmdSiteButton);
    // The host's answer must look like a click on the button, with the notification code in the
    // high word and the id in the low word.
    EXPECT_EQ(HIWORD(log.commands[1]), BN_CLICKED);
    EXPECT_EQ(host.dialogsShown.size(), 2u);
    EXPECT_FALSE(IsWindow(log.dialog)) << "the dialog window is gone afterwards";
}

TEST_F(UserDialogs, AskedAgainTheHostHearsHowManyAnswersTheBoxLeftUnanswered) {
    host.dialogAnswers = {77, 78, cmdSiteButton};
    EXPECT_EQ(runAbout(), cmdSiteButton);
    ASSERT_EQ(host.dialogsShown.size(), 3u);
    // The count rises with each answer that did not end the dialog: none before the first showing,
    // 77 before the second, 77 and 78 before the third.
    EXPECT_EQ(host.dialogsShown[0].unanswered, 0);
    EXPECT_EQ(host.dialogsShown[1].unanswered, 1);
    EXPECT_EQ(host.dialogsShown[2].unanswered, 2);
}

TEST_F(UserDialogs, AHostWithNoAnswerGivesTheBoxUp) {
    host.dialogAnswers = {77, portable::noDialogAnswer};
    // Nothing called EndDialog here, so the result is the failure value -1. The window must still
    // be destroyed and the owner enabled again, or the program would be left with a main window
    // that takes no input.
    EXPECT_EQ(runAbout(), -1);
    ASSERT_EQ(log.commands.size(), 1u);  // the first answer reached the procedure; the second is none
    EXPECT_FALSE(IsWindow(log.dialog)) << "the dialog window is gone";
    EXPECT_TRUE(IsWindowEnabled(owner));
}

TEST_F(UserDialogs, HostSeesTheCaptionTextsAndButtonsOfTheResource) {
    host.dialogAnswers = {IDCANCEL};
    EXPECT_EQ(runAbout(), IDCANCEL);
    ASSERT_EQ(host.dialogsShown.size(), 1u);
    const portable::DialogContent& shown = host.dialogsShown[0];
    EXPECT_EQ(shown.caption, "");
    EXPECT_EQ(shown.texts,
              (std::vector<std::string>{"About", "Tavrelles Player version 0.98 beta", "made by the maker"}));
    ASSERT_EQ(shown.buttons.size(), 1u);
    EXPECT_EQ(shown.buttons[0].id, cmdSiteButton);
    EXPECT_EQ(shown.buttons[0].label, "SITE-LABEL");
    EXPECT_TRUE(shown.buttons[0].isDefault);
}

TEST_F(UserDialogs, EndingDuringInitialisationShowsNothing) {
    log.endAtInit = true;
    // No answer is queued: the dialog ends inside WM_INITDIALOG, so the host must not be asked.
    EXPECT_EQ(runAbout(), 55);
    EXPECT_TRUE(host.dialogsShown.empty());
}

TEST_F(UserDialogs, OwnerIsDisabledAndInactiveWhileTheBoxIsUp) {
    // Both variables start with the value the checks reject, so the test also fails if the
    // callback never runs.
    bool ownerEnabledDuring = true;
    HWND activeDuring = owner;
    host.duringDialog = [&] {
        ownerEnabledDuring = IsWindowEnabled(owner) != FALSE;
        activeDuring = GetActiveWindow();
    };
    host.dialogAnswers = {IDOK};
    EXPECT_EQ(runAbout(), IDOK);
    EXPECT_FALSE(ownerEnabledDuring);
    EXPECT_NE(activeDuring, owner);
    EXPECT_TRUE(IsWindowEnabled(owner));
    EXPECT_EQ(GetActiveWindow(), owner);
    // The record was cleared after the owner was first shown, so these two are the dialog's own:
    // activation lost when it opens, regained when it closes.
    const auto activations = recordedOf(owner, WM_ACTIVATE);
    ASSERT_EQ(activations.size(), 2u);
    EXPECT_EQ(LOWORD(activations[0].wParam), WA_INACTIVE);
    EXPECT_EQ(LOWORD(activations[1].wParam), WA_ACTIVE);
}

TEST_F(UserDialogs, BadOwnerOrProcedureFails) {
    // The two failures differ: an owner handle that names no window gives 0, a missing procedure
    // gives -1.
    EXPECT_EQ(DialogBoxParamA(instance, MAKEINTRESOURCEA(aboutDialogId),
                              reinterpret_cast<HWND>(static_cast<std::uintptr_t>(0x999)), &aboutLikeProc, 0),
              0);
    EXPECT_EQ(DialogBoxParamA(instance, MAKEINTRESOURCEA(aboutDialogId), owner, nullptr, 0), -1);
    EXPECT_FALSE(EndDialog(owner, 1)) << "not a dialog";
    EXPECT_TRUE(host.dialogsShown.empty());
}

TEST_F(UserDialogs, MessageBoxShowsTheFormattedErrorAndReturnsTheAnswer) {
    char text[1024];
    // 1024 is the most wsprintfA writes. The formatted text is under 100 characters, which leaves
    // ample room for the newline appended next, as lstrcatA checks no bound.
    wsprintfA(text, "DirectDraw 7.0 init failed.\n\nThe program will now exit.\n\nExit Code %i", 2);
    lstrcatA(text, "\n");
    host.messageAnswer = IDOK;
    bool ownerEnabledDuring = true;
    host.duringDialog = [&] { ownerEnabledDuring = IsWindowEnabled(owner) != FALSE; };
    EXPECT_EQ(MessageBoxA(owner, text, "Tavrelles Player", MB_ICONERROR), IDOK);
    ASSERT_EQ(host.messageTexts.size(), 1u);
    EXPECT_EQ(host.messageTexts[0], "DirectDraw 7.0 init failed.\n\nThe program will now exit.\n\nExit Code 2\n");
    EXPECT_EQ(host.messageCaptions[0], "Tavrelles Player");
    EXPECT_EQ(host.messageTypes[0], static_cast<UINT>(MB_ICONERROR));
    EXPECT_FALSE(ownerEnabledDuring);
    EXPECT_TRUE(IsWindowEnabled(owner));

    host.messageAnswer = IDNO;
    // With no owner there is no window to disable, and a null text must reach the host as an empty
    // string. The host's lists grow with each box, so this one is at index 1.
    EXPECT_EQ(MessageBoxA(nullptr, nullptr, nullptr, MB_YESNO), IDNO);
    EXPECT_EQ(host.messageTexts[1], "");
    EXPECT_EQ(host.messageCaptions[1], "Error") << "the default caption";
}

}  // namespace
}  // namespace usertest
