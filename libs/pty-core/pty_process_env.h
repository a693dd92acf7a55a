#pragma once
// The environment a terminal's shell starts from.
#include <array>
#include <string>
#include <string_view>
#include <vector>

namespace ormavel::pty {

/// Terminal and agent variables that describe the terminal or agent this process was started
/// from; a new terminal's shell must not inherit them.
inline constexpr std::array<std::string_view, 12> kDroppedInheritedVariables = {
    "ITERM_PROFILE",
    "LC_TERMINAL",
    "LC_TERMINAL_VERSION",
    "ITERM_ORIG_PS1",
    "CLAUDE_CODE_CHILD_SESSION",
    "CLAUDE_CODE_SESSION_ID",
    "CLAUDE_CODE_SESSION_ATTENDED",
    "CLAUDE_CODE_ENTRYPOINT",
    "CLAUDE_CODE_MESSAGING_SOCKET",
    "CLAUDE_CODE_MESSAGING_TOKEN",
    "CLAUDECODE",
    "CLAUDE_PID",
};

/// This process's environment as NAME=VALUE entries, without kDroppedInheritedVariables.
[[nodiscard]] std::vector<std::string> inherited_environment();

/// Sets NAME to VALUE: replaces the entry in place when there is one, else appends it.
void set_variable(std::vector<std::string>& environment, std::string_view name, std::string_view value);

}  // namespace ormavel::pty
