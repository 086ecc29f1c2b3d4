#pragma once
// Expected file contents for the data tests, set down field by field at the offsets of the
// record layouts, so no check leans on the codec it is checking.

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <initializer_list>
#include <span>
#include <string_view>
#include <vector>

#include "platform/program_end.h"

class RecordBytes {
 public:
  explicit RecordBytes(std::size_t size) : bytes_(size, 0) {}

  RecordBytes& put(std::size_t offset, std::initializer_list<uint8_t> values) {
    for (const uint8_t value : values) bytes_.at(offset++) = value;
    return *this;
  }
  // A counted text: the length byte, then the characters; the rest of the field stays 0.
  RecordBytes& text(std::size_t offset, std::string_view text) {
    bytes_.at(offset) = static_cast<uint8_t>(text.size());
    for (const char ch : text) bytes_.at(++offset) = static_cast<uint8_t>(ch);
    return *this;
  }
  RecordBytes& int32(std::size_t offset, int32_t value) {
    const auto bits = static_cast<uint32_t>(value);
    return put(offset, {uint8_t(bits), uint8_t(bits >> 8), uint8_t(bits >> 16), uint8_t(bits >> 24)});
  }

  const std::vector<uint8_t>& bytes() const { return bytes_; }
  operator const std::vector<uint8_t>&() const { return bytes_; }  // NOLINT

 private:
  std::vector<uint8_t> bytes_;
};

inline std::vector<uint8_t> Zeros(std::size_t n) { return std::vector<uint8_t>(n, 0); }

inline std::vector<uint8_t> Concat(std::initializer_list<std::vector<uint8_t>> parts) {
  std::vector<uint8_t> all;
  for (const auto& part : parts) all.insert(all.end(), part.begin(), part.end());
  return all;
}

// The bytes as the fixed-size span a decoder takes.
template <std::size_t N>
std::span<const uint8_t, N> Fixed(const std::vector<uint8_t>& bytes) {
  EXPECT_EQ(bytes.size(), N);
  return std::span<const uint8_t, N>(bytes.data(), N);
}

template <std::size_t N>
std::vector<uint8_t> Vec(const std::array<uint8_t, N>& bytes) {
  return {bytes.begin(), bytes.end()};
}

template <typename Body>
RunTimeError RunTimeErrorOf(Body body) {
  try {
    body();
  } catch (const RunTimeError& error) {
    return error;
  }
  ADD_FAILURE() << "no run-time error";
  return RunTimeError{0, ""};
}
