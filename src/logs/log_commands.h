#pragma once
#include "core/dispatcher.h"

namespace ormavel::logs {

/// The terminal log and screen snapshot commands: termlog_append, termlog_set_day_limit, termlog_sweep, termlog_usage,
/// termlog_clear, termlog_export_text, termlog_export_file, screen_save, screen_load,
/// screen_forget, screen_sweep.
void register_log_commands(core::Dispatcher& dispatcher);

}  // namespace ormavel::logs
