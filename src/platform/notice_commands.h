#pragma once
// The page's commands for notices: set_unread_badge, notify_rich, list_notify_sounds and
// play_notify_sound.
#include "core/dispatcher.h"
#include "platform/notice_services.h"

namespace ormavel::platform {

/// The commands use the managed NoticeServices.
void register_notice_commands(core::Dispatcher& dispatcher);

}  // namespace ormavel::platform
