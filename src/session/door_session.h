#pragma once
// The door run: drop file, port, banner, account binding, main menu, back to the BBS.

struct Door;

// The credit under the title, in the banner and the main menu alike.
inline constexpr const char* kCreditText = "Linux edition, a native door for Linux BBSes";

[[noreturn]] void DoorSession(Door& door);
// Clears the screen and shows the title banner; what follows is the caller's choice.
void ShowBanner(Door& door);
// The banner once more, the farewell line, and back to the BBS with exit code 0.
[[noreturn]] void ReturnToBbs(Door& door);
