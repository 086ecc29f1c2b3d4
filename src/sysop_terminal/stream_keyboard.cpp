#include "sysop_terminal/stream_keyboard.h"

#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <string_view>

#include "machine/pc_scan_codes.h"
#include "machine/program_end.h"

namespace {

// Not the sysop's Ctrl-Break, though it ends the run with its code: the door log says so.
constexpr const char* kInputEnded = "end of the console's input";

// How long the rest of a sequence that began with ESC may take to arrive.
constexpr int kSequenceWaitMs = 50;

struct Sequence {
  std::string_view bytes;  // after the ESC
  uint8_t scanCode;
};

constexpr Sequence kSequences[] = {
    {"[A", scan_code::kUp},     {"[B", scan_code::kDown},     {"[C", scan_code::kRight},
    {"[D", scan_code::kLeft},   {"[H", scan_code::kHome},     {"[F", scan_code::kEnd},
    {"OA", scan_code::kUp},     {"OB", scan_code::kDown},     {"OC", scan_code::kRight},
    {"OD", scan_code::kLeft},   {"OH", scan_code::kHome},     {"OF", scan_code::kEnd},
    {"[1~", scan_code::kHome},  {"[2~", scan_code::kInsert},  {"[3~", scan_code::kDelete},
    {"[4~", scan_code::kEnd},   {"[5~", scan_code::kPageUp},  {"[6~", scan_code::kPageDown},
    {"[7~", scan_code::kHome},  {"[8~", scan_code::kEnd},
};

enum class Match { kNone, kPrefix, kWhole };

// How the bytes after the ESC at the front compare with the known sequences; `found` is the
// sequence matched whole.
Match MatchAfterEscape(const std::deque<uint8_t>& raw, const Sequence*& found) {
  const size_t available = raw.size() - 1;
  bool prefix = false;
  for (const Sequence& sequence : kSequences) {
    const size_t compared = std::min(available, sequence.bytes.size());
    bool same = true;
    for (size_t i = 0; i < compared && same; ++i) same = raw[1 + i] == static_cast<uint8_t>(sequence.bytes[i]);
    if (!same) continue;
    if (compared == sequence.bytes.size()) {
      found = &sequence;
      return Match::kWhole;
    }
    prefix = true;
  }
  return prefix ? Match::kPrefix : Match::kNone;
}

}  // namespace

StreamKeyboard::StreamKeyboard(int fd, const ProcessSignals* signals) : fd_(fd), signals_(signals) {
  // On a tty this is the sysop's own keyboard: its Backspace key is Backspace whatever it sends.
  deleteIsBackspace_ = ttyMode_.makeKeyboard(fd_);
}

bool StreamKeyboard::keyPressed() {
  if (keys_.empty()) {
    readSome(0);
    decode();
  }
  if (keys_.empty() && ended_) throw ProgramEnd{exit_code::kCtrlBreak, kInputEnded};
  return !keys_.empty();
}

uint8_t StreamKeyboard::readKey() {
  while (keys_.empty()) {
    if (ended_) throw ProgramEnd{exit_code::kCtrlBreak, kInputEnded};
    if (signals_ != nullptr && signals_->breakRequested().load()) throw ProgramEnd{exit_code::kCtrlBreak};
    readSome(-1);
    decode();
  }
  const uint8_t key = keys_.front();
  keys_.pop_front();
  return key;
}

// Reads what has arrived, waiting up to `timeoutMs` (-1: until input, the end or a signal).
bool StreamKeyboard::readSome(int timeoutMs) {
  if (ended_) return false;
  pollfd watched[2] = {{fd_, POLLIN, 0}, {signals_ ? signals_->wakeDescriptor() : -1, POLLIN, 0}};
  if (poll(watched, 2, timeoutMs) <= 0) return false;
  if ((watched[1].revents & POLLIN) != 0) signals_->drainWakeups();
  if (watched[0].revents == 0) return false;
  uint8_t buffer[512];
  const ssize_t count = read(fd_, buffer, sizeof buffer);
  if (count > 0) {
    raw_.insert(raw_.end(), buffer, buffer + count);
    return true;
  }
  if (count < 0 && (errno == EINTR || errno == EAGAIN)) return false;
  ended_ = true;
  return false;
}

void StreamKeyboard::decode() {
  while (!raw_.empty()) {
    if (raw_.front() != key_code::kEscape) {
      keys_.push_back(raw_.front() == key_code::kDelete && deleteIsBackspace_ ? key_code::kBackspace : raw_.front());
      raw_.pop_front();
      continue;
    }
    const Sequence* sequence = nullptr;
    const Match match = MatchAfterEscape(raw_, sequence);
    if (match == Match::kPrefix && readSome(kSequenceWaitMs)) continue;
    if (match == Match::kWhole) {
      raw_.erase(raw_.begin(), raw_.begin() + static_cast<long>(1 + sequence->bytes.size()));
      keys_.push_back(0);
      keys_.push_back(sequence->scanCode);
      continue;
    }
    // A lone ESC, or one that starts no cursor key: the ESC is a key, what follows too.
    keys_.push_back(key_code::kEscape);
    raw_.pop_front();
  }
}
