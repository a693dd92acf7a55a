/*
 * Connects the page's notice commands to the sound library and to NoticeServices. The handlers
 * look the service up in the call's state each time they run, so registering them does not need it
 * yet.
 */
#include "platform/notice_commands.h"

#include <optional>
#include <string>

#include "platform/sound_library.h"

namespace ormavel::platform {

void register_notice_commands(core::Dispatcher& dispatcher) {
  using core::CallContext;
  using core::CommandResult;
  using core::Json;

  dispatcher.add_sync<std::uint32_t>("set_unread_badge", {"count"},
                                     [](CallContext& c, std::uint32_t count) -> CommandResult {
                                       // The count is stored for the calling window, so windows do
                                       // not overwrite each other's numbers.
                                       c.state.get<NoticeServices>().badge().set(c.window, count);
                                       return nullptr;
                                     });

  dispatcher.add_sync<std::string, std::string, std::string, std::optional<std::string>, std::optional<std::string>>(
      "notify_rich", {"title", "subtitle", "body", "sound", "image"},
      [](CallContext& c, std::string title, std::string subtitle, std::string body, std::optional<std::string> sound,
         std::optional<std::string> image) -> CommandResult {
        const DesktopNotice notice{std::move(title), std::move(subtitle), std::move(body), std::move(image)};
        // A missing sound becomes the empty name, which means silent. An error text from the
        // service turns into a failed command.
        if (auto error = c.state.get<NoticeServices>().notify_rich(notice, sound.value_or("")))
          return CommandResult::fail(*error);
        return nullptr;
      });

  // The folders are listed anew on each call, so a newly added sound shows up without a restart.
  dispatcher.add_sync<>("list_notify_sounds", {},
                        [](CallContext&) -> CommandResult { return Json(sounds::list_sounds(sounds::sound_dirs())); });

  dispatcher.add_sync<std::string>("play_notify_sound", {"name"},
                                   [](CallContext& c, std::string name) -> CommandResult {
                                     // An unknown name still succeeds, as play reports nothing
                                     // back.
                                     c.state.get<NoticeServices>().play(name);
                                     return nullptr;
                                   });
}

}  // namespace ormavel::platform
