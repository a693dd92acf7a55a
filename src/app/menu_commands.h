#pragma once
#include "core/dispatcher.h"

namespace ormavel::app {

/// set_accelerators: the page's shortcuts and language for the application menu.
void register_menu_commands(core::Dispatcher& dispatcher);

}  // namespace ormavel::app
