// Ids of the program's own resources and menu commands, as the resource script defines them.
#pragma once

inline constexpr int iconResourceId = 101;
inline constexpr int menuResourceId = 102;
inline constexpr int acceleratorResourceId = 103;
inline constexpr int aboutDialogResourceId = 103;

// Menu and accelerator commands.
inline constexpr int commandAbout = 1000;
inline constexpr int commandExit = 1001;
inline constexpr int commandToggleFullScreen = 1002;
inline constexpr int commandWebPage = 40002;
// The About box's site-label button.
inline constexpr int aboutWebButtonId = 1004;
