#pragma once
// The page's ten remote commands.
#include "core/dispatcher.h"
#include "host/runtime.h"

namespace ormavel::remote {

void register_remote_commands(core::Dispatcher& dispatcher);

}  // namespace ormavel::remote
