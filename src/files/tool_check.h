#pragma once
// Whether a command-line tool is installed, asked before offering a command that needs it.
#include <string_view>

namespace ormavel::files {

/// True when a plain name (ASCII letters, digits, "-", "_") is a regular file in a PATH folder, a
/// usual system folder, or ~/.local/bin or ~/bin; the execute bit is not tested.
[[nodiscard]] bool tool_installed(std::string_view name);

}  // namespace ormavel::files
