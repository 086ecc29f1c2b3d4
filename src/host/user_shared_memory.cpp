/*
 * Opens or creates a named memory object, accepts it only if it is this user's and closed to
 * others, sizes it and maps it shared.
 */
#include "host/user_shared_memory.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

void* MapUserSharedMemory(const std::string& name, std::size_t size) {
  const int fd = shm_open(name.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  if (fd < 0) return nullptr;
  struct stat status;
  bool usable = fstat(fd, &status) == 0 && status.st_uid == geteuid() && (status.st_mode & 077) == 0;
  // Zero-filled when it grows; another process may be growing it at the same moment.
  if (usable && status.st_size != static_cast<off_t>(size)) {
    // Only an object seen empty is sized; one of another length is refused, not resized.
    usable = status.st_size == 0 && ftruncate(fd, static_cast<off_t>(size)) == 0;
    // A second look accepts the object if another process has meanwhile given it the wanted size.
    if (!usable && fstat(fd, &status) == 0) usable = status.st_size == static_cast<off_t>(size);
  }
  void* memory = usable ? mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0) : MAP_FAILED;
  close(fd);
  return memory == MAP_FAILED ? nullptr : memory;
}
