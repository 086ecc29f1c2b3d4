/*
 * Runs the menu loop at the centre of a session. Each round ShowMenu repaints the page,
 * ChooseMenuKey waits for a letter, and the switch in MainMenu calls that letter's screen, whose
 * return starts the next round. Q is the loop's one normal way out; an exception thrown by a
 * screen passes straight through.
 */
#include "session/main_menu.h"

#include <string>
#include <string_view>

#include "caller/door_output.h"
#include "caller/key_choice.h"
#include "caller/key_wait.h"
#include "caller/menu_line.h"
#include "caller/status_line.h"
#include "door.h"
#include "screens/account_status.h"
#include "screens/purchase_menu.h"
#include "screens/ticket_review.h"
#include "screens/transfer_winnings.h"
#include "session/door_session.h"
#include "screens/help_screen.h"
#include "screens/information_screen.h"
#include "util/text.h"

namespace {

// Keep in step with the menu lines and the switch in MainMenu: a letter added here without a case
// would only redraw the menu.
constexpr std::string_view kMenuKeys = "PRIATHQ";

void ShowMenu(Door& door) {
  ClearScreen(door);
  SendLine(door, "\x1b[36;1mDAZIZevude v1.0 - DADADadur Lottery Games");
  SendLine(door, std::string("\x1b[31;1m") + kCreditText + "\x1b[0m");
  SendLine(door, RepeatChar(79, '\xc4'));
  SendLine(door, "");
  SendLine(door, MenuLine("p", "Purchase a lottery ticket"));
  SendLine(door, MenuLine("r", "Review your ticket(s) (Check here for WINNERS!)"));
  SendLine(door, MenuLine("i", "Information"));
  SendLine(door, MenuLine("a", "Account status"));
  SendLine(door, MenuLine("t", "Transfer time/KB to your DADADadur account"));
  SendLine(door, MenuLine("h", "Help"));
  SendLine(door, "");
  SendLine(door, MenuLine("q", "Quit"));
  SendLine(door, "");
  SendText(door, Bracketed(door.minutesLeftText()) + " Select:");
  DrawStatusLine(door);
}

char ChooseMenuKey(Door& door) {
  // The menu shows small letters and the switch compares capitals, so keys are folded to upper
  // case: p arrives as P.
  const char key = WaitChoice(door, kMenuKeys, KeyFold::kUpper);
  EchoKey(door);
  return key;
}

}  // namespace

void MainMenu(Door& door) {
  for (;;) {
    ShowMenu(door);
    switch (ChooseMenuKey(door)) {
      case 'P':
        PurchaseMenu(door);
        break;
      case 'R':
        ReviewTickets(door);
        break;
      case 'I':
        ShowInformation(door);
        break;
      case 'A':
        ShowAccountStatus(door);
        break;
      case 'T':
        TransferWinnings(door);
        break;
      case 'H':
        ShowHelp(door);
        break;
      case 'Q':
        // DoorSession goes on to ReturnToBbs, which says farewell and ends the run.
        return;
    }
  }
}
