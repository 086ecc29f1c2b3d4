/*
 * Sends a fixed help page line by line and returns after PressEnter. The text is wrapped by hand:
 * no line reaches 80 columns, so none wraps on an 80-column screen, and a longer text must be
 * split the same way.
 */
#include "screens/help_screen.h"

#include "caller/door_output.h"
#include "caller/key_wait.h"
#include "caller/status_line.h"
#include "door.h"

void ShowHelp(Door& door) {
  ClearScreen(door);
  DrawStatusLine(door);
  // The closing reset leaves the lines below in the terminal's default colours, as they carry no
  // codes of their own.
  SendLine(door, "\x1b[0m\x1b[31;1mDAZIZevude Help\x1b[0m");
  SendLine(door, "");
  SendLine(door, "Purchase a lottery ticket - This option allows you to purchase a ticket.");
  SendLine(door, "");
  SendLine(door, "Review your ticket(s) - This option will show all of your current tickets.");
  SendLine(door, "");
  SendLine(door, "Account Status - This will display your current account balance.  Your");
  // Continuation lines are indented to the start of the description: "Account Status - " is 17
  // characters, "Transfer Time/KB - " is 19. Renaming an option means changing its indent too.
  SendLine(door, "                 account will have a positive balance if you have won one");
  SendLine(door, "                 or more draws.");
  SendLine(door, "");
  SendLine(door, "Transfer Time/KB - This option allows you to transfer any time and KBytes");
  SendLine(door, "                   that you have won into your DADADadur account.  You can");
  SendLine(door, "                   NOT use your winnings unless you transfer them into your");
  SendLine(door, "                   DADADadur account.  Once they have been transferred, you");
  SendLine(door, "                   may then withdraw them whenever you wish to use them.");
  SendLine(door, "                   You may not exceed maximum bank account limits, so you");
  SendLine(door, "                   may not be able to transfer all of your winnings at once.");
  SendLine(door, "");
  PressEnter(door);
}
