#include "platform/serial_line_driver.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>

#include "platform/descriptor_output.h"

namespace {

constexpr uint8_t kInitialise = 0x04;
constexpr uint8_t kSetLine = 0x00;
constexpr uint8_t kDtr = 0x06;
constexpr uint8_t kStatus = 0x03;
constexpr uint8_t kTransmit = 0x01;
constexpr uint8_t kReceive = 0x02;

constexpr uint16_t kPresent = 0x1954;
constexpr uint16_t kCarrierDetect = 0x0080;      // AL bit 7
constexpr uint16_t kDataReady = 0x0100;          // AH bit 0
constexpr uint16_t kTransmitterRoom = 0x2000;    // AH bit 5
constexpr uint16_t kTransmitterEmpty = 0x4000;   // AH bit 6

// A screen's worth and more: a full coloured screen goes out in one or two writes.
constexpr size_t kOutputBufferBytes = 16384;
// How often a serial tty's DCD is looked at while the door sleeps.
constexpr int kDcdPollMs = 250;

bool SameFile(int a, int b) {
  struct stat sa {};
  struct stat sb {};
  return fstat(a, &sa) == 0 && fstat(b, &sb) == 0 && sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

speed_t BiosSpeed(uint8_t parameters) {
  static constexpr speed_t kSpeeds[8] = {B110, B150, B300, B600, B1200, B2400, B4800, B9600};
  return kSpeeds[parameters >> 5];
}

}  // namespace

SerialLineDriver::SerialLineDriver(int input, int output, const std::atomic<bool>* hangUpSignal)
    : input_(input), output_(output), hangUpSignal_(hangUpSignal) {}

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
  readAvailable(0);
  uint16_t word = kTransmitterRoom;
  if (pending_.empty()) word |= kTransmitterEmpty;
  if (!received_.empty()) word |= kDataReady;
  if (carrier()) word |= kCarrierDetect;
  return word;
}

bool SerialLineDriver::carrier() {
  if (!claimed_ || lineEnded_ || outputBroken_) return false;
  if (hangUpSignal_ != nullptr && hangUpSignal_->load()) return false;
  // What the caller typed before he went is still his: the carrier goes with the last key.
  if (inputEnded_ && received_.empty()) return false;
  if (watchDcd_) {
    int bits = 0;
    if (ioctl(input_, TIOCMGET, &bits) == 0 && (bits & TIOCM_CAR) == 0) return false;
  }
  return true;
}

void SerialLineDriver::transmit(uint8_t byte) {
  if (!claimed_ || lineEnded_ || outputBroken_) return;
  pending_ += static_cast<char>(byte);
  if (pending_.size() >= kOutputBufferBytes) flush();
}

void SerialLineDriver::flush() {
  if (pending_.empty()) return;
  if (!lineEnded_ && !outputBroken_ && !WriteAll(output_, pending_)) outputBroken_ = true;
  pending_.clear();
}

uint8_t SerialLineDriver::receive() {
  if (received_.empty()) {
    flush();
    while (received_.empty() && carrier()) readAvailable(-1);
  }
  if (received_.empty()) return 0;
  const uint8_t byte = received_.front();
  received_.pop_front();
  return byte;
}

void SerialLineDriver::readAvailable(int timeoutMs) {
  if (!claimed_ || lineEnded_ || inputEnded_) return;
  uint8_t buffer[4096];
  // A regular file is always readable, so the rounds are bounded; a socket or pipe ends
  // them as soon as nothing more is waiting.
  for (int round = 0; round < 16; ++round) {
    pollfd ready{input_, POLLIN, 0};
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
    const ssize_t count = read(input_, buffer, sizeof buffer);
    if (count > 0) {
      accept(buffer, static_cast<size_t>(count));
      continue;
    }
    if (count < 0 && (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK)) return;
    inputEnded_ = true;  // end of input, or EIO once a pty's far side has closed
    return;
  }
}

void SerialLineDriver::accept(const uint8_t* bytes, size_t count) {
  for (size_t i = 0; i < count; ++i) {
    const uint8_t byte = bytes[i];
    // Telnet clients send Enter as CR LF or CR NUL: the CR is the key.
    if (afterCr_ && (byte == '\n' || byte == 0)) {
      afterCr_ = false;
      continue;
    }
    afterCr_ = byte == '\r';
    received_.push_back(byte == 127 ? 8 : byte);  // DEL is the Backspace key of many terminals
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
  // A line that is gone is news too: the key wait must look at once.
  return !received_.empty() || lineEnded_ || inputEnded_ || outputBroken_;
}

int SerialLineDriver::longestSleepMs() const { return claimed_ && watchDcd_ ? kDcdPollMs : -1; }
