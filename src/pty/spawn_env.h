#pragma once
// What a direct shell starts with: its program, its folder and its environment.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "daemon-core/messages.h"

namespace ormavel::pty::spawn {

/// The variable's value when it is set and is valid UTF-8.
[[nodiscard]] std::optional<std::string> environment_text(const char* name);

/// SHELL as it stands when set and valid text (even when empty), else "/bin/zsh".
[[nodiscard]] std::string shell_program();

/// The given folder (trimmed, "~" expanded) when it is an existing folder, else HOME, else none.
[[nodiscard]] std::optional<std::string> resolve_working_folder(const std::optional<std::string>& cwd);

/// The user's own zsh dot-file folder: ORMAVEL_ORIG_ZDOTDIR or ZDOTDIR unless it is the
/// integration folder itself (which would make the integration files source themselves), else HOME.
[[nodiscard]] std::string original_zdotdir(std::string_view integration_dir);

/// Our start-up files that a shell is pointed at; none where they could not be written or the
/// shell does not read them.
struct ShellFiles {
  std::optional<std::string> zsh_dir;    ///< becomes ZDOTDIR, the user's folder ORMAVEL_ORIG_ZDOTDIR
  std::optional<std::string> bash_file;  ///< becomes kBashStartupVariable
};

/// This process's environment as a direct shell gets it: the terminal variables set, the inherited
/// terminal and agent variables removed, and the variables of the given start-up files.
[[nodiscard]] std::vector<std::string> direct_environment(std::string_view term_session_id, const ShellFiles& files);

/// The variables a daemon-hosted shell gets on top of the daemon's own environment: this
/// process's environment (so a shell starts from what the application has now, SHELL included)
/// with the terminal variables set, and those of the start-up files: give them for every shell,
/// since the daemon chooses it.
[[nodiscard]] std::vector<daemon_core::EnvPair> daemon_environment(std::string_view term_session_id,
                                                                   const ShellFiles& files);

}  // namespace ormavel::pty::spawn
