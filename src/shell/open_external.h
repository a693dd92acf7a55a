#pragma once
#include <optional>
#include <string>
#include <string_view>

#include "platform/opener.h"

namespace ormavel::shell {

/// Opens a path or link typed or clicked in the page with the system's handler, after trimming it
/// and expanding a leading tilde. None once the handler is started; otherwise the page's message.
[[nodiscard]] std::optional<std::string> open_external(std::string_view target, platform::Opener& opener);

}  // namespace ormavel::shell
