#pragma once
// How both programs start a pane's shell: as a login shell, except that bash with our start-up
// file reads that file instead, since a login bash takes no start-up file from outside.
#include <string>
#include <string_view>
#include <vector>

namespace ormavel::pty {

/// Names the start-up file a bash of a pane reads; set by the application, read by the spawners.
inline constexpr std::string_view kBashStartupVariable = "ORMAVEL_BASH_RCFILE";

enum class ShellKind { zsh, bash, other };

/// The program's file name: "bash" for "/usr/bin/bash".
[[nodiscard]] std::string shell_name(std::string_view program);

[[nodiscard]] ShellKind shell_kind(std::string_view program);

/// argv for the shell: bash with kBashStartupVariable set in environment reads that file as an
/// interactive shell (the file reads the profile files itself); any other shell gets "-l".
[[nodiscard]] std::vector<std::string> login_shell_argv(const std::string& program,
                                                        const std::vector<std::string>& environment);

}  // namespace ormavel::pty
