#pragma once
#include "core/dispatcher.h"
#include "host/runtime.h"

namespace ormavel::claude {

/// termlog_freshness and claude_links, both off the main thread (they read files and /proc).
void register_claude_commands(core::Dispatcher& dispatcher, host::Runtime& runtime);

}  // namespace ormavel::claude
