// What the locks between nodes cost, with the built door on one door directory:
//
// 1. Sales with 1, 8 and 32 nodes buying at once, each caller answering every prompt as it
//    arrives: tickets sold a second by all of them together, and a sale's latency (from the
//    keys of a purchase to its "Ticket Sold.") at the median, the 99th percentile and the
//    worst; throughput and latency also as ratios to one node alone.
// 2. A draw run (`zgame /P`) over a TICKETS.DAT of many tickets while 8 nodes buy, as a
//    ratio to the same draw run alone (medians of three).
//
// Usage: shared_node_bench [path/to/zgame] [purchases per node of 8] [tickets for the draw]
//        (defaults build/zgame, 2000, 200000)

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kNodes = 8;      // buying during the draw
constexpr int kMostNodes = 32;  // the most buying at once

std::string Le32(int32_t value) {
  const auto bits = static_cast<uint32_t>(value);
  return {static_cast<char>(bits), static_cast<char>(bits >> 8), static_cast<char>(bits >> 16),
          static_cast<char>(bits >> 24)};
}

std::string Counted(std::size_t capacity, const std::string& text) {
  std::string field(capacity + 1, '\0');
  field[0] = static_cast<char>(text.size());
  field.replace(1, text.size(), text);
  return field;
}

void Write(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << bytes;
  if (!out) {
    std::perror(path.c_str());
    std::exit(1);
  }
}

std::string Read(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::string CallerName(int node) { return "Caller " + std::to_string(node); }

// Each node's drop file, named by its node number as a multi-node BBS writes them.
std::string DropFile(int node) { return "DORINFO" + std::to_string(node) + ".DEF"; }

// The door directory: bank files with a rich account for each node's caller, and a drop
// file per node. The ticket file and the configuration come from make_tickets.
void WriteBankAndDropFiles(const std::string& dir) {
  std::string bank;
  for (int node = 1; node <= kMostNodes; ++node) {
    std::string record(151, '\0');
    record.replace(0, 36, Counted(35, CallerName(node)));
    record.replace(40, 8, Le32(100000000) + Le32(100000000));
    bank += record;
    Write(dir + "/" + DropFile(node), "Bench BBS\r\nSysop\r\nOne\r\nCOM1\r\n38400 BAUD,N,8,1\r\n0\r\nCALLER\r\n" +
                                          std::to_string(node) + "\r\nTown\r\n1\r\n20\r\n600\r\n");
  }
  Write(dir + "/DEPOSIT.DAT", bank);
  Write(dir + "/DEPOSIT.SEC", Le32(20) + std::string(16, '\0') + Le32(2000000000) + Le32(2000000000) +
                                  std::string(33, '\0'));
  Write(dir + "/DEPOSIT.CFG", std::string(304, '\0'));
}

// One caller on his node: the door on a socket pair, answering every prompt at once.
class Buyer {
 public:
  Buyer(const std::string& binary, const std::string& dir, int node, long purchases) : left_(purchases) {
    int pair[2];
    if (socketpair(AF_UNIX, SOCK_STREAM, 0, pair) != 0) std::exit(1);
    const std::string nodeText = std::to_string(node);
    pid_ = fork();
    if (pid_ == 0) {
      if (chdir(dir.c_str()) != 0) _exit(126);
      dup2(pair[1], 0);
      dup2(pair[1], 1);
      const int null = open("/dev/null", O_WRONLY);
      dup2(null, 2);
      for (int fd = 3; fd < 256; ++fd) close(fd);
      execl(binary.c_str(), binary.c_str(), "--node", nodeText.c_str(), static_cast<char*>(nullptr));
      _exit(127);
    }
    close(pair[1]);
    fd_ = pair[0];
  }
  ~Buyer() {
    if (pid_ > 0) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
    close(fd_);
  }

  int fd() const { return fd_; }
  bool done() const { return done_; }
  long sold() const { return static_cast<long>(sales_.size()); }
  const std::vector<Clock::time_point>& sales() const { return sales_; }
  const std::vector<double>& latencies() const { return latencies_; }
  Clock::time_point firstPurchase() const { return firstPurchase_; }

  // Reads what arrived and answers: a Pick 3, a Super JackPOT and both raffles in turn.
  void readAndAnswer() {
    char buffer[8192];
    const ssize_t n = read(fd_, buffer, sizeof buffer);
    if (n <= 0) {
      done_ = true;
      int status = 0;
      waitpid(pid_, &status, 0);
      pid_ = -1;
      if (left_ > 0) {
        std::fprintf(stderr, "a node's door ended with status %d after %ld sales\n", status, sold());
        std::exit(1);
      }
      return;
    }
    received_.append(buffer, static_cast<size_t>(n));
    while (true) {
      if (!started_ && take("Select:")) {
        started_ = true;
        firstPurchase_ = Clock::now();
        asked_ = firstPurchase_;
        send("p" + nextPurchase());
      } else if (started_ && take("Ticket Sold.")) {
        const Clock::time_point sold = Clock::now();
        sales_.push_back(sold);
        latencies_.push_back(std::chrono::duration<double>(sold - asked_).count());
        --left_;
        asked_ = Clock::now();
        send(left_ > 0 ? "\r" + nextPurchase() : std::string("\r-q"));
      } else {
        break;
      }
    }
    if (received_.size() > 64) received_.erase(0, received_.size() - 64);
  }

 private:
  bool take(const char* marker) {
    const size_t at = received_.find(marker);
    if (at == std::string::npos) return false;
    received_.erase(0, at + std::string(marker).size());
    return true;
  }
  std::string nextPurchase() {
    static const char* const kRound[] = {"ad123y", "bw12345y", "cw", "cm"};
    return kRound[turn_++ % 4];
  }
  void send(const std::string& keys) {
    if (write(fd_, keys.data(), keys.size()) != static_cast<ssize_t>(keys.size())) done_ = true;
  }

  int pid_ = -1;
  int fd_ = -1;
  long left_;
  int turn_ = 0;
  bool started_ = false;
  bool done_ = false;
  std::string received_;
  std::vector<Clock::time_point> sales_;
  std::vector<double> latencies_;  // seconds
  Clock::time_point firstPurchase_;
  Clock::time_point asked_;
};

// Runs the buyers until `stop` says so or every one has finished.
template <typename Stop>
void Serve(std::vector<std::unique_ptr<Buyer>>& buyers, Stop stop) {
  while (!stop()) {
    std::vector<pollfd> fds;
    std::vector<Buyer*> open;
    for (auto& buyer : buyers)
      if (!buyer->done()) {
        fds.push_back({buyer->fd(), POLLIN, 0});
        open.push_back(buyer.get());
      }
    if (fds.empty()) return;
    if (poll(fds.data(), fds.size(), 50) < 0) return;
    for (size_t i = 0; i < fds.size(); ++i)
      if (fds[i].revents != 0) open[i]->readAndAnswer();
  }
}

struct SalesFigures {
  double perSecond = 0;  // tickets sold a second, all nodes together
  double median = 0;     // a sale's latency, seconds
  double p99 = 0;
  double worst = 0;
};

double Quantile(std::vector<double> values, double q) {
  if (values.empty()) return 0;
  std::sort(values.begin(), values.end());
  return values[std::min(values.size() - 1, static_cast<size_t>(q * static_cast<double>(values.size())))];
}

// Every node sells `purchases` tickets. The throughput counts the sales made while every
// node was buying: from the moment the last node to begin made its first sale to the moment
// the first node to finish made its last. Counted from the first keys to the last sale, the
// doors' start-ups and the last few nodes selling alone filled much of a short run.
SalesFigures Sell(const std::string& binary, const std::string& dir, int nodes, long purchases) {
  std::vector<std::unique_ptr<Buyer>> buyers;
  for (int node = 1; node <= nodes; ++node) buyers.push_back(std::make_unique<Buyer>(binary, dir, node, purchases));
  Serve(buyers, [] { return false; });
  std::vector<double> latencies;
  Clock::time_point allBuying = Clock::time_point::min();
  Clock::time_point firstDone = Clock::time_point::max();
  for (const auto& buyer : buyers) {
    if (buyer->sold() != purchases) {
      std::fprintf(stderr, "node sold %ld of %ld tickets\n", buyer->sold(), purchases);
      std::exit(1);
    }
    latencies.insert(latencies.end(), buyer->latencies().begin(), buyer->latencies().end());
    allBuying = std::max(allBuying, buyer->sales().front());
    firstDone = std::min(firstDone, buyer->sales().back());
  }
  long inWindow = 0;
  for (const auto& buyer : buyers) {
    for (const Clock::time_point sale : buyer->sales()) inWindow += sale > allBuying && sale <= firstDone ? 1 : 0;
  }
  SalesFigures figures;
  const double window = std::chrono::duration<double>(firstDone - allBuying).count();
  figures.perSecond = window > 0 ? static_cast<double>(inWindow) / window : 0;
  figures.median = Quantile(latencies, 0.5);
  figures.p99 = Quantile(latencies, 0.99);
  figures.worst = Quantile(latencies, 1.0);
  return figures;
}

// `zgame /P` on the door directory; its wall time in seconds.
double DrawSeconds(const std::string& binary, const std::string& dir, std::vector<std::unique_ptr<Buyer>>* buyers) {
  if (buyers != nullptr) {
    // Every buyer on line and selling before the clock starts.
    Serve(*buyers, [&] {
      return std::all_of(buyers->begin(), buyers->end(), [](const auto& b) { return b->sold() > 0; });
    });
  }
  const Clock::time_point start = Clock::now();
  const pid_t pid = fork();
  if (pid == 0) {
    if (chdir(dir.c_str()) != 0) _exit(126);
    const int null = open("/dev/null", O_WRONLY);
    dup2(null, 1);
    dup2(null, 2);
    execl(binary.c_str(), binary.c_str(), "/P", static_cast<char*>(nullptr));
    _exit(127);
  }
  int status = 0;
  if (buyers != nullptr) {
    Serve(*buyers, [&] { return waitpid(pid, &status, WNOHANG) == pid; });
  } else {
    waitpid(pid, &status, 0);
  }
  const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    std::fprintf(stderr, "zgame /P failed (status %d)\n", status);
    std::exit(1);
  }
  return seconds;
}

}  // namespace

int main(int argc, char** argv) {
  signal(SIGPIPE, SIG_IGN);
  setvbuf(stdout, nullptr, _IOLBF, 0);
  const std::string binary = std::filesystem::absolute(argc > 1 ? argv[1] : "build/zgame").string();
  const long purchases = argc > 2 ? std::atol(argv[2]) : 2000;
  const std::string ticketCount = argc > 3 ? argv[3] : "200000";
  const std::string makeTickets = (std::filesystem::path(binary).parent_path() / "bench" / "make_tickets").string();
  if (access(binary.c_str(), X_OK) != 0 || access(makeTickets.c_str(), X_OK) != 0) {
    std::fprintf(stderr, "need %s and %s\n", binary.c_str(), makeTickets.c_str());
    return 1;
  }
  char pattern[] = "/tmp/zgame-shared-bench.XXXXXX";
  const std::string dir = mkdtemp(pattern);
  const std::string make = "cd '" + dir + "' && '" + makeTickets + "' " + ticketCount + " >/dev/null";
  if (std::system(make.c_str()) != 0) return 1;
  WriteBankAndDropFiles(dir);
  const std::string tickets = Read(dir + "/TICKETS.DAT");
  const std::string counters = Read(dir + "/GAMEDATA.DAT");

  std::printf("%-9s %12s %10s %10s %10s %14s %12s\n", "buyers", "tickets/s", "p50 ms", "p99 ms", "max ms",
              "x 1 tickets/s", "x 1 p99");
  SalesFigures one;
  SalesFigures eight;
  SalesFigures most;
  for (const int nodes : {1, kNodes, kMostNodes}) {
    Write(dir + "/TICKETS.DAT", "");
    // As many sales in all whatever the number of buyers, at least 20 each.
    const SalesFigures figures = Sell(binary, dir, nodes, std::max(20L, purchases * kNodes / nodes));
    if (nodes == 1) one = figures;
    if (nodes == kNodes) eight = figures;
    if (nodes == kMostNodes) most = figures;
    std::printf("%-9d %12.0f %10.3f %10.3f %10.3f %14.2f %12.2f\n", nodes, figures.perSecond, figures.median * 1000,
                figures.p99 * 1000, figures.worst * 1000, figures.perSecond / one.perSecond, figures.p99 / one.p99);
  }
  std::printf("%d buyers sell %.2f x as many tickets a second as %d\n", kMostNodes, most.perSecond / eight.perSecond, kNodes);

  // The same tickets for every draw run, written while no door runs (this program takes no
  // lock); alone and busy in turn, three of each, and the median of each kind.
  std::vector<double> alones;
  std::vector<double> busies;
  long soldDuringDraw = 0;
  // NIGHT.DAT goes too: a second draw the same night would draw nothing.
  const auto restore = [&] {
    Write(dir + "/TICKETS.DAT", tickets);
    Write(dir + "/GAMEDATA.DAT", counters);
    std::filesystem::remove(dir + "/NIGHT.DAT");
  };
  for (int i = 0; i < 3; ++i) {
    restore();
    alones.push_back(DrawSeconds(binary, dir, nullptr));
    restore();
    std::vector<std::unique_ptr<Buyer>> buyers;
    for (int node = 1; node <= kNodes; ++node) buyers.push_back(std::make_unique<Buyer>(binary, dir, node, 1L << 40));
    busies.push_back(DrawSeconds(binary, dir, &buyers));
    for (const auto& buyer : buyers) soldDuringDraw += buyer->sold();
  }
  std::sort(alones.begin(), alones.end());
  std::sort(busies.begin(), busies.end());
  const double drawAlone = alones[1];
  const double drawBusy = busies[1];
  soldDuringDraw /= 3;
  std::printf("draw run (%s tickets), alone:          %.3f s\n", ticketCount.c_str(), drawAlone);
  std::printf("draw run, %d nodes buying meanwhile:    %.3f s  (ratio %.2f x alone; %ld tickets sold a run)\n", kNodes,
              drawBusy, drawBusy / drawAlone, soldDuringDraw);
  std::filesystem::remove_all(dir);
  return 0;
}
