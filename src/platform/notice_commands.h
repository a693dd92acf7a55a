#pragma once
// The page's commands for notices: set_unread_badge, notify_rich, list_notify_sounds and
// play_notify_sound.
#include "core/dispatcher.h"
#include "platform/notice_services.h"

namespace ormavel::platform {

/// services must outlive the dispatcher.
void register_notice_commands(core::Dispatcher& dispatcher, NoticeServices& services);

}  // namespace ormavel::platform
