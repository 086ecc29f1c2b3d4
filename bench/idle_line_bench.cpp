// What an idle door costs on a real line, and what a screen costs in write() calls.
//
// 1. The real key wait (WaitKey with a Door) on a socket-pair line, with no key for ten
//    seconds: the CPU seconds it uses (target below 0.05 s).
// 2. One full screen, 80 x 24 characters each with its colour code, sent through the door
//    output and flushed as the key wait does before it sleeps: the write() calls it costs
//    on the line (target at most 4).

#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <string>
#include <thread>

#include "caller/door_output.h"
#include "caller/key_wait.h"
#include "door.h"
#include "sysop_terminal/screen_console.h"
#include "caller_line/serial_line_driver.h"
#include "caller_line/standard_streams_idle.h"
#include "host/system_clock.h"
#include "host/system_random.h"

namespace {

constexpr int kIdleSeconds = 10;

std::atomic<int> gCountedFd{-1};
std::atomic<int> gWrites{0};

double CpuSeconds() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_utime.tv_sec + usage.ru_stime.tv_sec + (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// The real machine with the caller's line on `fd`; no display, as in a remote session.
struct LineMachine {
  explicit LineMachine(int fd) : line(fd, fd) {
    idler.watch(&line);
    door.session.commPort = 1;
    door.session.ansi = true;
    door.session.minutesLeft = 60;
    door.session.callerName = "Bench Caller";
    Registers init;
    init.setAh(0x04);
    line.interrupt14(init);
  }

  SerialLineDriver line;
  ScreenConsole console;
  SystemClock clock{[this] { line.flush(); }};
  SystemRandom random;
  StandardStreamsIdle idler{clock, -1, {}, [this] { line.flush(); }};
  Platform platform{line, console, clock, random, idler, console};
  Door door{platform};
};

void IdleKeyWait() {
  int pair[2];
  if (socketpair(AF_UNIX, SOCK_STREAM, 0, pair) != 0) return;
  LineMachine machine(pair[0]);
  machine.door.session.lastClockMinute = static_cast<uint16_t>(machine.clock.now().minute);
  std::thread caller([fd = pair[1]] {
    std::this_thread::sleep_for(std::chrono::seconds(kIdleSeconds));
    if (write(fd, "q", 1) != 1) std::perror("caller");
  });
  const double cpuBefore = CpuSeconds();
  const auto start = std::chrono::steady_clock::now();
  WaitKey(machine.door);
  const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  const double cpu = CpuSeconds() - cpuBefore;
  caller.join();
  std::printf("idle key wait: %.1f s waited for key '%c', %.4f CPU seconds (target < 0.05)\n", wall,
              machine.door.session.lastKey, cpu);
  close(pair[0]);
  close(pair[1]);
}

void FullScreenWrites() {
  int pair[2];
  if (socketpair(AF_UNIX, SOCK_STREAM, 0, pair) != 0) return;
  LineMachine machine(pair[0]);
  std::string row;
  size_t bytes = 0;
  gCountedFd = pair[0];
  gWrites = 0;
  for (int line = 0; line < 24; ++line) {
    row.clear();
    for (int column = 0; column < 80; ++column) {
      row += "\x1b[" + std::to_string(31 + (line + column) % 7) + ";1m";
      row += static_cast<char>('A' + column % 26);
    }
    bytes += row.size() + 2;
    SendLine(machine.door, row);
  }
  machine.idler.idle(Deadline{machine.clock.milliseconds()});  // the flush before the key wait sleeps
  const int writes = gWrites.load();
  gCountedFd = -1;
  std::printf("full screen: %zu bytes in %d write() calls (target at most 4)\n", bytes, writes);
  close(pair[0]);
  close(pair[1]);
}

}  // namespace

// Counts the write() calls made on the line (send() on a socket, below); everything else passes straight through.
extern "C" ssize_t write(int fd, const void* buffer, size_t count) {
  if (fd == gCountedFd.load()) ++gWrites;
  return syscall(SYS_write, fd, buffer, count);
}

// A socket line is written with send(), which counts the same.
extern "C" ssize_t send(int fd, const void* buffer, size_t count, int flags) {
  if (fd == gCountedFd.load()) ++gWrites;
  return syscall(SYS_sendto, fd, buffer, count, flags, nullptr, 0);
}

int main() {
  FullScreenWrites();
  IdleKeyWait();
  return 0;
}
