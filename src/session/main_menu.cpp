#include "session/main_menu.h"

#include <string>
#include <string_view>

#include "console/door_output.h"
#include "console/key_wait.h"
#include "console/status_line.h"
#include "door.h"
#include "games/account_status.h"
#include "games/purchase_menu.h"
#include "games/ticket_review.h"
#include "games/transfer_winnings.h"
#include "session/door_session.h"
#include "session/help_screen.h"
#include "session/information_screen.h"
#include "util/text.h"

namespace {

constexpr std::string_view kMenuKeys = "PRIATHQ";

// "[x]" in white and yellow, the text after it in cyan.
std::string Bracketed(std::string_view inside) {
  return "\x1b[37;1m[\x1b[33m" + std::string(inside) + "\x1b[37m]\x1b[0m\x1b[36m";
}

void ShowMenu(Door& door) {
  ClearScreen(door);
  SendLine(door, "\x1b[36;1mDAZIZevude v1.0 - DADADadur Lottery Games");
  SendLine(door, std::string("\x1b[31;1m") + kCreditText + "\x1b[0m");
  SendLine(door, RepeatChar(79, '\xc4'));
  SendLine(door, "");
  SendLine(door, Bracketed("p") + " Purchase a lottery ticket");
  SendLine(door, Bracketed("r") + " Review your ticket(s) (Check here for WINNERS!)");
  SendLine(door, Bracketed("i") + " Information");
  SendLine(door, Bracketed("a") + " Account status");
  SendLine(door, Bracketed("t") + " Transfer time/KB to your DADADadur account");
  SendLine(door, Bracketed("h") + " Help");
  SendLine(door, "");
  SendLine(door, Bracketed("q") + " Quit");
  SendLine(door, "");
  SendText(door, Bracketed(door.session.minutesLeftText) + " Select:");
  DrawStatusLine(door);
}

// Keys that are not offered are ignored without echo.
char ChooseMenuKey(Door& door) {
  for (;;) {
    WaitKey(door);
    const char key = UpperChar(static_cast<char>(door.session.lastKey));
    if (key != '\0' && kMenuKeys.find(key) != std::string_view::npos) {
      EchoKey(door);
      return key;
    }
  }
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
        return;
    }
  }
}
