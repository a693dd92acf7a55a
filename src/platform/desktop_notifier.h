#pragma once
// Desktop notices through the desktop's notification server (the stand-in for the system's
// user-notification interface).
#include <memory>
#include <optional>
#include <string>

namespace ormavel::platform {

struct DesktopNotice {
  std::string title;
  std::string subtitle;  ///< empty: none
  std::string body;
  std::optional<std::string> image;  ///< used only when it names an existing regular file
};

class DesktopNotifier {
 public:
  virtual ~DesktopNotifier() = default;
  /// Whether a notification server answers (the once-per-run sender registration).
  [[nodiscard]] virtual bool reach_server() = 0;
  /// Shows the notice silently (the caller plays its own sound); the server's error text on failure.
  [[nodiscard]] virtual std::optional<std::string> post(const DesktopNotice& notice) = 0;
};

[[nodiscard]] std::unique_ptr<DesktopNotifier> make_desktop_notifier();

}  // namespace ormavel::platform
