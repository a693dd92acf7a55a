#pragma once
#include "core/dispatcher.h"

namespace ormavel::app {

/// The application shell's own commands: app_quit_now, new_window, set_app_icon, take_open_dir.
void register_shell_commands(core::Dispatcher& dispatcher);

}  // namespace ormavel::app
