// Resource look-up through menus, accelerators, dialogs and icons, including ids that do not
// exist; the class menu of a window, the host's view of it and the choice of an item.
#include "user_fixture.h"

namespace usertest {
namespace {

using Entry = portable::MenuEntry;

// SetUp registers no window class here, so tests that need a window call registerProbeClass(true)
// themselves.
class UserResources : public UserTest {};

TEST_F(UserResources, MenuResourceBecomesAPopupWithItsItemsInOrder) {
    HMENU menu = LoadMenuA(instance, MAKEINTRESOURCEA(menuId));
    ASSERT_NE(menu, nullptr);
    const std::vector<Entry> bar = portable::menuItems(menu);
    ASSERT_EQ(bar.size(), 1u);
    EXPECT_EQ(bar[0].kind, Entry::Kind::Popup);
    EXPECT_EQ(bar[0].text, "&File");
    // This refers into bar, the test's own list, so it stays valid after the menu is destroyed
    // below.
    const std::vector<Entry>& file = bar[0].children;
    // The table has 14 rows; without PopupBegin and PopupEnd that leaves 12 children, 4 items and
    // 8 separators. Exit is the eleventh of them, hence index 10 below.
    ASSERT_EQ(file.size(), 12u);
    const std::vector<UINT> itemIds = [&] {
        std::vector<UINT> ids;
        for (const auto& e : file)
            if (e.kind == Entry::Kind::Item) ids.push_back(e.id);
        return ids;
    }();
    EXPECT_EQ(itemIds, (std::vector<UINT>{cmdAbout, cmdWeb, cmdToggle, cmdExit}));
    EXPECT_EQ(file[0].kind, Entry::Kind::Separator);
    EXPECT_EQ(file[10].text, "E&xit\tAlt+X");
    // Only the top level counts, so the single popup gives 1 whatever it contains.
    EXPECT_EQ(GetMenuItemCount(menu), 1);
    HMENU sub = GetSubMenu(menu, 0);
    EXPECT_EQ(GetMenuItemID(sub, 1), cmdAbout);
    EXPECT_EQ(GetMenuItemID(sub, 0), static_cast<UINT>(-1)) << "a separator";
    EXPECT_TRUE(DestroyMenu(menu));
    EXPECT_FALSE(IsMenu(sub)) << "destroyed with its parent";
    // A destroyed handle yields an empty list, so callers need not test it with IsMenu first.
    EXPECT_TRUE(portable::menuItems(menu).empty());
}

TEST_F(UserResources, MissingIdsGiveNothing) {
    EXPECT_EQ(LoadMenuA(instance, MAKEINTRESOURCEA(999)), nullptr);
    EXPECT_EQ(LoadMenuA(instance, "NAMED"), nullptr);
    EXPECT_NE(LoadMenuA(instance, "#102"), nullptr) << "the numeric form of the name";
    EXPECT_EQ(LoadAcceleratorsA(instance, MAKEINTRESOURCEA(999)), nullptr);
    EXPECT_EQ(LoadIconA(instance, MAKEINTRESOURCEA(999)), nullptr);
    // A missing template is reported as -1 before anything reaches the host, so dialogsShown stays
    // empty.
    EXPECT_EQ(DialogBoxParamA(instance, MAKEINTRESOURCEA(999), nullptr,
                              [](HWND, UINT, WPARAM, LPARAM) -> INT_PTR { return FALSE; }, 0),
              -1);
    EXPECT_TRUE(host.dialogsShown.empty());
    // With a null instance the cursor is looked up among the predefined ones, and 5 is none of
    // those.
    EXPECT_EQ(LoadCursorA(nullptr, MAKEINTRESOURCEA(5)), nullptr);
}

TEST_F(UserResources, AcceleratorsAndIconsAreSharedPerId) {
    HACCEL a = LoadAcceleratorsA(instance, MAKEINTRESOURCEA(acceleratorId));
    ASSERT_NE(a, nullptr);
    // Loading the same id again returns the same handle, so a caller never holds a private copy.
    EXPECT_EQ(LoadAcceleratorsA(instance, MAKEINTRESOURCEA(acceleratorId)), a);
    HICON icon = LoadIconA(instance, MAKEINTRESOURCEA(iconId));
    ASSERT_NE(icon, nullptr);
    EXPECT_EQ(LoadIconA(instance, MAKEINTRESOURCEA(iconId)), icon);
    EXPECT_NE(LoadIconA(nullptr, IDI_APPLICATION), nullptr);
    EXPECT_NE(LoadCursorA(nullptr, IDC_HELP), nullptr);
    EXPECT_NE(LoadCursorA(nullptr, IDC_HELP), LoadCursorA(nullptr, IDC_ARROW));
}

TEST_F(UserResources, ResourcesFollowTheInstalledTable) {
    // Look-ups use the table installed at the time of the call. The accelerator id that fails here
    // is found again once the table is back, so a failed look-up must not be remembered.
    portable::installResourceTable(nullptr);
    EXPECT_EQ(LoadMenuA(instance, MAKEINTRESOURCEA(menuId)), nullptr);
    EXPECT_EQ(LoadAcceleratorsA(instance, MAKEINTRESOURCEA(acceleratorId)), nullptr);
    portable::installResourceTable(&testResources());
    EXPECT_NE(LoadAcceleratorsA(instance, MAKEINTRESOURCEA(acceleratorId)), nullptr);
}

TEST_F(UserResources, ClassMenuComesWithTheWindowAndGoesWithIt) {
    registerProbeClass(true);
    HWND w = createMainLikeWindow();
    ASSERT_NE(w, nullptr);
    // createMainLikeWindow passes no menu, so this one comes from the class's lpszMenuName. The
    // window owns it, and DestroyWindow destroys it too.
    HMENU menu = GetMenu(w);
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(portable::menuItems(menu).size(), 1u);
    DestroyWindow(w);
    EXPECT_FALSE(IsMenu(menu));
}

TEST_F(UserResources, ChoosingAMenuItemPostsItsCommand) {
    registerProbeClass(true);
    HWND w = createMainLikeWindow();
    ShowWindow(w, SW_SHOWNORMAL);
    pumpAll();
    clearRecord();
    // The choice is only posted; pumpAll has to run before WM_COMMAND shows up in record. The two
    // refused choices post nothing, which is why one command is expected.
    EXPECT_TRUE(portable::chooseMenuItem(w, cmdAbout));
    EXPECT_FALSE(portable::chooseMenuItem(w, 4242)) << "not an item of the menu";
    EXPECT_FALSE(portable::chooseMenuItem(nullptr, cmdAbout));
    pumpAll();
    const auto commands = recordedOf(w, WM_COMMAND);
    ASSERT_EQ(commands.size(), 1u);
    EXPECT_EQ(LOWORD(commands[0].wParam), cmdAbout);
    // The high word tells the source of a command: 0 for a menu, 1 for an accelerator.
    EXPECT_EQ(HIWORD(commands[0].wParam), 0) << "from a menu";
}

TEST_F(UserResources, SetMenuMovesTheClientAreaByTheMenuLine) {
    registerProbeClass(true);
    HWND w = createMainLikeWindow();
    ShowWindow(w, SW_SHOWNORMAL);
    pumpAll();
    clearRecord();
    ASSERT_TRUE(SetMenu(w, nullptr));
    RECT client;
    GetClientRect(w, &client);
    // The outer size stays as it was, so removing the menu gives its line to the client area: 540
    // plus SM_CYMENU. Setting a menu again takes the line back and returns the height to 540.
    EXPECT_EQ(client.bottom, 540 + GetSystemMetrics(SM_CYMENU));
    const auto sizes = recordedOf(w, WM_SIZE);
    ASSERT_EQ(sizes.size(), 1u);
    EXPECT_EQ(HIWORD(sizes[0].lParam), 540 + GetSystemMetrics(SM_CYMENU));
    EXPECT_FALSE(host.windowStates.back().hasMenu);

    ASSERT_TRUE(SetMenu(w, LoadMenuA(instance, MAKEINTRESOURCEA(menuId))));
    GetClientRect(w, &client);
    EXPECT_EQ(client.bottom, 540);
    EXPECT_TRUE(host.windowStates.back().hasMenu);
    // A handle that is not a menu is refused, whereas null above is valid and means no menu.
    EXPECT_FALSE(SetMenu(w, reinterpret_cast<HMENU>(static_cast<std::uintptr_t>(0x777))));
}

}  // namespace
}  // namespace usertest
