#pragma once
// The door run: drop file, port, banner, account binding, main menu, back to the BBS.

struct Door;

// The credit under the title, in the banner and the main menu alike.
inline constexpr const char* kCreditText = "Linux edition, a native door for Linux BBSes";

[[noreturn]] void DoorSession(Door& door);
// Without ZGAME.CFG the configuration dialog is the sysop's alone: a caller on a remote line
// (by the drop file) reads one line and goes back to the BBS. Returns for a local session
// or when there is no drop file.
void SendRemoteCallerBack(Door& door);
// The same for a caller the BBS handed over, on whatever line the drop file gives (a BBS
// may mark its remote caller as local): the line, the sysop's note, exit 0.
[[noreturn]] void RefuseUnconfigured(Door& door);
// The caller's one line when the run ends early with an error the sysop must mend (a
// run-time error, the lottery files locked at the start): the lottery is not available now
// and the sysop has been told. Opens the drop file's line if the run had not yet.
void TellCallerUnavailable(Door& door);
// Clears the screen and shows the title banner; what follows is the caller's choice.
void ShowBanner(Door& door);
// The banner once more, the farewell line, and back to the BBS with exit code 0; the
// reason is the door log's.
[[noreturn]] void ReturnToBbs(Door& door, const char* reason = "quit");
