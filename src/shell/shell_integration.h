#pragma once
// The private folders that a pane's shell reads our start-up files from: zsh through ZDOTDIR (the
// user's own folder in ORMAVEL_ORIG_ZDOTDIR), bash through --rcfile. When a folder cannot be had
// the shell starts without it and runs the user's files alone.
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace ormavel::shell {

struct StartupFile {
  std::string_view name;
  std::string text;
};

struct IntegrationSetup {
  std::filesystem::path dir;
  std::string error;  ///< empty on success
  [[nodiscard]] bool ok() const { return error.empty(); }
};

/// Makes folder `name` inside parent (which must be ours and closed to others), checks that it is
/// a private folder of ours, and brings the files up to date.
[[nodiscard]] IntegrationSetup setup_integration_folder(const std::filesystem::path& parent, std::string_view name,
                                                        std::span<const StartupFile> files);

/// `ormavel-zsh` with the four zsh files; `ormavel-bash` with the bash file.
[[nodiscard]] IntegrationSetup setup_zsh_integration(const std::filesystem::path& parent);
[[nodiscard]] IntegrationSetup setup_bash_integration(const std::filesystem::path& parent);

/// The same inside the application's runtime folder ($XDG_RUNTIME_DIR, else the data folder);
/// none when it cannot be set up. For zsh the folder, for bash the file.
[[nodiscard]] std::optional<std::filesystem::path> zsh_integration_dir();
[[nodiscard]] std::optional<std::filesystem::path> bash_startup_file_path();

}  // namespace ormavel::shell
