#include "caller_line/serial_line_driver.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <string_view>

#include "host/descriptor_output.h"
#include "machine/fossil_functions.h"
#include "host/system_clock.h"

using namespace fossil;

namespace {

// A screen's worth and more: a full coloured screen goes out in one or two writes.
constexpr size_t kOutputBufferBytes = 16384;
// How often a serial tty's DCD is looked at while the door sleeps.
constexpr int kDcdPollMs = 250;

bool SameFile(int a, int b) {
  struct stat sa {};
  struct stat sb {};
  return fstat(a, &sa) == 0 && fstat(b, &sb) == 0 && sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

bool IsSocket(int fd) {
  struct stat info {};
  return fstat(fd, &info) == 0 && S_ISSOCK(info.st_mode);
}

// A terminal, pipe or socket may have a caller on it; /dev/null, a file or nothing has not.
bool MayCarryCaller(int fd) {
  struct stat info {};
  if (fstat(fd, &info) != 0) return false;
  return isatty(fd) || S_ISFIFO(info.st_mode) || S_ISSOCK(info.st_mode);
}

speed_t BiosSpeed(uint8_t parameters) {
  static constexpr speed_t kSpeeds[8] = {B110, B150, B300, B600, B1200, B2400, B4800, B9600};
  return kSpeeds[parameters >> 5];
}

}  // namespace

SerialLineDriver::SerialLineDriver(int input, int output, const std::atomic<bool>* hangUpSignal,
                                   int64_t outputStallLimitMs)
    : input_(input), output_(output), hangUpSignal_(hangUpSignal), outputStallLimitMs_(outputStallLimitMs) {}

SerialLineDriver::~SerialLineDriver() { release(); }

void SerialLineDriver::interrupt14(Registers& registers) {
  const uint8_t function = registers.ah();
  if (registers.dx == kLocalPort) {
    // No remote side: the port is present, carries nothing and never has a carrier.
    if (function == kInitialise) {
      registers.ax = kPresent;
      if (initialiseHook_) initialiseHook_(kLocalPort);
    } else {
      registers.ax = 0;
    }
    return;
  }
  switch (function) {
    case kInitialise:
      initialise(registers);
      break;
    case kSetLine:
      setLine(registers.al());
      registers.ax = status();
      break;
    case kDtr:
      setDtr(registers.al() == 1);
      registers.ax = 0;
      break;
    case kStatus:
      // The key wait asks for the status first in each pass: a session whose output was
      // given up ends there, as one whose caller hung up would.
      if (outputGaveUp_) throw *outputGaveUp_;
      lookAtLine();
      registers.ax = status();
      break;
    case kTransmit:
      transmit(registers.al());
      registers.ax = status();
      break;
    case kReceive:
      registers.ax = receive();
      break;
    default:
      break;  // not a function this driver offers: registers unchanged
  }
}

bool SerialLineDriver::takeHandedLine(int descriptor) {
  if (claimed_ || descriptor < 0 || MayCarryCaller(input_) || !IsSocket(descriptor)) return false;
  input_ = output_ = descriptor;
  handedRelay_ = true;
  return true;
}

void SerialLineDriver::initialise(Registers& registers) {
  if (!streamsUsable()) {
    registers.ax = 0;
    return;
  }
  claim();
  registers.ax = kPresent;
  if (initialiseHook_) initialiseHook_(registers.dx);
}

bool SerialLineDriver::streamsUsable() const {
  const int inputFlags = fcntl(input_, F_GETFL);
  const int outputFlags = fcntl(output_, F_GETFL);
  if (inputFlags < 0 || outputFlags < 0) return false;
  return (inputFlags & O_ACCMODE) != O_WRONLY && (outputFlags & O_ACCMODE) != O_RDONLY;
}

void SerialLineDriver::claim() {
  if (claimed_) return;
  claimed_ = true;
  struct stat info {};
  int modemBits = 0;
  termios mode{};
  if (fstat(input_, &info) == 0 && S_ISSOCK(info.st_mode)) {
    kind_ = Kind::kSocket;
  } else if (isatty(input_) && ioctl(input_, TIOCMGET, &modemBits) == 0) {
    kind_ = Kind::kSerialTty;
    watchDcd_ = tcgetattr(input_, &mode) == 0 && (mode.c_cflag & CLOCAL) == 0;
  } else {
    kind_ = Kind::kStream;
  }
  outputIsSocket_ = fstat(output_, &info) == 0 && S_ISSOCK(info.st_mode);
  // A socket on the standard streams (inetd, a BBS passing its connection on) is raw telnet;
  // a pty or pipe comes cleaned. So does the socket a BBS names in DOOR32.SYS while the
  // standard streams are dead: Synchronet's socket mode relays plain bytes, having decoded
  // telnet before the relay and escaping IAC itself on the way out (its main.cpp,
  // input_thread and passthru_thread with telnet_expand).
  telnet_ = kind_ == Kind::kSocket && !handedRelay_;
  keys_.setTelnet(telnet_);
  inputMode_.makeRaw(input_);
  if (!SameFile(input_, output_)) outputMode_.makeRaw(output_);
}

void SerialLineDriver::setLine(uint8_t parameters) {
  if (kind_ != Kind::kSerialTty) return;
  flush();
  termios mode{};
  if (tcgetattr(input_, &mode) != 0) return;
  cfsetispeed(&mode, BiosSpeed(parameters));
  cfsetospeed(&mode, BiosSpeed(parameters));
  static constexpr tcflag_t kSizes[4] = {CS5, CS6, CS7, CS8};
  mode.c_cflag = (mode.c_cflag & ~CSIZE) | kSizes[parameters & 0x03];
  if ((parameters & 0x04) != 0) {
    mode.c_cflag |= CSTOPB;
  } else {
    mode.c_cflag &= ~CSTOPB;
  }
  switch ((parameters >> 3) & 0x03) {
    case 0x01:
      mode.c_cflag |= PARENB | PARODD;
      break;
    case 0x03:
      mode.c_cflag = (mode.c_cflag | PARENB) & ~PARODD;
      break;
    default:
      mode.c_cflag &= ~(PARENB | PARODD);
      break;
  }
  tcsetattr(input_, TCSADRAIN, &mode);
}

void SerialLineDriver::setDtr(bool raise) {
  if (!claimed_ || lineEnded_) return;
  flush();
  switch (kind_) {
    case Kind::kSerialTty: {
      int bits = TIOCM_DTR;
      ioctl(input_, raise ? TIOCMBIS : TIOCMBIC, &bits);
      break;
    }
    case Kind::kSocket:
      if (raise) return;
      shutdown(input_, SHUT_RDWR);
      if (!SameFile(input_, output_)) shutdown(output_, SHUT_RDWR);
      lineEnded_ = true;
      break;
    case Kind::kStream:
      if (!raise) lineEnded_ = true;
      break;
  }
}

uint16_t SerialLineDriver::status() {
  uint16_t word = kTransmitterRoom;
  if (pending_.empty()) word |= kTransmitterEmpty;
  if (!keys_.empty()) word |= kDataReady;
  if (carrier()) word |= kCarrierDetect;
  return word;
}

void SerialLineDriver::lookAtLine() {
  if (!claimed_ || lineEnded_) return;
  const int64_t now = MonotonicMilliseconds();
  keys_.expire(now);
  if (now == lookedAtMs_) return;
  lookedAtMs_ = now;
  readAvailable(0);
}

bool SerialLineDriver::carrier() {
  if (!claimed_ || lineEnded_ || outputBroken_ || outputGaveUp_) return false;
  if (hangUpSignal_ != nullptr && hangUpSignal_->load()) return false;
  // Once the caller has gone, what he typed ahead is not his to spend any more.
  if (inputEnded_) return false;
  if (watchDcd_) {
    int bits = 0;
    if (ioctl(input_, TIOCMGET, &bits) == 0 && (bits & TIOCM_CAR) == 0) return false;
  }
  return true;
}

bool SerialLineDriver::outputOpen() const { return claimed_ && !lineEnded_ && !outputBroken_ && !outputGaveUp_; }

void SerialLineDriver::transmit(uint8_t byte) {
  if (!outputOpen()) return;
  pending_ += static_cast<char>(byte);
  // On telnet a 0xFF byte (CP437's non-breaking space) is IAC: doubled, it is data.
  if (telnet_ && byte == 0xFF) pending_ += static_cast<char>(byte);
  if (pending_.size() >= kOutputBufferBytes) flush();
}

void SerialLineDriver::flush() {
  if (pending_.empty()) return;
  if (outputOpen()) {
    std::string_view rest = pending_;
    switch (WriteWithin(output_, outputIsSocket_, rest, outputStallLimitMs_, sessionEnd_)) {
      case WriteOutcome::kWritten:
        break;
      case WriteOutcome::kRefused:
        outputBroken_ = true;
        break;
      case WriteOutcome::kStalled:
        outputGaveUp_ = ProgramEnd{exit_code::kCarrierLost, "output stalled, the caller does not read"};
        break;
      case WriteOutcome::kTimeUp:
        outputGaveUp_ = ProgramEnd{exit_code::kTimeLimit, "time limit while output waited"};
        break;
    }
  }
  pending_.clear();
}

uint8_t SerialLineDriver::receive() {
  if (keys_.empty()) {
    flush();
    while (keys_.empty() && carrier()) {
      // Sleep no longer than a split escape sequence may wait for its rest.
      const int64_t heldUntil = keys_.heldUntil();
      readAvailable(heldUntil < 0 ? -1 : static_cast<int>(std::max<int64_t>(heldUntil - MonotonicMilliseconds(), 0)));
      keys_.expire(MonotonicMilliseconds());
    }
  }
  lookedAtMs_ = -1;  // a key taken: the next key wait looks for a hang-up again
  if (keys_.empty()) return 0;
  return keys_.take();
}

void SerialLineDriver::readAvailable(int timeoutMs) {
  if (!claimed_ || lineEnded_ || inputEnded_) return;
  uint8_t buffer[4096];
  // A flood is drained past the ring, so it cannot grow the door or bury a hang-up behind
  // it; the rounds are bounded so that a caller who never stops cannot hold the door here.
  for (int round = 0; round < 16; ++round) {
    pollfd ready{input_, POLLIN | POLLRDHUP, 0};
    ++polls_;
    const int events = poll(&ready, 1, round == 0 ? timeoutMs : 0);
    if (events < 0) {
      if (errno == EINTR) return;
      inputEnded_ = true;
      return;
    }
    if (events == 0) return;
    if ((ready.revents & POLLNVAL) != 0) {
      inputEnded_ = true;
      return;
    }
    // The caller has gone (a close, or a socket shut for sending): the carrier drops now,
    // whatever he typed ahead. One buffer of it is still taken in, so the driver can show
    // what was on the line, but the key wait sees the lost carrier first and spends none.
    const bool gone = (ready.revents & (POLLHUP | POLLRDHUP)) != 0;
    if (gone) inputEnded_ = true;
    if ((ready.revents & POLLIN) == 0) return;
    ++reads_;
    const ssize_t count = read(input_, buffer, sizeof buffer);
    if (count > 0) {
      keys_.feed(buffer, static_cast<size_t>(count), MonotonicMilliseconds());
      if (gone || static_cast<size_t>(count) < sizeof buffer) return;  // that was all there was
      continue;
    }
    if (gone) return;
    if (count < 0 && (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK)) return;
    inputEnded_ = true;  // end of input, or EIO once a pty's far side has closed
    return;
  }
}

void SerialLineDriver::release() {
  flush();
  inputMode_.restore();
  outputMode_.restore();
}

int SerialLineDriver::pollDescriptor() const {
  if (!claimed_ || lineEnded_ || inputEnded_) return -1;
  return input_;
}

bool SerialLineDriver::inputBuffered() {
  if (!claimed_) return false;
  lookedAtMs_ = -1;  // the door is about to sleep: after it, the line is looked at anew
  // A line that is gone is news too: the key wait must look at once.
  return !keys_.empty() || lineEnded_ || inputEnded_ || outputBroken_ || outputGaveUp_.has_value();
}

int SerialLineDriver::longestSleepMs() const {
  if (!claimed_) return -1;
  int64_t longest = watchDcd_ ? kDcdPollMs : -1;
  const int64_t heldUntil = keys_.heldUntil();
  if (heldUntil >= 0) {
    const int64_t left = std::max<int64_t>(heldUntil - MonotonicMilliseconds(), 0);
    longest = longest < 0 ? left : std::min(longest, left);
  }
  return static_cast<int>(longest);
}
