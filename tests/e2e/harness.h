#pragma once
// Runs the built zgame as a BBS would: in a node directory, with a caller on a socket pair,
// or with its standard streams from and to files, and reports its exit code.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// A fresh temporary node directory, removed when the object goes away (not the current
// directory: the test process stays where it is).
class NodeDirectory {
 public:
  NodeDirectory();
  explicit NodeDirectory(const std::string& parent);  // made inside `parent`, e.g. a mount
  ~NodeDirectory();
  NodeDirectory(const NodeDirectory&) = delete;
  NodeDirectory& operator=(const NodeDirectory&) = delete;
  const std::string& path() const { return path_; }
  std::string file(std::string_view name) const { return path_ + "/" + std::string(name); }
  void write(std::string_view name, std::string_view bytes) const;
  void write(std::string_view name, const std::vector<uint8_t>& bytes) const;
  std::string read(std::string_view name) const;  // whole file; empty when missing
  std::vector<uint8_t> readBytes(std::string_view name) const;  // read(), as the records' bytes
  bool exists(std::string_view name) const;

 private:
  std::string path_;
};

// The lines of a program's text output, each without its CR LF or LF.
std::vector<std::string> OutputLines(const std::string& text);

struct RunResult {
  int exitCode = -1;   // the process exit code; 128 + n when killed by signal n
  std::string output;  // everything zgame wrote to standard output
  std::string errors;  // everything it wrote to standard error
};

// Runs zgame in `directory` with `arguments`; `input` is its standard input (a pipe that
// is closed after the bytes), standard output and error go to files. Kills it after
// `timeoutMs`.
RunResult RunZgame(const std::string& directory, const std::vector<std::string>& arguments,
                   std::string_view input = "", int timeoutMs = 20000);
// The same with another build of the program (the scripted-random one, the bank tool).
RunResult RunBinary(const std::string& binary, const std::string& directory, const std::vector<std::string>& arguments,
                    std::string_view input = "", int timeoutMs = 20000);

// How the caller's line is made: which build of the door answers, how little the door's
// side of the socket may hold before a write waits (0: the system's default), and whether
// standard error is the line too, as on a pty BBS.
struct LineOptions {
  std::string binary;  // empty: the shipped zgame
  int doorSendBufferBytes = 0;
  bool errorsOnLine = false;
  // 0 and above: standard input and output are /dev/null and the caller's socket is this
  // descriptor, as a BBS's socket mode hands it over (DOOR32.SYS line 2 names it).
  int handedDescriptor = -1;
};

// zgame with a caller on the far end of a socket pair (its stdin and stdout).
class CallerConnection {
 public:
  CallerConnection(const std::string& directory, const std::vector<std::string>& arguments = {});
  CallerConnection(const std::string& directory, const std::vector<std::string>& arguments, const LineOptions& options);
  ~CallerConnection();  // kills the process if it still runs
  CallerConnection(const CallerConnection&) = delete;
  CallerConnection& operator=(const CallerConnection&) = delete;

  void send(std::string_view bytes);
  // Reads until `marker` has arrived (true) or `timeoutMs` has passed (false).
  bool waitFor(std::string_view marker, int timeoutMs = 10000);
  // Reads until `marker` arrives after the last marker found by this call (true), or
  // `timeoutMs` has passed (false): walks a dialog prompt by prompt.
  bool waitForNext(std::string_view marker, int timeoutMs = 10000);
  // waitForNext, then types `keys`; false (and nothing typed) when the marker never came.
  bool after(std::string_view marker, std::string_view keys, int timeoutMs = 10000);
  size_t seen() const { return seen_; }
  const std::string& received() const { return received_; }
  // Everything received from `offset` on.
  std::string receivedSince(size_t offset) const { return received_.substr(offset); }
  // Reads what has arrived, waiting up to `timeoutMs` for the first bytes: for a test that
  // serves several connections in turn.
  void receive(int timeoutMs) { readAvailable(timeoutMs); }
  bool lineOpen() const { return fd_ >= 0; }  // false once the program closed its end
  void hangUp();  // closes the caller's end
  // Waits for the process to end, reading what it still sends; returns its exit code.
  int wait(int timeoutMs = 20000);
  std::string errors() const;  // its standard error so far
  int pid() const { return pid_; }
  // From the main menu: buys a daily Pick 3 ticket of 1, 2, 3 and quits the door; false
  // when a prompt never came.
  bool buyPick3AndQuit();

 private:
  void readAvailable(int timeoutMs);
  int fd_ = -1;
  int pid_ = -1;
  int exitCode_ = -1;
  std::string received_;
  size_t seen_ = 0;
  std::string errorsPath_;
};
