#pragma once
// The private folder that zsh reads its start-up files from (ZDOTDIR) when a pane starts it.
// Session spawn sets ZDOTDIR to this folder and ORMAVEL_ORIG_ZDOTDIR to the user's own folder;
// when the folder cannot be had it starts zsh without either.
#include <filesystem>
#include <optional>
#include <string>

namespace ormavel::shell {

struct ZshSetup {
  std::filesystem::path dir;
  std::string error;  ///< empty on success
  [[nodiscard]] bool ok() const { return error.empty(); }
};

/// Makes `ormavel-zsh` inside parent (which must be ours and closed to others), checks that it is
/// a private folder of ours, and brings the four files up to date.
[[nodiscard]] ZshSetup setup_zsh_integration(const std::filesystem::path& parent);

/// The same inside the application's runtime folder ($XDG_RUNTIME_DIR, else the data folder);
/// none when it cannot be set up.
[[nodiscard]] std::optional<std::filesystem::path> zsh_integration_dir();

}  // namespace ormavel::shell
