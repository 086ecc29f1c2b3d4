#pragma once
// What a run of the program is. The machine needs it before anything is read: the sysop's
// console takes the standard streams at once for the draw run and the dialog, while in the
// door they may be a remote caller's line until the port is known.

enum class RunMode {
  kDoor,       // the display follows the port chosen at FOSSIL initialisation
  kDraw,       // local console only
  kConfigure,  // local console only
};
