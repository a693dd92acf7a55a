#pragma once
// The newest output of one session, replayed to a client that attaches again.
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace ormaveld {

inline constexpr std::size_t kReplayCapacity = 262144;

/// Keeps the newest `capacity` bytes appended; older bytes are dropped. Storage grows only as
/// far as the output does, so an idle session costs little.
class ReplayRing {
 public:
  explicit ReplayRing(std::size_t capacity = kReplayCapacity) : capacity_(capacity) {}

  void append(std::span<const std::uint8_t> bytes);
  /// The kept bytes, oldest first.
  [[nodiscard]] std::vector<std::uint8_t> copy() const;
  [[nodiscard]] std::size_t size() const { return bytes_.size(); }

 private:
  std::size_t capacity_;
  std::vector<std::uint8_t> bytes_;  // once full, a circle whose oldest byte is at start_
  std::size_t start_ = 0;
};

}  // namespace ormaveld
