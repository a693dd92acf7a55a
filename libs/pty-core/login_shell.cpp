/*
 * Chooses the shell's arguments from its file name and the environment the child will get, not
 * from this process's own environment.
 */
#include "pty-core/login_shell.h"

namespace ormavel::pty {

std::string shell_name(std::string_view program) {
  const std::size_t slash = program.rfind('/');
  return std::string(slash == std::string_view::npos ? program : program.substr(slash + 1));
}

ShellKind shell_kind(std::string_view program) {
  const std::string name = shell_name(program);
  if (name == "zsh") return ShellKind::zsh;
  if (name == "bash") return ShellKind::bash;
  return ShellKind::other;
}

std::vector<std::string> login_shell_argv(const std::string& program, const std::vector<std::string>& environment) {
  if (shell_kind(program) == ShellKind::bash) {
    const std::string prefix = std::string(kBashStartupVariable) + "=";
    for (const std::string& entry : environment) {
      // An entry with nothing after the equals sign names no file, so bash then starts with "-l"
      // like the others. The first entry that names a file wins.
      if (entry.starts_with(prefix) && entry.size() > prefix.size()) {
        return {program, "--rcfile", entry.substr(prefix.size()), "-i"};
      }
    }
  }
  return {program, "-l"};
}

}  // namespace ormavel::pty
