#pragma once
// The framework's own operations that the page may call (window control, events, clipboard,
// notification permission, restart, identity). Named "builtin.<group>.<operation>".
#include <string_view>

#include <string>
#include <vector>

#include "host/app_context.h"
#include "host/bridge.h"
#include "host/window_host.h"

namespace ormavel::host {

inline constexpr std::string_view kBuiltinPrefix = "builtin.";

/// Whether the page in the window with this label may use the built-in operations: the label
/// equals a granted pattern, or starts with the part before a pattern's final "*".
[[nodiscard]] bool window_is_granted(std::string_view label, const std::vector<std::string>& granted);

/// Answers a built-in operation through inv.responder. Returns false when the name is
/// not a granted operation, or the window is not granted (the caller then refuses the call).
bool handle_builtin(Invoke& inv, WindowHost& windows, const AppContext& context);

}  // namespace ormavel::host
