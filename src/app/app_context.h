#pragma once
// The application's build-time configuration, turned into a value at start-up and handed to the host.
#include <optional>

#include "host/app_context.h"

namespace ormavel::app {

using host::AppContext;

[[nodiscard]] AppContext build_app_context();

/// Builds the context on its own thread with an 8 MiB stack, as start-up requires;
/// none when that thread cannot run or the context cannot be built.
[[nodiscard]] std::optional<AppContext> build_app_context_on_context_thread();

}  // namespace ormavel::app
