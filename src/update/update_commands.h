#pragma once
// The updater's commands: update_check, and update_download_and_install, which reports on
// "update://progress" to the calling window: {"event":"started","contentLength"},
// {"event":"progress","chunkLength"}, then {"event":"finished"} or {"event":"failed","message"}.
#include "core/dispatcher.h"
#include "host/runtime.h"

namespace ormavel::update {

inline constexpr const char* kProgressEvent = "update://progress";

void register_update_commands(core::Dispatcher& dispatcher, host::Runtime& runtime);

}  // namespace ormavel::update
