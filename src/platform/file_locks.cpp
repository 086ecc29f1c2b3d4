#include "platform/file_locks.h"

#include "platform/file_system.h"

namespace {

class DescriptionLocks : public FileLocks {
 public:
  bool lock(DosFile& file, int64_t start, int64_t length, const LockPatience& patience,
            const std::function<void()>& notice) override {
    if (file.tryLockRange(start, length)) return true;
    if (file.waitLockRange(start, length, patience.noticeAfterMilliseconds)) return true;
    if (notice) notice();
    const int rest = patience.giveUpAfterMilliseconds - patience.noticeAfterMilliseconds;
    return file.waitLockRange(start, length, rest > 0 ? rest : 0);
  }
};

}  // namespace

FileLocks& OpenFileDescriptionLocks() {
  static DescriptionLocks locks;
  return locks;
}
