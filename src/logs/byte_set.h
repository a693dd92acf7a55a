#pragma once
// Finding the next byte of a small set, 16 bytes at a time where the processor allows: the
// log cleaning looks at every byte of a day this way, and most bytes are in no set.
#include <array>
#include <cstddef>
#include <stdexcept>
#include <string_view>

namespace ormavel::logs {

class ByteSet {
 public:
  /// bytes (at most kMaxBytes), and every byte below below (0: none).
  constexpr explicit ByteSet(std::string_view bytes = {}, unsigned char below = 0) : below_(below) {
    for (unsigned b = 0; b < below; ++b) table_[b] = true;
    for (const char c : bytes) add(c);
  }

  constexpr void add(char c) {
    if (table_[static_cast<unsigned char>(c)]) return;
    if (count_ == kMaxBytes) throw std::length_error("too many bytes in a byte set");
    // Slots not yet used repeat the first byte, so that a search compares with all of them.
    if (count_ == 0) {
      for (auto& slot : repeated_) slot.fill(c);
    } else {
      repeated_[count_].fill(c);
    }
    ++count_;
    table_[static_cast<unsigned char>(c)] = true;
  }

  [[nodiscard]] constexpr bool has(char c) const { return table_[static_cast<unsigned char>(c)]; }

  /// The position of the first byte of the set at or after from, or s.size() when none.
  [[nodiscard]] std::size_t find(std::string_view s, std::size_t from = 0) const;

 private:
  static constexpr std::size_t kMaxBytes = 8;
  // Each byte 16 times over, ready to compare with a block.
  alignas(16) std::array<std::array<char, 16>, kMaxBytes> repeated_{};
  std::size_t count_ = 0;
  unsigned char below_ = 0;
  std::array<bool, 256> table_{};
};

}  // namespace ormavel::logs
