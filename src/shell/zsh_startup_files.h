#pragma once
// The four start-up files that every zsh of a pane reads through ZDOTDIR: each runs the user's own
// file of the same name first, and the .zshrc adds hooks that report title, folder and command marks.
#include <array>

#include "shell/shell_integration.h"

namespace ormavel::shell {

/// .zshenv, .zprofile, .zlogin, .zshrc, in the order they are written.
[[nodiscard]] std::array<StartupFile, 4> zsh_startup_files();

}  // namespace ormavel::shell
