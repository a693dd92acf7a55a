#pragma once
#include "core/dispatcher.h"

namespace ormavel::app {

/// The toast window's commands: toast_push, toast_ready, toast_layout, toast_open.
void register_toast_commands(core::Dispatcher& dispatcher);

}  // namespace ormavel::app
