#pragma once
// Waiting in tests for a condition that settles later. The limit only catches a hung program:
// a sanitizer build on two busy cores takes many times longer than an idle machine.
#include <chrono>
#include <functional>
#include <thread>

namespace ormavel::base::testing {

inline constexpr std::chrono::milliseconds kHungAfter = std::chrono::seconds(60);

/// Waits until done() holds; false when it did not within the limit.
inline bool eventually(const std::function<bool()>& done, std::chrono::milliseconds limit = kHungAfter) {
  const auto until = std::chrono::steady_clock::now() + limit;
  while (!done()) {
    if (std::chrono::steady_clock::now() > until) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return true;
}

}  // namespace ormavel::base::testing
