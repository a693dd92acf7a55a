#pragma once
#include "core/dispatcher.h"

namespace ormavel::files {

/// The page's file services: saved images, dropped files, folder listings and the tool check.
void register_file_commands(core::Dispatcher& dispatcher);

}  // namespace ormavel::files
