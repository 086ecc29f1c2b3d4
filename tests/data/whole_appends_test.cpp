// Every append of the data files on a disk that fills up in the middle of the record: the
// file stays exactly as it was (a file that was not there stays away), so the next append,
// once there is room again, lands where it belongs and is read back whole.

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "data/bank_files.h"
#include "data/ticket_store.h"
#include "data/winners_log.h"
#include "fakes/fake_platform.h"
#include "fakes/faulty_directory.h"
#include "data/bank_account_of.h"
#include "fakes/record_bytes.h"
#include "fakes/run_time_error_of.h"

namespace {

const std::string kHeader = "DAZIZevude v1.0 log file created at 09:05:03 on March 7, 1996\r\n" +
                            std::string(80, '\xc4') + "\r\n";

Bytes Text(const std::string& text) { return {text.begin(), text.end()}; }

Bytes Entry(std::string_view text) { return BankbookBytes("Test Caller", "03-07-96", text); }


struct Case {
  const char* what;
  const char* file;
  bool present;  // the file is there before the append
  Bytes before;
  std::function<void(FakeClock&)> append;
  Bytes afterRetry;
};

// A full disk leaves no fragment, and the next append lands whole.
TEST(WholeAppends, FullDiskLeavesNoFragment) {
  const Bytes ticket0 = TicketBytes("Ann", 1, 1, 0, 5, 20, "007");
  const Bytes entry0 = Entry("[03-06-96 - 21:00] earlier");
  const std::string oldLog = kHeader + "March 6, 1996: WINNER : Ann: Daily Pick 3 : Numbers: 007\r\n";
  const std::string line = "March 7, 1996: WINNER : Test Caller: Daily Pick 3 : Numbers: 123";
  const auto appendTicket = [](FakeClock&) {
    TicketRecord ticket;
    ticket.owner = "Test Caller";
    ticket.state = 1;
    ticket.kind = 1;
    ticket.timeAmount = 10;
    ticket.kbAmount = 100;
    ticket.numbers = "123";
    AppendTicket(ticket);
  };
  const auto addEntry = [](FakeClock& clock) {
    AddBankbookEntry(clock, BankAccountOf("Test Caller", 25, 300), "Test Caller", "Transfer In 5 minute(s).");
  };
  const auto logWinner = [&](FakeClock& clock) { LogWinner(clock, line); };
  const auto logBlockOfWinners = [&](FakeClock& clock) {
    WinnersLog log(clock);
    log.add(line);
    log.add(line);
    log.close();
  };

  const Case cases[] = {
      {"a ticket", "TICKETS.DAT", true, ticket0, appendTicket,
       Cat({ticket0, TicketBytes("Test Caller", 1, 1, 0, 10, 100, "123")})},
      {"a bankbook entry with its balance and rule", "BANKBOOK.DAT", true, entry0, addEntry,
       Cat({entry0, Entry("[03-07-96 - 09:05] Transfer In 5 minute(s)."),
            Entry(" [Account Balance] 25 minute(s) 300 Kbyte(s)"), Entry(std::string(70, '\xc4'))})},
      {"a winner line", "WINNERS.LOG", true, Text(oldLog), logWinner, Text(oldLog + line + "\r\n")},
      {"the first winner line with the header", "WINNERS.LOG", false, {}, logWinner,
       Text(kHeader + line + "\r\n")},
      {"a draw's block of winner lines", "WINNERS.LOG", true, Text(oldLog), logBlockOfWinners,
       Text(oldLog + line + "\r\n" + line + "\r\n")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TemporaryDirectory directory;
    FaultyDirectory faults;
    FakeClock clock;  // 7 March 1996, 09:05:03
    WriteFileBytes("GAMEDATA.DAT", CounterBytes(0, 0, 1000, 1000));
    if (c.present) WriteFileBytes(c.file, c.before);
    faults.failAfter(1, FileFault::kShortWrite, c.file);  // the disk takes half of the new bytes
    EXPECT_EQ(RunTimeErrorOf([&] { c.append(clock); }).code, 101);
    if (c.present) {
      EXPECT_EQ(ReadFileBytes(c.file), c.before);
    } else {
      EXPECT_FALSE(PathExists(c.file));
    }

    c.append(clock);
    EXPECT_EQ(ReadFileBytes(c.file), c.afterRetry);
  }
}

}  // namespace
