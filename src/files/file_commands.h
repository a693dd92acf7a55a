#pragma once
#include "core/dispatcher.h"

namespace ormavel::files {

/// The page's file services: saved images.
void register_file_commands(core::Dispatcher& dispatcher);

}  // namespace ormavel::files
