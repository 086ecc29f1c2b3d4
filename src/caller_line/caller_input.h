#pragma once
// What the caller types, turned into the keys the door receives: telnet commands stripped
// (on a socket), Enter folded to one CR, DEL as Backspace, the escape sequences of cursor
// and function keys swallowed whole, and a bounded receive ring that drops what overflows
// it, as a serial driver's ring does. Pure: bytes and the time they arrived go in, keys
// come out, so it can be tested by table and fuzzed.

#include <array>
#include <cstddef>
#include <cstdint>

class CallerInput {
 public:
  static constexpr size_t kRingBytes = 4096;
  // How long the rest of a sequence that began with ESC may take to arrive.
  static constexpr int64_t kSequenceWaitMs = 30;
  // Longer than any key's sequence: what runs on past this is not a key.
  static constexpr size_t kLongestSequence = 16;

  // `telnet`: the line carries raw telnet, IAC sequences included.
  explicit CallerInput(bool telnet = false) : telnet_(telnet) {}
  void setTelnet(bool telnet) { telnet_ = telnet; }

  // Bytes as the line delivered them at `nowMs`.
  void feed(const uint8_t* bytes, size_t count, int64_t nowMs);
  // A sequence whose rest has not come within the wait is no sequence: its bytes become keys.
  void expire(int64_t nowMs);
  // When expire() has something to do (-1: nothing is held).
  int64_t heldUntil() const { return heldCount_ == 0 ? -1 : heldAt_ + kSequenceWaitMs; }

  bool empty() const { return count_ == 0; }
  size_t size() const { return count_; }
  uint8_t take();  // the oldest key; the ring must not be empty
  uint64_t dropped() const { return dropped_; }

 private:
  enum class Telnet : uint8_t { kData, kCommand, kOption, kSubnegotiation, kSubnegotiationCommand };
  enum class Escape : uint8_t { kNone, kStarted, kControlSequence, kSingleShift };

  void telnetByte(uint8_t byte);
  void lineByte(uint8_t byte);
  void escapeByte(uint8_t byte);
  void hold(uint8_t byte);
  void release();
  void deliver(uint8_t byte);

  bool telnet_;
  Telnet telnetState_ = Telnet::kData;
  bool afterCr_ = false;
  Escape escape_ = Escape::kNone;
  std::array<uint8_t, kLongestSequence> held_{};
  size_t heldCount_ = 0;
  int64_t heldAt_ = 0;
  int64_t now_ = 0;

  std::array<uint8_t, kRingBytes> ring_{};
  size_t head_ = 0;
  size_t count_ = 0;
  uint64_t dropped_ = 0;
};
