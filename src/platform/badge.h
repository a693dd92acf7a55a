#pragma once
// The application's unread badge: each window reports its count, the launcher shows the sum.
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>

namespace ormavel::platform {

/// Where the sum is shown (the stand-in for the dock badge).
class LauncherBadge {
 public:
  virtual ~LauncherBadge() = default;
  /// Shows total, or no badge at 0. Failures are silent and leave the previous badge.
  virtual void show(std::uint64_t total) = 0;
};

/// The launcher entry signal of the session bus, for the program's desktop file.
[[nodiscard]] std::unique_ptr<LauncherBadge> make_launcher_badge();

/// Counts by window label. Every change shows the new sum, also when no window is left, so a
/// closed window's count never stays on the badge.
class BadgeCounts {
 public:
  explicit BadgeCounts(LauncherBadge& badge) : badge_(badge) {}
  void set(std::string_view window, std::uint32_t count);
  void forget(std::string_view window);

 private:
  void show_sum();  // with mutex_ held, so the shown sums follow the order of the changes

  LauncherBadge& badge_;
  std::mutex mutex_;
  std::map<std::string, std::uint32_t, std::less<>> counts_;
};

}  // namespace ormavel::platform
