#include "caller_line/caller_input.h"

#include "machine/pc_scan_codes.h"

namespace {

using key_code::kBackspace;
using key_code::kDelete;
using key_code::kEscape;
constexpr uint8_t kCr = key_code::kEnter;
constexpr uint8_t kLf = 10;

constexpr uint8_t kIac = 255;
constexpr uint8_t kWill = 251;  // WILL, WONT, DO, DONT: 251..254, each followed by its option
constexpr uint8_t kDont = 254;
constexpr uint8_t kSb = 250;
constexpr uint8_t kSe = 240;

// ECMA-48: parameter and intermediate bytes, then one final byte.
bool InsideSequence(uint8_t byte) { return byte >= 0x20 && byte <= 0x3F; }
bool FinalByte(uint8_t byte) { return byte >= 0x40 && byte <= 0x7E; }

}  // namespace

void CallerInput::feed(const uint8_t* bytes, size_t count, int64_t nowMs) {
  expire(nowMs);  // what waited too long is not joined by bytes that came later
  now_ = nowMs;
  for (size_t i = 0; i < count; ++i) {
    if (telnet_) {
      telnetByte(bytes[i]);
    } else {
      lineByte(bytes[i]);
    }
  }
}

void CallerInput::expire(int64_t nowMs) {
  if (heldCount_ != 0 && nowMs >= heldUntil()) release();
}

uint8_t CallerInput::take() {
  const uint8_t key = ring_[head_];
  head_ = (head_ + 1) % kRingBytes;
  --count_;
  return key;
}

void CallerInput::telnetByte(uint8_t byte) {
  switch (telnetState_) {
    case Telnet::kData:
      if (byte == kIac) {
        telnetState_ = Telnet::kCommand;
      } else {
        lineByte(byte);
      }
      return;
    case Telnet::kCommand:
      if (byte == kIac) {
        telnetState_ = Telnet::kData;
        lineByte(kIac);  // IAC IAC is the data byte 255
      } else if (byte >= kWill && byte <= kDont) {
        telnetState_ = Telnet::kOption;
      } else if (byte == kSb) {
        telnetState_ = Telnet::kSubnegotiation;
      } else {
        telnetState_ = Telnet::kData;  // NOP, GA, AYT and the rest: two bytes in all
      }
      return;
    case Telnet::kOption:
      telnetState_ = Telnet::kData;
      return;
    case Telnet::kSubnegotiation:
      if (byte == kIac) telnetState_ = Telnet::kSubnegotiationCommand;
      return;
    case Telnet::kSubnegotiationCommand:
      telnetState_ = byte == kSe ? Telnet::kData : Telnet::kSubnegotiation;
      return;
  }
}

// Telnet clients send Enter as CR LF or CR NUL: the CR is the key.
void CallerInput::lineByte(uint8_t byte) {
  if (afterCr_ && (byte == kLf || byte == 0)) {
    afterCr_ = false;
    return;
  }
  afterCr_ = byte == kCr;
  escapeByte(byte);
}

// ESC [ ... final and ESC O x are one key press each, which the door has no use for.
void CallerInput::escapeByte(uint8_t byte) {
  switch (escape_) {
    case Escape::kNone:
      if (byte == kEscape) {
        escape_ = Escape::kStarted;
        hold(byte);
      } else {
        deliver(byte);
      }
      return;
    case Escape::kStarted:
      if (byte == '[' || byte == 'O') {
        escape_ = byte == '[' ? Escape::kControlSequence : Escape::kSingleShift;
        hold(byte);
        return;
      }
      break;
    case Escape::kControlSequence:
      if (InsideSequence(byte) && heldCount_ < kLongestSequence) {
        hold(byte);
        return;
      }
      if (FinalByte(byte)) {
        heldCount_ = 0;
        escape_ = Escape::kNone;
        return;
      }
      break;
    case Escape::kSingleShift:
      if (FinalByte(byte)) {
        heldCount_ = 0;
        escape_ = Escape::kNone;
        return;
      }
      break;
  }
  // Not a key's sequence after all: what was held is keys, and this byte starts afresh.
  release();
  escapeByte(byte);
}

void CallerInput::hold(uint8_t byte) {
  held_[heldCount_++] = byte;
  heldAt_ = now_;
}

void CallerInput::release() {
  const size_t count = heldCount_;
  heldCount_ = 0;
  escape_ = Escape::kNone;
  for (size_t i = 0; i < count; ++i) deliver(held_[i]);
}

void CallerInput::deliver(uint8_t byte) {
  if (byte == kDelete) byte = kBackspace;  // the Backspace key of many terminals
  if (count_ == kRingBytes) {
    ++dropped_;  // an overrun, as on a serial port: the oldest keys stay
    return;
  }
  ring_[(head_ + count_) % kRingBytes] = byte;
  ++count_;
}
