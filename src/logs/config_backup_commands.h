#pragma once
#include "core/dispatcher.h"

namespace ormavel::logs {

/// The settings backup and export commands: write_config_backup, config_backup_dir,
/// export_config_file.
void register_config_backup_commands(core::Dispatcher& dispatcher);

}  // namespace ormavel::logs
