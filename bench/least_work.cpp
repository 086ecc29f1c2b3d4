// The least durable work a draw run must do, as one process to time beside `zgame /P`:
// read the ticket file in the door's block size, write as many bytes to a new file, force
// it to disk (fdatasync) and rename it over the target, then write a report of the draw's
// length. The draw renames its new file over the one it read, and freeing the old file's
// pages is part of that rename, so the target is the input as a rule. Standalone, so the
// benchmark script can build it with a bare compiler.
//
// Usage: least_work INPUT NEW TARGET REPORT REPORT_BYTES

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

// The draw's block: 4096 records of 57 bytes.
constexpr std::size_t kBlockBytes = 4096 * 57;

[[noreturn]] void Fail(const char* what) {
  std::fprintf(stderr, "least_work: %s: %s\n", what, std::strerror(errno));
  std::exit(1);
}

void WriteAll(int fd, const char* bytes, std::size_t count, const char* name) {
  while (count > 0) {
    const ssize_t n = write(fd, bytes, count);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) Fail(name);
    bytes += n;
    count -= static_cast<std::size_t>(n);
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 6) {
    std::fprintf(stderr, "usage: least_work INPUT NEW TARGET REPORT REPORT_BYTES\n");
    return 2;
  }
  const char* input = argv[1];
  const char* fresh = argv[2];
  const char* target = argv[3];
  const char* report = argv[4];
  std::size_t reportBytes = std::strtoull(argv[5], nullptr, 10);

  void* aligned = nullptr;
  if (posix_memalign(&aligned, 4096, kBlockBytes) != 0) Fail("buffer");
  char* block = static_cast<char*>(aligned);
  const int in = open(input, O_RDONLY);
  if (in < 0) Fail(input);
  const int out = open(fresh, O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (out < 0) Fail(fresh);
  while (true) {
    const ssize_t n = read(in, block, kBlockBytes);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) Fail(input);
    if (n == 0) break;
    WriteAll(out, block, static_cast<std::size_t>(n), fresh);
  }
  if (fdatasync(out) != 0) Fail(fresh);
  if (close(out) != 0) Fail(fresh);
  close(in);
  if (rename(fresh, target) != 0) Fail(target);

  std::memset(block, 'x', kBlockBytes);
  const int log = open(report, O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (log < 0) Fail(report);
  while (reportBytes > 0) {
    const std::size_t count = reportBytes < kBlockBytes ? reportBytes : kBlockBytes;
    WriteAll(log, block, count, report);
    reportBytes -= count;
  }
  close(log);
  std::free(aligned);
  return 0;
}
