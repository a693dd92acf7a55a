#pragma once
// The toast window's state across calls: where and from whom the last notice came, and the
// notices pushed before the toast page was listening.
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "host/bridge.h"
#include "host/toast_window.h"

namespace ormavel::app {

class ToastState {
 public:
  void set(host::ToastCorner corner, std::string source) {
    std::lock_guard lock(mutex_);
    corner_ = corner;
    source_ = std::move(source);
  }
  [[nodiscard]] std::pair<host::ToastCorner, std::optional<std::string>> get() {
    std::lock_guard lock(mutex_);
    return {corner_, source_};
  }

 private:
  std::mutex mutex_;
  host::ToastCorner corner_ = host::ToastCorner::top_right;
  std::optional<std::string> source_;
};

class PendingToasts {
 public:
  /// Queues a notice; the ticket takes it out again.
  std::uint64_t push(host::Json notice) {
    std::lock_guard lock(mutex_);
    queue_.emplace_back(next_, std::move(notice));
    return next_++;
  }
  void remove(std::uint64_t ticket) {
    std::lock_guard lock(mutex_);
    std::erase_if(queue_, [ticket](const auto& entry) { return entry.first == ticket; });
  }
  /// Everything queued, oldest first; the queue is empty afterwards.
  [[nodiscard]] host::Json take() {
    std::lock_guard lock(mutex_);
    host::Json list = host::Json::array();
    for (auto& [ticket, notice] : queue_) list.push_back(std::move(notice));
    queue_.clear();
    return list;
  }

 private:
  std::mutex mutex_;
  std::vector<std::pair<std::uint64_t, host::Json>> queue_;
  std::uint64_t next_ = 0;
};

}  // namespace ormavel::app
