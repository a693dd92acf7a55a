#pragma once
// The newest bytes of one session's output, trimmed at the front, so appending costs only the
// batch (and, now and then, one move of what is kept).
#include <cstddef>
#include <span>
#include <string>
#include <string_view>

namespace ormavel::remote {

inline constexpr std::size_t kReplayBytes = 204800;

class ReplayBuffer {
 public:
  void append(std::span<const std::uint8_t> bytes) {
    data_.append(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    if (data_.size() - start_ > kReplayBytes) start_ = data_.size() - kReplayBytes;
    if (start_ > kReplayBytes) {
      data_.erase(0, start_);
      start_ = 0;
    }
  }
  [[nodiscard]] std::string_view view() const { return std::string_view(data_).substr(start_); }

 private:
  std::string data_;
  std::size_t start_ = 0;
};

}  // namespace ormavel::remote
