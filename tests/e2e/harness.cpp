/*
 * Starts a program in a node directory as a child process, gives it input and collects its output
 * and exit code. RunBinary does a whole run in one call, with a pipe for input and files for
 * output. CallerConnection keeps the child on one end of a socket pair while the test reads and
 * types on the other. Both prepare descriptors and arguments, fork, and let ExecZgame finish the
 * child's side. In a connection, what arrives is appended to received_, and seen_ marks how far
 * waitForNext has walked through it; wait collects the exit code, and the destructor kills a child
 * that was not waited for.
 */
#include "e2e/harness.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <thread>

#ifndef ZGAME_BINARY
#error "ZGAME_BINARY must name the built zgame"
#endif

namespace {

std::string ReadWhole(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The pointers lead into the caller's strings, which must outlive the exec. Built before the fork,
// because allocating memory in the child is not async-signal-safe.
std::vector<char*> ArgumentVector(const std::string& binary, const std::vector<std::string>& arguments) {
  std::vector<char*> argv;
  argv.push_back(const_cast<char*>(binary.c_str()));
  for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
  argv.push_back(nullptr);
  return argv;
}

// Runs in the child between fork and exec: only async-signal-safe calls.
// `line`, when given, is also put at descriptor `lineAt` and kept open.
[[noreturn]] void ExecZgame(const std::string& directory, std::vector<char*>& argv, int in, int out, int err,
                            int line = -1, int lineAt = -1) {
  // As in a shell, 126 means the child could not be set up and 127 that the program could not be
  // executed.
  if (chdir(directory.c_str()) != 0) _exit(126);
  if (line >= 0) {
    // When both numbers are already the same, dup2 leaves the descriptor as it is and the loop
    // below spares it.
    if (dup2(line, lineAt) < 0) _exit(126);
  }
  dup2(in, 0);
  dup2(out, 1);
  dup2(err, 2);
  // The child also inherited the test's own ends. Holding the writing end of its input pipe, or
  // the caller's end of the socket, it would not see the input end or the caller hang up.
  for (int fd = 3; fd < 256; ++fd) {
    if (fd != lineAt) close(fd);
  }
  // An ignored signal stays ignored across exec, and the test process ignores SIGPIPE; the program
  // is to start with the default.
  signal(SIGPIPE, SIG_DFL);
  execv(argv[0], argv.data());
  _exit(127);
}

// A child killed at the timeout by SIGKILL, signal 9, gives 128 + 9 = 137.
int DecodeStatus(int status) {
  if (WIFEXITED(status)) return WEXITSTATUS(status);
  if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
  return -1;
}

// Waits for the child up to the timeout, killing it after; returns its exit code.
int WaitChild(int pid, int timeoutMs) {
  const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  int status = 0;
  while (true) {
    const int done = waitpid(pid, &status, WNOHANG);
    if (done == pid) return DecodeStatus(status);
    if (std::chrono::steady_clock::now() >= until) {
      kill(pid, SIGKILL);
      // Reaps the child, so no zombie remains. If it ended by itself just before the kill, this
      // still yields its own exit code.
      waitpid(pid, &status, 0);
      return DecodeStatus(status);
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
}

}  // namespace

NodeDirectory::NodeDirectory() : NodeDirectory(std::filesystem::temp_directory_path().string()) {}

NodeDirectory::NodeDirectory(const std::string& parent) {
  std::string pattern = (std::filesystem::path(parent) / "zgame-node-XXXXXX").string();
  if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
  path_ = pattern;
}

NodeDirectory::~NodeDirectory() {
  std::error_code ignored;
  std::filesystem::remove_all(path_, ignored);
}

void NodeDirectory::write(std::string_view name, std::string_view bytes) const {
  std::ofstream out(file(name), std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

void NodeDirectory::write(std::string_view name, const std::vector<uint8_t>& bytes) const {
  write(name, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

std::string NodeDirectory::read(std::string_view name) const { return ReadWhole(file(name)); }

std::vector<uint8_t> NodeDirectory::readBytes(std::string_view name) const {
  const std::string bytes = read(name);
  return {bytes.begin(), bytes.end()};
}

bool NodeDirectory::exists(std::string_view name) const { return std::filesystem::exists(file(name)); }

RunResult RunZgame(const std::string& directory, const std::vector<std::string>& arguments, std::string_view input,
                   int timeoutMs) {
  return RunBinary(ZGAME_BINARY, directory, arguments, input, timeoutMs);
}

RunResult RunBinary(const std::string& binary, const std::string& directory, const std::vector<std::string>& arguments,
                    std::string_view input, int timeoutMs) {
  // The files lie beside the node directory, so the program does not find them among its own:
  // /tmp/n gives /tmp/n/../n.stdout. Runs in the same directory must follow one another, as they
  // share these names.
  const std::string scratch = directory + "/../" + std::filesystem::path(directory).filename().string();
  const std::string outPath = scratch + ".stdout";
  const std::string errPath = scratch + ".stderr";
  int inPipe[2];
  if (pipe(inPipe) != 0) throw std::runtime_error("pipe failed");
  const int out = open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  const int err = open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  std::vector<char*> argv = ArgumentVector(binary, arguments);
  const int pid = fork();
  if (pid == 0) ExecZgame(directory, argv, inPipe[0], out, err);
  // With the test's copy of the reading end closed, a write fails once the child is gone instead
  // of waiting for a reader.
  close(inPipe[0]);
  close(out);
  close(err);
  // Feed the input from a thread so a child that stops reading cannot block the test.
  std::thread feeder([fd = inPipe[1], bytes = std::string(input)] {
    // The setting holds for the whole process, not just this thread. Without it, a child that
    // exits before reading all its input would kill the test.
    signal(SIGPIPE, SIG_IGN);
    size_t done = 0;
    while (done < bytes.size()) {
      const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
      if (n <= 0) break;
      done += static_cast<size_t>(n);
    }
    close(fd);
  });
  RunResult result;
  // Waiting comes before joining: the feeder may be blocked on a full pipe, and the child's end,
  // at the latest by the timeout, is what releases it.
  result.exitCode = WaitChild(pid, timeoutMs);
  feeder.join();
  result.output = ReadWhole(outPath);
  result.errors = ReadWhole(errPath);
  std::filesystem::remove(outPath);
  std::filesystem::remove(errPath);
  return result;
}

CallerConnection::CallerConnection(const std::string& directory, const std::vector<std::string>& arguments)
    : CallerConnection(directory, arguments, LineOptions{}) {}

CallerConnection::CallerConnection(const std::string& directory, const std::vector<std::string>& arguments,
                                   const LineOptions& options) {
  signal(SIGPIPE, SIG_IGN);
  int pair[2];
  if (socketpair(AF_UNIX, SOCK_STREAM, 0, pair) != 0) throw std::runtime_error("socketpair failed");
  // Set on the door's end before the fork, so the limit already holds for the program's first
  // write. The kernel may round or scale the number.
  if (options.doorSendBufferBytes > 0) {
    setsockopt(pair[1], SOL_SOCKET, SO_SNDBUF, &options.doorSendBufferBytes, sizeof options.doorSendBufferBytes);
  }
  // Numbered, so several connections to one directory keep their errors apart.
  static int connections = 0;
  errorsPath_ = directory + "/../" + std::filesystem::path(directory).filename().string() + "." +
                std::to_string(++connections) + ".stderr";
  const int err = open(errorsPath_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  const std::string binary = options.binary.empty() ? std::string(ZGAME_BINARY) : options.binary;
  std::vector<char*> argv = ArgumentVector(binary, arguments);
  pid_ = fork();
  if (pid_ == 0) {
    // Standard error goes to the file in this mode, whatever errorsOnLine says.
    if (options.handedDescriptor >= 0) {
      // The BBS's socket mode: nothing on the standard streams, the caller on a descriptor
      // that DOOR32.SYS names.
      const int nothing = open("/dev/null", O_RDWR);
      ExecZgame(directory, argv, nothing, nothing, err, pair[1], options.handedDescriptor);
    }
    ExecZgame(directory, argv, pair[1], pair[1], options.errorsOnLine ? pair[1] : err);
  }
  // While the test kept a copy of the door's end, reading would not report end of file after the
  // program exits.
  close(pair[1]);
  close(err);
  fd_ = pair[0];
}

CallerConnection::~CallerConnection() {
  // Once wait has reaped the child, its number may belong to another process and must not be
  // signalled.
  if (pid_ > 0 && exitCode_ < 0) {
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
  }
  if (fd_ >= 0) close(fd_);
  std::error_code ignored;
  std::filesystem::remove(errorsPath_, ignored);
}

// Blocks while the program leaves the socket full, and gives up silently when the line is closed;
// a test notices by the next marker not coming.
void CallerConnection::send(std::string_view bytes) {
  size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::write(fd_, bytes.data() + done, bytes.size() - done);
    if (n <= 0) return;
    done += static_cast<size_t>(n);
  }
}

// Does one read of up to 4096 bytes, so callers loop. End of file sets fd_ to -1, which is how the
// waiting loops and lineOpen learn that the program closed its end.
void CallerConnection::readAvailable(int timeoutMs) {
  if (fd_ < 0) return;
  pollfd p{fd_, POLLIN, 0};
  if (poll(&p, 1, timeoutMs) <= 0) return;
  char buffer[4096];
  const ssize_t n = ::read(fd_, buffer, sizeof buffer);
  if (n > 0) received_.append(buffer, static_cast<size_t>(n));
  if (n == 0) {
    close(fd_);
    fd_ = -1;
  }
}

// Searches everything received so far, so a marker that came earlier counts at once. It leaves
// seen_ alone.
bool CallerConnection::waitFor(std::string_view marker, int timeoutMs) {
  const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  while (received_.find(marker) == std::string::npos) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - std::chrono::steady_clock::now());
    if (left.count() <= 0 || fd_ < 0) return received_.find(marker) != std::string::npos;
    readAvailable(static_cast<int>(std::min<int64_t>(left.count(), 50)));
  }
  return true;
}

bool CallerConnection::waitForNext(std::string_view marker, int timeoutMs) {
  const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  while (true) {
    const size_t found = received_.find(marker, seen_);
    if (found != std::string::npos) {
      // Moves past the marker, so the same prompt must arrive again to match again: "Select:"
      // found at 100 sets seen_ to 107. A failed wait leaves seen_ unchanged.
      seen_ = found + marker.size();
      return true;
    }
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - std::chrono::steady_clock::now());
    if (left.count() <= 0 || fd_ < 0) return false;
    readAvailable(static_cast<int>(std::min<int64_t>(left.count(), 50)));
  }
}

bool CallerConnection::after(std::string_view marker, std::string_view keys, int timeoutMs) {
  if (!waitForNext(marker, timeoutMs)) return false;
  send(keys);
  return true;
}

bool CallerConnection::buyPick3AndQuit() {
  // The chain stops at the first prompt that does not come. "Select a game:" occurs twice and
  // matches a fresh prompt each time because seen_ has moved on.
  return after("Select:", "p") && after("Select a game:", "a") && after("(d,w,m): ", "d") &&
         after("1st number: ", "1") && after("2nd number: ", "2") && after("3rd number: ", "3") &&
         after("Correct? [y,n]: ", "y") && after("Press ENTER to continue...", "\r") &&
         after("Select a game:", "-") && after("Select:", "q");
}

void CallerConnection::hangUp() {
  if (fd_ >= 0) {
    close(fd_);
    fd_ = -1;
  }
}

int CallerConnection::wait(int timeoutMs) {
  // A child can be reaped once, so later calls return the stored code.
  if (exitCode_ >= 0) return exitCode_;
  const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  int status = 0;
  while (true) {
    // Keeps the socket draining; a program blocked on a full one would not reach its exit.
    readAvailable(5);
    if (waitpid(pid_, &status, WNOHANG) == pid_) {
      exitCode_ = DecodeStatus(status);
      break;
    }
    if (std::chrono::steady_clock::now() >= until) {
      kill(pid_, SIGKILL);
      waitpid(pid_, &status, 0);
      exitCode_ = DecodeStatus(status);
      break;
    }
  }
  // Output sent just before the exit may still be in the socket. The count bounds this to about 2
  // seconds of silence or 400 KB, in case another process holds the door's end open.
  for (int i = 0; i < 100 && fd_ >= 0; ++i) readAvailable(20);
  return exitCode_;
}

std::string CallerConnection::errors() const { return ReadWhole(errorsPath_); }

// Blank lines are kept, but a final line end adds none: "a\r\n\r\nb\n" gives "a", "" and "b". A
// last line without a line end counts too.
std::vector<std::string> OutputLines(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(start, end - start);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
    start = end + 1;
  }
  return lines;
}
