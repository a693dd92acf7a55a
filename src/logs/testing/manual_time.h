#pragma once
// A clock and timer for the terminal log writer that move only when told, as the page's fake
// timers do: advance() runs the tasks that come due in the order of their due times, with the
// clock set to each one's due time, and then sets the clock to the end of the advance.
#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <utility>

namespace ormavel::logs::testing {

class ManualTime {
 public:
  using Clock = std::chrono::system_clock;

  explicit ManualTime(Clock::time_point start) : now_(start) {}

  [[nodiscard]] Clock::time_point now() const { return now_; }

  std::function<void()> schedule(std::chrono::milliseconds delay, std::function<void()> task) {
    const Key key{now_ + delay, next_id_++};
    tasks_.emplace(key, std::move(task));
    return [this, key] { tasks_.erase(key); };
  }

  void advance(std::chrono::milliseconds by) {
    const Clock::time_point end = now_ + by;
    while (!tasks_.empty() && tasks_.begin()->first.first <= end) {
      auto due = tasks_.extract(tasks_.begin());
      now_ = due.key().first;
      due.mapped()();
    }
    now_ = end;
  }

  [[nodiscard]] std::size_t pending() const { return tasks_.size(); }

 private:
  using Key = std::pair<Clock::time_point, std::uint64_t>;  // due time, then the order of scheduling
  Clock::time_point now_;
  std::uint64_t next_id_ = 0;
  std::map<Key, std::function<void()>> tasks_;
};

}  // namespace ormavel::logs::testing
