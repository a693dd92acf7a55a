#pragma once
#include <algorithm>
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

namespace ormavel::app {

/// Labels of extra workspace windows: "w2", "w3"... never reused within a run.
class WindowCounter {
 public:
  [[nodiscard]] std::string next_label(const std::vector<std::string>& open_labels) {
    std::lock_guard lock(mutex_);
    for (;;) {
      const std::uint32_t n = count_++;
      std::string label = "w" + std::to_string(static_cast<std::uint64_t>(n) + 2);
      if (std::find(open_labels.begin(), open_labels.end(), label) == open_labels.end()) return label;
    }
  }

 private:
  std::mutex mutex_;
  std::uint32_t count_ = 0;
};

}  // namespace ormavel::app
