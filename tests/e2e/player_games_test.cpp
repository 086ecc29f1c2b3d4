// A caller buys a Pick 3 and a raffle ticket from the built door, reviews them, looks at his
// account and leaves; the files must hold exactly what the sale wrote.

#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>

#include "e2e/harness.h"
#include "e2e/scripted_caller.h"
#include "fakes/record_bytes.h"

namespace {

// The fixed 1 is the state of a ticket sold but not yet drawn, so every ticket built here is
// expected unprocessed.
Bytes Ticket(uint8_t kind, int32_t raffleNumber, int32_t time, int32_t kb, std::string_view numbers) {
  return TicketBytes("John Doe", 1, kind, raffleNumber, time, kb, numbers);
}

TEST(PlayerGames, BuyReviewAndLookAtTheAccount) {
  NodeDirectory node;
  // The name stands in capitals here while the bank record below spells it John Doe, so the door
  // has to match them regardless of case. The 20 is the security level that picks the DEPOSIT.SEC
  // record.
  node.write("DORINFO1.DEF",
             "Test BBS\r\nSysop\r\nOne\r\nCOM1\r\n38400 BAUD,N,8,1\r\n0\r\nJOHN\r\nDOE\r\nSpringfield\r\n1\r\n20\r\n60\r\n");
  // Six draw days, then seven prices in order of ticket kind: 6 + 7 x 16 = 118 bytes. This sale
  // uses the first (5 minutes, 50 KBytes) and the sixth (3 and 30).
  const Bytes config = Cat({{3, 15, 5, 20, 6, 28}, PriceBytes(5, 50, 100, 1000), PriceBytes(1, 10, 0, 0),
                            PriceBytes(1, 10, 0, 0), PriceBytes(2, 20, 0, 0), PriceBytes(2, 20, 0, 0),
                            PriceBytes(3, 30, 0, 0), PriceBytes(4, 40, 0, 0)});
  ASSERT_EQ(config.size(), 118u);
  node.write("ZGAME.CFG", config);
  // Another caller's record comes first, so a sale that charged the wrong record, or shifted the
  // file, would show.
  const Bytes stranger = BankBytes("Jane Roe", 7, 70, 0x33, 0);
  node.write("DEPOSIT.DAT", Cat({stranger, BankBytes("John Doe", 100, 1000, 0x44, 0)}));
  node.write("DEPOSIT.SEC", LimitBytes(20, 500, 5000, 0, 0));
  node.write("DEPOSIT.CFG", Bytes(304, 0x55));

  ScriptedCaller caller(node);
  caller.after("Select:", "p");
  caller.after("Select a game:", "a");
  caller.after("(d,w,m): ", "d");
  // Each digit is taken as a single key, without ENTER.
  caller.after("1st number: ", "1");
  caller.after("2nd number: ", "2");
  caller.after("3rd number: ", "3");
  caller.after("Correct? [y,n]: ", "y");
  caller.after("Press ENTER to continue...", "\r");
  caller.after("Select a game:", "c");
  caller.after("(w,m): ", "w");
  caller.after("Press ENTER to continue...", "\r");
  caller.after("Select a game:", "-");
  caller.after("Select:", "r");
  caller.after("Press ENTER to continue...", "\r");
  caller.after("Select:", "a");
  caller.after("Press ENTER to continue...", "\r");
  caller.after("Select:", "q");
  // Waiting for the door to end comes before the files are read, so its last writes are in them.
  EXPECT_EQ(caller.connection().wait(), 0) << caller.connection().errors();

  const std::string& received = caller.connection().received();
  EXPECT_NE(received.find("\x1b[36;1mTicket price (Daily): 5 minute(s) and 50 KByte(s).\r\n"), std::string::npos);
  // Both sales are charged by now: 100 - 5 - 3 = 92.
  EXPECT_NE(received.find("\x1b[0m\x1b[36m     Time Balance: \x1b[31;1m92\x1b[0m\x1b[36m minute(s)\r\n"),
            std::string::npos);
  // The review lists tickets in the order they were bought.
  EXPECT_NE(received.find("\x1b[33;1mDaily Pick 3\x1b[36m                  Numbers: \x1b[31m123  "
                          "\x1b[31;1m  Not Yet Processed\x1b[0m\r\n"
                          "\x1b[33;1mWeekly Raffle\x1b[36m           Ticket Number: \x1b[31m1000 "
                          "\x1b[31;1m  Not Yet Processed\x1b[0m\r\n"),
            std::string::npos);
  EXPECT_NE(received.find("\x1b[36;1mTotal time spent on tickets\x1b[0m\x1b[36m.....\x1b[31;1m8\x1b[36m minute(s)\r\n"
                          "\x1b[36;1mTotal KBytes spent on tickets\x1b[0m\x1b[36m...\x1b[31;1m80\x1b[36m KByte(s)\r\n"),
            std::string::npos);

  EXPECT_EQ(node.readBytes("DEPOSIT.DAT"), Cat({stranger, BankBytes("John Doe", 92, 920, 0x44, 0)}));
  // No counter file was laid out beforehand, so the door starts one itself. The raffle ticket took
  // number 1000, which leaves 1001 as the next weekly number; the monthly one stays at 1000.
  EXPECT_EQ(node.readBytes("GAMEDATA.DAT"), CounterBytes(1, 0, 1001, 1000));
  EXPECT_EQ(node.readBytes("TICKETS.DAT"), Cat({Ticket(1, 0, 5, 50, "123"), Ticket(6, 1000, 3, 30, "")}));
  EXPECT_EQ(node.readBytes("USERDATA.DAT"), AccountBytes("John Doe", 8, 0, 80, 0, 0, 0));
  // Paying for tickets lowers the bank balance without a bankbook entry.
  EXPECT_FALSE(node.exists("BANKBOOK.DAT"));
}

}  // namespace
