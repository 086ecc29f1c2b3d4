// A night is drawn once: a run stopped anywhere is finished by the next with the same
// numbers and winners, and a run on a night already drawn changes nothing.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "data/counters_store.h"
#include "data/door_files.h"
#include "data/door_log.h"
#include "data/ticket_store.h"
#include "draw/night_record.h"
#include "draw/process_draws.h"
#include "draw_fixture.h"
#include "fakes/faulty_directory.h"
#include "host/file_system.h"
#include "machine/program_end.h"

namespace draw_test {
namespace {

using Files = std::map<std::string, Bytes>;

// Digits for kinds 1..5: 123 456 789 01234 56789; the raffles draw 1001 and 1000.
const std::vector<uint32_t> kNight1{1, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9};
// The next night, a Friday: no raffle ticket is left to draw, only the digits, 321 first.
const std::vector<uint32_t> kNight2{3, 2, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
// The next night when the first was never drawn: the raffles' tickets are still there to draw.
const std::vector<uint32_t> kNight2Only{1, 0, 3, 2, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};

// A winner in every game, losers beside them, a reviewed ticket for the purge, and a daily
// ticket for the next night.
std::vector<Ticket> NightTickets() {
  Ticket reviewed = Pick(1, "Gone", "123");
  reviewed.state = 5;
  return {Pick(1, "Dan", "123"),  reviewed,          Pick(1, "Lou", "999"),     Pick(2, "Wes", "456"),
          Pick(3, "Mona", "789"), Pick(4, "Jack", "01234"), Pick(5, "Max", "56789"), Raffle(6, "Rafe", 1001),
          Raffle(6, "Ray", 1000), Raffle(7, "Molly", 1000), Pick(1, "Fri", "321")};
}

struct LogCase {
  const char* name;
  std::optional<Bytes> before;  // WINNERS.LOG before the night
};

const LogCase kLogCases[] = {{"NoLogYet", std::nullopt}, {"LastWeeksLog", Bytes{'o', 'l', 'd', '\r', '\n'}}};

void SetUpNode(const LogCase& log) {
  WriteFileBytes("TICKETS.DAT", Tickets(NightTickets()));
  WriteFileBytes("GAMEDATA.DAT", CounterBytes(2, 1, 1002, 1001));
  WriteFileBytes("DRAW.ANS", Bytes{'o', 'l', 'd'});
  if (log.before) WriteFileBytes("WINNERS.LOG", *log.before);
}

Files NodeFiles() {
  Files files;
  for (const auto& entry : std::filesystem::directory_iterator(InTestDirectory(".")))
    files[entry.path().filename().string()] = ReadFileBytes(entry.path().filename().string());
  return files;
}

DateTime Day(int day) {
  DateTime date;
  date.year = 1996;
  date.month = 3;
  date.day = day;
  date.weekday = day == 7 ? 4 : 5;
  date.hour = 23;
  date.minute = 30;
  return date;
}

struct DrawnRun {
  bool crashed = false;
  std::vector<uint32_t> asked;
  std::vector<std::string> console;
};

// One draw run on its own machine on 7 or 8 March, every game but the daily one on the 7th.
DrawnRun DrawOn(int day, const std::vector<uint32_t>& script) {
  FakePlatform fake;
  fake.clock.set(Day(day));
  Door door(fake.platform);
  door.config.weeklyPick3Day = door.config.weeklyJackpotDay = door.config.weeklyRaffleDay = 4;
  door.config.monthlyPick3Date = door.config.monthlyJackpotDate = door.config.monthlyRaffleDate = 7;
  door.config.prices[5] = PriceEntry{3, 30, 10, 100};
  door.config.prices[6] = PriceEntry{4, 40, 20, 200};
  fake.random.script(script);
  DrawnRun run;
  try {
    ProcessDraws(door.platform, door.config);
  } catch (const RunTimeError&) {
    run.crashed = true;
  }
  run.asked = fake.random.asked();
  for (int row = 1; row < fake.screen().cursorRow(); ++row) run.console.push_back(fake.screen().rowTextTrimmed(row));
  return run;
}

// True when the stopped run left the night's numbers on disk: the rerun draws none.
bool NumbersKept() {
  if (!PathExists("NIGHT.DAT")) return false;
  const std::optional<NightRecord> night = DecodeNight(ReadFileBytes("NIGHT.DAT"));
  return night && SameDate(night->night, Day(7));
}

// The names of the files that are not the same in both, or not in both.
std::vector<std::string> Differing(const Files& actual, const Files& expected) {
  std::vector<std::string> names;
  for (const auto& [name, bytes] : actual)
    if (!expected.contains(name) || expected.at(name) != bytes) names.push_back(name);
  for (const auto& [name, bytes] : expected)
    if (!actual.contains(name)) names.push_back(name);
  return names;
}

struct Reference {
  Files before;
  Files tonight;
  Files nextNight;
  Files nextNightOnly;  // the 7th never drawn
};

Reference Uninterrupted(const LogCase& log) {
  Reference reference;
  {
    TemporaryDirectory directory;
    SetUpNode(log);
    reference.before = NodeFiles();
    EXPECT_FALSE(DrawOn(7, kNight1).crashed);
    reference.tonight = NodeFiles();
    EXPECT_FALSE(DrawOn(8, kNight2).crashed);
    reference.nextNight = NodeFiles();
  }
  TemporaryDirectory directory;
  SetUpNode(log);
  EXPECT_FALSE(DrawOn(8, kNight2Only).crashed);
  reference.nextNightOnly = NodeFiles();
  return reference;
}

const std::vector<std::string> kNone;

class NightStopped : public ::testing::TestWithParam<LogCase> {};

// Stopped at any file operation (or in any write that grows a file, the disk full), then
// run again that night or the next: the files are those of runs that were never stopped.
TEST_P(NightStopped, RerunFinishesItAsIfUninterrupted) {
  const Reference reference = Uninterrupted(GetParam());
  // The night really settled every game, and named no one twice.
  const std::string log(reference.tonight.at("WINNERS.LOG").begin(), reference.tonight.at("WINNERS.LOG").end());
  for (const char* winner : {"Dan", "Wes", "Mona", "Jack", "Max", "Rafe", "Molly"}) {
    const std::string line = std::string("WINNER : ") + winner + ": ";
    EXPECT_NE(log.find(line), std::string::npos) << winner;
    EXPECT_EQ(log.find(line), log.rfind(line)) << winner;
  }
  for (const FileFault fault : {FileFault::kError, FileFault::kShortWrite}) {
    for (const bool nextDay : {false, true}) {
      int stops = 0;
      for (int step = 1;; ++step) {
        ASSERT_LT(step, 500) << "the run never completed";
        SCOPED_TRACE((fault == FileFault::kError ? "stopped at file operation " : "disk full in growing write ") +
                     std::to_string(step) + (nextDay ? ", rerun the next day" : ", rerun the same night"));
        TemporaryDirectory directory;
        FaultyDirectory faults;
        SetUpNode(GetParam());
        faults.failAfter(step, fault);
        const DrawnRun stopped = DrawOn(7, kNight1);
        const bool fired = !faults.pending();
        faults.failAfter(0);
        if (!fired) {
          EXPECT_FALSE(stopped.crashed);
          EXPECT_EQ(Differing(NodeFiles(), reference.tonight), kNone);
          break;
        }
        ++stops;
        EXPECT_FALSE(PathExists("TEMPDEL!.DAT")) << "a failed run left its scratch file";
        // Before its numbers are kept a night has written nothing; a later day never draws it.
        const bool kept = NumbersKept();
        if (!kept) {
          EXPECT_EQ(Differing(NodeFiles(), reference.before), kNone);
        }
        const std::vector<uint32_t> night1 = kept ? std::vector<uint32_t>{} : kNight1;
        const std::vector<uint32_t> script = !nextDay ? night1 : kept ? kNight2 : kNight2Only;
        const DrawnRun rerun = DrawOn(nextDay ? 8 : 7, script);
        ASSERT_FALSE(rerun.crashed);
        EXPECT_EQ(rerun.asked.size(), script.size()) << "numbers drawn again";
        const Files& expected = !nextDay ? reference.tonight : kept ? reference.nextNight : reference.nextNightOnly;
        EXPECT_EQ(Differing(NodeFiles(), expected), kNone);
      }
      EXPECT_GT(stops, 5);
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Logs, NightStopped, ::testing::ValuesIn(kLogCases),
                         [](const auto& info) { return std::string(info.param.name); });

struct LogFailureCase {
  const char* name;
  // The operation on WINNERS.LOG that fails: its length is taken first (open, size, close),
  // then the run opens it at its first winner, appends a block's winners in one write and
  // closes it. For a full disk, the growing write that stops short.
  int operation;
  FileFault fault;
};

class WinnersLogFails : public ::testing::TestWithParam<LogFailureCase> {};

// WINNERS.LOG cannot be opened, written or closed for the night's winners, or fills the
// disk in their lines: the run ends, and the rerun logs each winner once and pays every one
// of them.
TEST_P(WinnersLogFails, RerunLogsEachWinnerOnce) {
  const LogCase withLog = kLogCases[1];
  const Reference reference = Uninterrupted(withLog);
  TemporaryDirectory directory;
  FaultyDirectory faults;
  SetUpNode(withLog);
  faults.failAfter(GetParam().operation, GetParam().fault, "WINNERS.LOG");
  const DrawnRun failed = DrawOn(7, kNight1);
  faults.failAfter(0);
  EXPECT_TRUE(failed.crashed);
  EXPECT_EQ(ReadFileBytes("TICKETS.DAT"), Tickets(NightTickets())) << "settled before its winners were logged";
  const DrawnRun rerun = DrawOn(7, {});
  ASSERT_FALSE(rerun.crashed);
  EXPECT_EQ(Differing(NodeFiles(), reference.tonight), kNone);
}

INSTANTIATE_TEST_SUITE_P(Winners, WinnersLogFails,
                         ::testing::Values(LogFailureCase{"OpenAtFirstWinner", 4, FileFault::kError},
                                           LogFailureCase{"AppendTheBlock", 5, FileFault::kError},
                                           LogFailureCase{"CloseAfterTheLast", 6, FileFault::kError},
                                           LogFailureCase{"DiskFullInTheBlock", 1, FileFault::kShortWrite}),
                         [](const auto& info) { return std::string(info.param.name); });

// A ticket sold between a killed night and its rerun was bought after the numbers were
// drawn: the rerun leaves it waiting for the next draw, even with the winning digits.
TEST(NightStoppedThenSold, LaterTicketWaits) {
  const LogCase withLog = kLogCases[1];
  const Reference reference = Uninterrupted(withLog);
  TemporaryDirectory directory;
  FaultyDirectory faults;
  SetUpNode(withLog);
  faults.failAfter(4, FileFault::kError, "WINNERS.LOG");  // the first winner's line
  ASSERT_TRUE(DrawOn(7, kNight1).crashed);
  faults.failAfter(0);
  RaffleCounters counters{2, 1, 1002, 1001};
  TicketRecord late;
  late.owner = "Late";
  late.state = 1;
  late.kind = 1;
  late.numbers = "123";
  NumberTicket(late, counters);
  SaveCounters(counters);
  AppendTicket(late);

  const DrawnRun rerun = DrawOn(7, {});
  ASSERT_FALSE(rerun.crashed);
  EXPECT_TRUE(rerun.asked.empty());
  Ticket waiting;
  waiting.owner = "Late";
  Files expected = reference.tonight;
  Append(expected["TICKETS.DAT"], waiting.bytes());
  EXPECT_EQ(Differing(NodeFiles(), expected), kNone);
}

// A second run the same night, after a Pick 3 and a raffle ticket were sold: nothing is
// drawn, the tickets wait for the next draw, and no file changes.
TEST(NightDrawnOnce, SecondRunChangesNothing) {
  TemporaryDirectory directory;
  SetUpNode(kLogCases[0]);
  ASSERT_FALSE(DrawOn(7, kNight1).crashed);
  RaffleCounters counters{0, 0, 1000, 1000};
  TicketRecord pick3;
  pick3.owner = "Late";
  pick3.state = 1;
  pick3.kind = 1;
  pick3.numbers = "123";
  NumberTicket(pick3, counters);
  SaveCounters(counters);
  AppendTicket(pick3);
  TicketRecord raffle;
  raffle.owner = "Later";
  raffle.state = 1;
  raffle.kind = 6;
  NumberTicket(raffle, counters);
  SaveCounters(counters);
  AppendTicket(raffle);
  const Files before = NodeFiles();

  const DrawnRun second = DrawOn(7, {});
  EXPECT_FALSE(second.crashed);
  EXPECT_TRUE(second.asked.empty());
  EXPECT_EQ(second.console, (std::vector<std::string>{"The draw of March 7, 1996 is done: nothing drawn, no file changed."}));
  EXPECT_EQ(NodeFiles(), before);
}

// A link planted under a scratch name is replaced, never followed: its target keeps its
// bytes and every file the draw writes is a file of its own.
class PlantedLink : public ::testing::TestWithParam<const char*> {};

TEST_P(PlantedLink, IsNeverFollowed) {
  TemporaryDirectory outside;
  WriteFileBytes("victim", Bytes{'s', 'a', 'f', 'e'});
  const std::string victim = outside.path() + "/victim";
  {
    TemporaryDirectory directory;
    SetUpNode(kLogCases[0]);
    ASSERT_EQ(symlink(victim.c_str(), InTestDirectory(GetParam()).c_str()), 0);
    ASSERT_FALSE(DrawOn(7, kNight1).crashed);
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status(InTestDirectory(GetParam()))))
        << GetParam() << " is left";
    for (const char* name : {"TICKETS.DAT", "DRAW.ANS", "DRAW.TXT", "NIGHT.DAT", "WINNERS.LOG", "GAMEDATA.DAT"})
      EXPECT_TRUE(std::filesystem::is_regular_file(std::filesystem::symlink_status(InTestDirectory(name)))) << name;
  }
  EXPECT_EQ(ReadFileBytes(victim), (Bytes{'s', 'a', 'f', 'e'}));
}

INSTANTIATE_TEST_SUITE_P(ScratchNames, PlantedLink,
                         ::testing::Values("TEMPDEL!.DAT", "DRAWANS!.TMP", "DRAWTXT!.TMP", "NIGHT!.TMP"),
                         [](const auto& info) {
                           std::string name = info.param;
                           for (char& ch : name)
                             if (ch == '!' || ch == '.') ch = '_';
                           return name;
                         });

// The files the draw replaces keep the owner, group and mode the sysop gave them (the
// owner only where the run may give it: as root).
TEST(ReplacedFiles, KeepOwnerAndMode) {
  TemporaryDirectory directory;
  SetUpNode(kLogCases[0]);
  WriteFileBytes("DRAW.TXT", Bytes{'o', 'l', 'd'});
  const bool root = geteuid() == 0;
  const uid_t owner = root ? 65534 : geteuid();
  const gid_t group = root ? 65534 : getegid();
  for (const char* name : {"TICKETS.DAT", "DRAW.ANS", "DRAW.TXT"}) {
    ASSERT_EQ(chown(InTestDirectory(name).c_str(), owner, group), 0);
    ASSERT_EQ(chmod(InTestDirectory(name).c_str(), 0640), 0);
  }
  ASSERT_FALSE(DrawOn(7, kNight1).crashed);
  for (const char* name : {"TICKETS.DAT", "DRAW.ANS", "DRAW.TXT"}) {
    struct stat status {};
    ASSERT_EQ(stat(InTestDirectory(name).c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 07777, 0640u) << name;
    EXPECT_EQ(status.st_uid, owner) << name;
    EXPECT_EQ(status.st_gid, group) << name;
  }
}

// A draw run as a user who may not give the old owner (here nobody, over root's files):
// TICKETS.DAT keeps its mode, and ZGAME.LOG says the owner could not be kept.
TEST(ReplacedFiles, OwnerNotPermittedIsLoggedModeKept) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root, to run the draw as another user over root's files";
  TemporaryDirectory directory;
  SetUpNode(kLogCases[0]);
  ASSERT_EQ(chmod(InTestDirectory(".").c_str(), 0777), 0);
  for (const char* name : {"TICKETS.DAT", "GAMEDATA.DAT", "DRAW.ANS"})
    ASSERT_EQ(chmod(InTestDirectory(name).c_str(), 0666), 0);
  const pid_t pid = fork();
  if (pid == 0) {
    if (setresgid(65534, 65534, 65534) != 0 || setresuid(65534, 65534, 65534) != 0) _exit(126);
    FakePlatform fake;
    StartDoorLog(fake.clock, 0, "draw");
    if (DrawOn(7, kNight1).crashed) _exit(1);
    StopDoorLog();
    _exit(0);
  }
  ASSERT_GT(pid, 0);
  int status = 0;
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  ASSERT_TRUE(WIFEXITED(status));
  ASSERT_EQ(WEXITSTATUS(status), 0);
  struct stat tickets {};
  ASSERT_EQ(stat(InTestDirectory("TICKETS.DAT").c_str(), &tickets), 0);
  EXPECT_EQ(tickets.st_mode & 07777, 0666u);
  EXPECT_EQ(tickets.st_uid, 65534u);
  const Bytes log = ReadFileBytes("ZGAME.LOG");
  EXPECT_NE(std::string(log.begin(), log.end())
                .find("purge: TICKETS.DAT keeps its mode but not its owner: changing it is not permitted"),
            std::string::npos);
}

}  // namespace
}  // namespace draw_test
