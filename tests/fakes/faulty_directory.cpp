/*
 * Makes a chosen file operation fail and passes the others on to the wrapped directory. failAfter
 * arms one fault in a countdown; open wraps the file it gets in one that holds the same countdown,
 * so the directory's own operations and those on its open files use up a single number. Only one
 * kind of fault is armed at a time, so the checks for the other kinds let a call through
 * untouched. A fault that fires leaves as an exception, with the countdown at zero, and later
 * operations run normally until failAfter is called again.
 */
#include "fakes/faulty_directory.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <mutex>
#include <optional>
#include <utility>

#include "machine/program_end.h"

namespace {

// Folds only a to z, whatever the locale; names of different lengths never match, since both ends
// are given to std::equal.
bool SameIgnoringCase(std::string_view a, std::string_view b) {
  return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
    const auto upper = [](char ch) { return ch >= 'a' && ch <= 'z' ? static_cast<char>(ch - 'a' + 'A') : ch; };
    return upper(x) == upper(y);
  });
}

}  // namespace

// The draw writes its new TICKETS.DAT on a thread of its own while it reads the old one, so
// the countdown is shared between threads.
struct FaultyDirectory::Countdown {
  mutable std::mutex mutex;
  // Zero means disarmed or already fired; the checks below count only while it is above zero.
  int operationsBeforeFailure = 0;
  FileFault armed = FileFault::kError;
  std::string armedName;  // empty: every file counts

  // The caller must hold the mutex, because failAfter may be replacing armedName on another
  // thread.
  bool counts(std::string_view dosName) const { return armedName.empty() || SameIgnoringCase(armedName, dosName); }

  // The operation that brings the error countdown to zero fails before it starts.
  void operation(std::string_view dosName) {
    const std::lock_guard<std::mutex> hold(mutex);
    const bool counted = armed == FileFault::kError || armed == FileFault::kKill;
    if (!counted || operationsBeforeFailure <= 0 || !counts(dosName)) return;
    // Armed with 3, the first two counted operations leave 2 and 1 and return; the third reaches 0
    // and throws. The next one stops at the test above, so the fault cannot fire twice.
    if (--operationsBeforeFailure > 0) return;
    if (armed == FileFault::kKill) throw ProcessKilled{};
    throw RunTimeError{dos_error::kWriteError, std::string(dosName) + ": stopped by the test hook"};
  }

  bool shortWritesArmed(std::string_view dosName) const {
    const std::lock_guard<std::mutex> hold(mutex);
    return shortWritesArmed(dosName, hold);
  }
  // The unused lock parameter shows that the caller holds the mutex: cutThisWriteShort already has
  // it, and a std::mutex must not be locked twice by one thread.
  bool shortWritesArmed(std::string_view dosName, const std::lock_guard<std::mutex>&) const {
    return armed == FileFault::kShortWrite && operationsBeforeFailure > 0 && counts(dosName);
  }

  // Run for each write that grows its file: true for the one to cut short.
  bool cutThisWriteShort(std::string_view dosName) {
    const std::lock_guard<std::mutex> hold(mutex);
    // The test comes before the decrement, so a write under another fault or on another file
    // leaves the count alone.
    return shortWritesArmed(dosName, hold) && --operationsBeforeFailure == 0;
  }

  // Run for each size, read, write and identity; throws for the one to find stale.
  void staleCheck(std::string_view dosName, int dosError) {
    const std::lock_guard<std::mutex> hold(mutex);
    if (armed != FileFault::kStale || operationsBeforeFailure <= 0 || --operationsBeforeFailure > 0) return;
    throw StaleFile{RunTimeError{dosError, std::string(dosName) + ": " + std::strerror(ESTALE)}};
  }
};

namespace {

RunTimeError DiskFull(const std::string& dosName) {
  return RunTimeError{dos_error::kWriteError, dosName + ": " + std::strerror(ENOSPC)};
}

class FaultyFile : public OpenFile {
 public:
  FaultyFile(std::unique_ptr<OpenFile> inner, std::shared_ptr<FaultyDirectory::Countdown> countdown,
             std::string_view dosName, bool append)
      : inner_(std::move(inner)), countdown_(std::move(countdown)), name_(dosName), append_(append) {}

  bool isOpen() const override { return inner_->isOpen(); }

  int64_t size() override {
    countdown_->operation(name_);
    countdown_->staleCheck(name_, dos_error::kReadError);
    return inner_->size();
  }

  // The second stale check comes after the inner read, so when it throws the buffer is already
  // partly filled but the caller never learns how much. Reading 40 bytes into a buffer of 100
  // counts as two for a stale fault, a full read as one.
  size_t readAt(int64_t offset, std::span<uint8_t> buffer) override {
    countdown_->operation(name_);
    countdown_->staleCheck(name_, dos_error::kReadError);
    const size_t read = inner_->readAt(offset, buffer);
    // Short of the buffer, a read tries once more and finds the end of the file.
    if (read > 0 && read < buffer.size()) countdown_->staleCheck(name_, dos_error::kReadError);
    return read;
  }

  void writeAt(int64_t offset, std::span<const uint8_t> bytes) override {
    countdown_->operation(name_);
    // The length is asked of the inner file, and only when a short write is armed, so this extra
    // look never uses up the countdown. A write that does not grow the file falls through to the
    // normal path.
    if (countdown_->shortWritesArmed(name_)) {
      const int64_t lengthBefore = inner_->size();
      if (const auto kept = cutShort(offset, bytes, lengthBefore)) {
        inner_->writeAt(offset, bytes.first(*kept));
        throw DiskFull(name_);
      }
    }
    countdown_->staleCheck(name_, dos_error::kWriteError);
    inner_->writeAt(offset, bytes);
  }

  void append(int64_t offset, std::span<const uint8_t> bytes, int64_t knownLength) override {
    countdown_->operation(name_);
    countdown_->staleCheck(name_, dos_error::kReadError);  // the length before
    if (countdown_->shortWritesArmed(name_)) {
      // A negative knownLength means the caller does not know the length, so the inner file is
      // asked.
      const int64_t lengthBefore = knownLength >= 0 ? knownLength : inner_->size();
      if (const auto kept = cutShort(offset, bytes, lengthBefore)) {
        inner_->writeAt(offset, bytes.first(*kept));
        // Goes to the inner file directly, so taking the partial bytes back is not itself a
        // counted operation.
        inner_->truncate(lengthBefore);
        throw DiskFull(name_);
      }
    }
    countdown_->staleCheck(name_, dos_error::kWriteError);
    inner_->append(offset, bytes, knownLength);
  }

  void sync() override {
    countdown_->operation(name_);
    inner_->sync();
  }

  void truncate(int64_t length) override {
    countdown_->operation(name_);
    inner_->truncate(length);
  }

  bool takeOwnerAndModeOf(std::string_view dosName) override {
    countdown_->operation(name_);
    return inner_->takeOwnerAndModeOf(dosName);
  }

  void syncWhileWriting() override { inner_->syncWhileWriting(); }
  void dropCached(int64_t offset, int64_t length) override { inner_->dropCached(offset, length); }

  void close() override {
    // When this throws, the inner file has not been closed and inner_ still owns it.
    countdown_->operation(name_);
    inner_->close();
  }

  bool tryLockRange(int64_t start, int64_t length) override { return inner_->tryLockRange(start, length); }
  void unlockRange(int64_t start, int64_t length) override { inner_->unlockRange(start, length); }

  uint64_t identity() override {
    countdown_->staleCheck(name_, dos_error::kReadError);
    return inner_->identity();
  }

  // The fresh file is wrapped again with the same countdown, name and mode; handed out bare, it
  // would escape an armed fault. Reopening does not count as an operation.
  std::unique_ptr<OpenFile> reopen() override {
    std::unique_ptr<OpenFile> fresh = inner_->reopen();
    if (!fresh) return nullptr;
    return std::make_unique<FaultyFile>(std::move(fresh), countdown_, name_, append_);
  }

 private:
  // For a write that grows the file and is the one to stop short: how many of its bytes
  // reach the file, those over old ones and half of the new.
  std::optional<size_t> cutShort(int64_t offset, std::span<const uint8_t> bytes, int64_t lengthBefore) {
    // In append mode the bytes are reckoned from the old end of the file, whatever offset was
    // passed.
    const int64_t start = append_ ? lengthBefore : offset;
    const int64_t end = start + static_cast<int64_t>(bytes.size());
    // Growth is tested first, so a write inside the old length does not use up the count. The
    // countdown is then tested again under its lock, as another thread may have spent it since
    // shortWritesArmed.
    if (end <= lengthBefore || !countdown_->cutThisWriteShort(name_)) return std::nullopt;
    const int64_t overwritten = std::max<int64_t>(lengthBefore - start, 0);
    // With 100 bytes in the file, 40 written at offset 80 end at 120: 20 lie over old bytes and
    // half of the 20 new ones are kept, giving 30. A single new byte rounds down to none.
    return static_cast<size_t>(overwritten + (end - start - overwritten) / 2);
  }

  std::unique_ptr<OpenFile> inner_;
  std::shared_ptr<FaultyDirectory::Countdown> countdown_;
  std::string name_;
  bool append_;
};

}  // namespace

// inner_ must be fetched before inUse_ puts this object in place, or it would refer to itself and
// every forwarded call would recurse. The members' order of declaration in the class ensures this.
FaultyDirectory::FaultyDirectory()
    : inner_(DoorDirectoryInUse()), countdown_(std::make_shared<Countdown>()), inUse_(*this) {}

void FaultyDirectory::failAfter(int operations, FileFault fault, std::string_view onlyOn) {
  // A TemporaryDirectory made after this one took its place: the fault would never fire.
  if (operations > 0 && &DoorDirectoryInUse() != this) ADD_FAILURE() << "the faulty directory is not in use";
  const std::lock_guard<std::mutex> hold(countdown_->mutex);
  countdown_->operationsBeforeFailure = std::max(operations, 0);
  countdown_->armed = fault;
  countdown_->armedName = onlyOn;
}

bool FaultyDirectory::pending() const {
  const std::lock_guard<std::mutex> hold(countdown_->mutex);
  return countdown_->operationsBeforeFailure > 0;
}

std::unique_ptr<OpenFile> FaultyDirectory::open(std::string_view dosName, OpenMode mode) {
  // Counted before the inner open, so a failing open never reaches the wrapped directory.
  countdown_->operation(dosName);
  return std::make_unique<FaultyFile>(inner_.open(dosName, mode), countdown_, dosName,
                                      mode == OpenMode::kAppendText);
}

void FaultyDirectory::erase(std::string_view dosName) {
  countdown_->operation(dosName);
  inner_.erase(dosName);
}

void FaultyDirectory::rename(std::string_view from, std::string_view to) {
  // One operation, counted under the old name only; a fault limited to the new name does not see
  // it.
  countdown_->operation(from);
  inner_.rename(from, to);
}
