#pragma once
#include <optional>
#include <string>
#include <string_view>

namespace ormavel::platform {

/// What the handler is given for target: a link with a scheme as it is, anything else as the
/// file URI of its absolute path, so a target beginning with "-" can never read as an option.
/// None when a relative path has no current folder to stand on.
[[nodiscard]] std::optional<std::string> handler_uri(std::string_view target);

}  // namespace ormavel::platform
