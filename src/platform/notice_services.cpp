/*
 * Sends notices through the notifier and, once one is posted, plays its sound. A failed post
 * returns before the sound.
 */
#include "platform/notice_services.h"

#include "platform/sound_library.h"

namespace ormavel::platform {

NoticeServices::NoticeServices() : NoticeServices(make_launcher_badge(), make_desktop_notifier(), make_sound_player()) {}

// badge_ is bound to *launcher_, so launcher must not be null.
NoticeServices::NoticeServices(std::unique_ptr<LauncherBadge> launcher, std::unique_ptr<DesktopNotifier> notifier,
                               std::unique_ptr<SoundPlayer> player)
    : launcher_(std::move(launcher)), notifier_(std::move(notifier)), player_(std::move(player)) {}

std::optional<std::string> NoticeServices::notify_rich(const DesktopNotice& notice, std::string_view sound) {
  // A negative answer is kept too: a server that starts later does not change it. call_once also
  // orders this write before the read below for callers on other threads.
  std::call_once(registration_, [this] { sender_ready_ = notifier_->reach_server(); });
  if (!sender_ready_) return std::string(kNoSenderMessage);
  if (auto error = notifier_->post(notice)) return std::string(kPostFailedPrefix) + *error;
  play(sound);
  return std::nullopt;
}

std::optional<std::string> NoticeServices::notify_plain(const std::string& title, const std::string& body,
                                                        std::string_view sound) {
  // The error is passed on without kPostFailedPrefix, and reach_server is not consulted.
  if (auto error = notifier_->post(DesktopNotice{title, {}, body, std::nullopt})) return error;
  play(sound);
  return std::nullopt;
}

void NoticeServices::play(std::string_view name) {
  if (auto file = sounds::find_sound(sounds::sound_dirs(), name)) player_->play(*file);
}

}  // namespace ormavel::platform
