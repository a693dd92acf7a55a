#pragma once
#include "core/dispatcher.h"
#include "host/runtime.h"

namespace ormavel::logs {

/// read_iterm_arrangements: iTerm2's saved window arrangements as JSON text, "" when there are none.
void register_iterm_commands(core::Dispatcher& dispatcher, host::Runtime& runtime);

}  // namespace ormavel::logs
