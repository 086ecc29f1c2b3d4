#pragma once
// The stored text form: one length byte, then N character bytes of which the first
// `length` are the text. Decoding clamps a length byte above N to N, so a damaged file
// never makes a read run past its field.

#include <algorithm>
#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

template <std::size_t N>
class CountedString {
  static_assert(N >= 1 && N <= 255);

 public:
  static constexpr std::size_t kCapacity = N;
  static constexpr std::size_t kSize = N + 1;

  CountedString() = default;
  CountedString(std::string_view text) { assign(text); }  // NOLINT: texts convert freely

  CountedString& operator=(std::string_view text) {
    assign(text);
    return *this;
  }
  void assign(std::string_view text) { text_.assign(text.substr(0, std::min(text.size(), N))); }

  const std::string& str() const { return text_; }
  operator const std::string&() const { return text_; }  // NOLINT
  std::size_t length() const { return text_.size(); }
  bool empty() const { return text_.empty(); }
  bool operator==(const CountedString&) const = default;

  // Bytes after the text are written as zeros.
  void encodeInto(std::span<uint8_t, kSize> out) const {
    std::fill(out.begin(), out.end(), uint8_t{0});
    out[0] = static_cast<uint8_t>(text_.size());
    std::copy(text_.begin(), text_.end(), out.begin() + 1);
  }
  static CountedString decodeFrom(std::span<const uint8_t, kSize> in) {
    CountedString result;
    const std::size_t length = std::min<std::size_t>(in[0], N);
    result.text_.assign(reinterpret_cast<const char*>(in.data() + 1), length);
    return result;
  }

 private:
  std::string text_;
};

// A CountedString field at `offset` of a record's bytes.
template <std::size_t N>
void WriteCountedString(std::span<uint8_t> record, std::size_t offset, const CountedString<N>& text) {
  text.encodeInto(record.subspan(offset).template first<CountedString<N>::kSize>());
}

template <std::size_t N>
CountedString<N> ReadCountedString(std::span<const uint8_t> record, std::size_t offset) {
  return CountedString<N>::decodeFrom(record.subspan(offset).template first<CountedString<N>::kSize>());
}
