#pragma once
// The native side of the page's notices: the unread badge, desktop notices and their sounds.
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "platform/badge.h"
#include "platform/desktop_notifier.h"
#include "platform/sound_player.h"

namespace ormavel::platform {

inline constexpr std::string_view kNoSenderMessage = "通知の送り主を登録できませんでした";
inline constexpr std::string_view kPostFailedPrefix = "通知を出せませんでした: ";

class NoticeServices {
 public:
  NoticeServices();  ///< the session bus's launcher entry and notification server, libcanberra
  NoticeServices(std::unique_ptr<LauncherBadge> launcher, std::unique_ptr<DesktopNotifier> notifier,
                 std::unique_ptr<SoundPlayer> player);

  BadgeCounts& badge() { return badge_; }

  /// The rich notice: the server is asked once per run whether it is there; without it every call
  /// fails with kNoSenderMessage. Posted, it plays sound (a name; empty: silent).
  [[nodiscard]] std::optional<std::string> notify_rich(const DesktopNotice& notice, std::string_view sound);

  /// The plain notice (title and body), its sound played the same way; the server's error text.
  [[nodiscard]] std::optional<std::string> notify_plain(const std::string& title, const std::string& body,
                                                        std::string_view sound);

  /// Plays the first sound of that name in the sound folders; nothing for an unknown or unsafe name.
  void play(std::string_view name);

 private:
  std::unique_ptr<LauncherBadge> launcher_;
  std::unique_ptr<DesktopNotifier> notifier_;
  std::unique_ptr<SoundPlayer> player_;
  BadgeCounts badge_{*launcher_};
  std::once_flag registration_;
  bool sender_ready_ = false;
};

}  // namespace ormavel::platform
