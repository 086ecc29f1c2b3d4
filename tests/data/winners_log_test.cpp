#include "data/winners_log.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "fakes/fake_platform.h"

namespace {

const std::string kRuleLine = std::string(80, '\xc4') + "\r\n";

std::string FileText(const std::string& path) {
  const std::vector<uint8_t> bytes = ReadFileBytes(path);
  return std::string(bytes.begin(), bytes.end());
}

class LogWinnerTest : public testing::Test {
 protected:
  TemporaryDirectory directory;
  FakeClock clock;  // 7 March 1996, 09:05:03
};

// The first winner creates the file, with its header.
TEST_F(LogWinnerTest, FirstWinnerWritesHeader) {
  LogWinner(clock, "March 7, 1996: WINNER : Test Caller: Daily Pick 3 : Numbers: 123");
  EXPECT_EQ(FileText("WINNERS.LOG"),
            "DAZIZevude v1.0 log file created at 09:05:03 on March 7, 1996\r\n" + kRuleLine +
                "March 7, 1996: WINNER : Test Caller: Daily Pick 3 : Numbers: 123\r\n");
}

TEST_F(LogWinnerTest, LaterWinnersAddOneLineEach) {
  LogWinner(clock, "one");
  clock.advance(3600 * 1000);
  LogWinner(clock, "two ");
  LogWinner(clock, "");
  EXPECT_EQ(FileText("WINNERS.LOG"), "DAZIZevude v1.0 log file created at 09:05:03 on March 7, 1996\r\n" + kRuleLine +
                                         "one\r\ntwo \r\n\r\n");
}

TEST_F(LogWinnerTest, DeletedLogGetsNewHeader) {
  LogWinner(clock, "one");
  std::remove(InTestDirectory("WINNERS.LOG").c_str());
  DateTime later;
  later.year = 2000;
  later.month = 1;
  later.day = 1;
  later.hour = 0;
  later.minute = 0;
  later.second = 7;
  clock.set(later);
  LogWinner(clock, "two");
  EXPECT_EQ(FileText("WINNERS.LOG"),
            "DAZIZevude v1.0 log file created at 00:00:07 on January 1, 2000\r\n" + kRuleLine + "two\r\n");
}

// An existing log in any spelling is appended to.
TEST_F(LogWinnerTest, AppendsInAnySpelling) {
  WriteFileBytes("winners.log", {'o', 'l', 'd', '\r', '\n'});
  LogWinner(clock, "new");
  EXPECT_EQ(FileText("winners.log"), "old\r\nnew\r\n");
  EXPECT_FALSE(PathExists("WINNERS.LOG"));
}

// A draw run's log, opened once and written a block of lines at a time, reads as the same
// lines logged one by one, the header made at the first line's moment.
TEST_F(LogWinnerTest, RunLogWritesWhatLogWinnerWould) {
  {
    WinnersLog log(clock);
    log.add("one");
    clock.advance(3600 * 1000);
    log.add("two ");
    log.write();
    log.add("");
    log.close();
  }
  EXPECT_EQ(FileText("WINNERS.LOG"), "DAZIZevude v1.0 log file created at 09:05:03 on March 7, 1996\r\n" + kRuleLine +
                                         "one\r\ntwo \r\n\r\n");
  WinnersLog quiet(clock);
  quiet.close();
  EXPECT_EQ(FileText("WINNERS.LOG"), "DAZIZevude v1.0 log file created at 09:05:03 on March 7, 1996\r\n" + kRuleLine +
                                         "one\r\ntwo \r\n\r\n")
      << "a run without winners leaves the log alone";
}

}  // namespace
