#pragma once
// The four start-up files that every zsh of a pane reads through ZDOTDIR: each runs the user's own
// file of the same name first, and the .zshrc adds hooks that report title, folder and command marks.
#include <array>
#include <string>
#include <string_view>

namespace ormavel::shell {

struct StartupFile {
  std::string_view name;
  std::string text;
};

/// .zshenv, .zprofile, .zlogin, .zshrc, in the order they are written.
[[nodiscard]] std::array<StartupFile, 4> zsh_startup_files();

}  // namespace ormavel::shell
