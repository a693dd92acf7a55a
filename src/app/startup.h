#pragma once
// What start-up puts in place before the loop runs, in its fixed order.
#include <memory>

#include "core/dispatcher.h"
#include "core/managed_state.h"
#include "host/runtime.h"
#include "shell/shell_helper_commands.h"

namespace ormavel::pty {
class DaemonLink;
}

namespace ormavel::app {

/// The daemon link first and alone, then the other managed state in its order.
void register_managed_state(core::ManagedState& state, std::shared_ptr<pty::DaemonLink> daemon_link);

/// Every command of the program that has a handler.
void register_commands(core::Dispatcher& dispatcher, shell::HelperPlatform& helpers, host::Runtime& runtime);

}  // namespace ormavel::app
