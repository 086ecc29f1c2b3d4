#pragma once
// A buffer for reading a file in large blocks. It starts on a page boundary: the kernel's
// copy into a destination off a cache-line boundary runs several times slower on some
// CPUs (7x measured on AMD EPYC), which made reading TICKETS.DAT a fifth of a draw run.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>
#include <span>

class ReadBuffer {
 public:
  explicit ReadBuffer(std::size_t size) : bytes_(new(kAlignment) uint8_t[size]), size_(size) {}

  std::span<uint8_t> bytes() { return {bytes_.get(), size_}; }
  std::span<const uint8_t> bytes() const { return {bytes_.get(), size_}; }

 private:
  static constexpr std::align_val_t kAlignment{4096};
  struct Free {
    void operator()(uint8_t* bytes) const { ::operator delete[](bytes, kAlignment); }
  };
  std::unique_ptr<uint8_t[], Free> bytes_;
  std::size_t size_;
};
