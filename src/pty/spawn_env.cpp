/*
 * Derives a shell's program, folder and environment from the environment of this process. Both
 * environment builders start from the inherited variables, set the terminal ones over them and add
 * the start-up files last. They differ in their result: a direct shell gets NAME=value strings,
 * while the daemon gets name and value pairs that must be valid text.
 */
#include "pty/spawn_env.h"

#include <cstdlib>
#include <filesystem>
#include <system_error>

#include "host/app_identity.h"
#include "pty-core/login_shell.h"
#include "pty-core/pty_process_env.h"
#include "shell/path_text.h"
#include "codec/utf8.h"

namespace ormavel::pty::spawn {
namespace {

/// The path's components, so "/a//b/" and "/a/b" compare equal.
std::vector<std::string_view> components(std::string_view path) {
  // "/a//b/" gives "/", "a", "b". The parts are views into path, so its text must outlive them.
  std::vector<std::string_view> parts;
  if (path.starts_with('/')) parts.emplace_back("/");
  while (!path.empty()) {
    const std::size_t end = path.find('/');
    const std::string_view part = path.substr(0, end);
    // A "." is dropped unless it comes first, so "a/./b" equals "a/b" while "./a" keeps its dot.
    // ".." stays and links are not resolved: this compares text, not folders on disk.
    if (!part.empty() && !(part == "." && !parts.empty())) parts.push_back(part);
    if (end == std::string_view::npos) break;
    path.remove_prefix(end + 1);
  }
  return parts;
}

void point_at(std::vector<std::string>& environment, const ShellFiles& files) {
  if (files.zsh_dir) {
    // The user's folder is looked up in this process's environment, not in the list being built,
    // so setting ZDOTDIR below cannot affect it.
    set_variable(environment, "ORMAVEL_ORIG_ZDOTDIR", original_zdotdir(*files.zsh_dir));
    set_variable(environment, "ZDOTDIR", *files.zsh_dir);
  }
  if (files.bash_file) set_variable(environment, kBashStartupVariable, *files.bash_file);
}

}  // namespace

std::optional<std::string> environment_text(const char* name) {
  const char* value = std::getenv(name);
  if (!value || !codec::is_valid_utf8(value)) return std::nullopt;
  return std::string(value);
}

std::string shell_program() { return environment_text("SHELL").value_or("/bin/zsh"); }

std::optional<std::string> resolve_working_folder(const std::optional<std::string>& cwd) {
  if (cwd) {
    const std::string_view trimmed = codec::trim_white_space(*cwd);
    if (!trimmed.empty()) {
      std::string expanded = shell::expand_tilde(trimmed);
      std::error_code ignored;
      // With an error code, a path that cannot be examined counts as no folder instead of
      // throwing.
      if (std::filesystem::is_directory(expanded, ignored)) return expanded;
    }
  }
  // Reached for a missing, blank or unusable cwd. HOME is returned as it stands, without the
  // folder test above.
  return environment_text("HOME");
}

std::string original_zdotdir(std::string_view integration_dir) {
  const auto integration = components(integration_dir);
  // The saved variable goes first: when this process was itself started from an integrated shell,
  // ZDOTDIR already names the integration folder. With /u/dots saved and ZDOTDIR equal to
  // integration_dir, the result is /u/dots.
  for (const char* name : {"ORMAVEL_ORIG_ZDOTDIR", "ZDOTDIR"}) {
    const auto value = environment_text(name);
    if (value && !value->empty() && components(*value) != integration) return *value;
  }
  return environment_text("HOME").value_or("");
}

std::vector<std::string> direct_environment(std::string_view term_session_id, const ShellFiles& files) {
  std::vector<std::string> environment = inherited_environment();
  // Set after the inherited variables are in the list, so these values win over whatever terminal
  // this process was started from.
  set_variable(environment, "TERM", "xterm-256color");
  set_variable(environment, "COLORTERM", "truecolor");
  set_variable(environment, "TERM_SESSION_ID", term_session_id);
  set_variable(environment, "ITERM_SESSION_ID", term_session_id);
  set_variable(environment, "TERM_PROGRAM", host::kProductName);
  set_variable(environment, "TERM_PROGRAM_VERSION", host::kVersion);
  point_at(environment, files);
  return environment;
}

std::vector<daemon_core::EnvPair> daemon_environment(std::string_view term_session_id, const ShellFiles& files) {
  std::vector<std::string> environment = inherited_environment();
  set_variable(environment, "TERM", "xterm-256color");
  set_variable(environment, "COLORTERM", "truecolor");
  set_variable(environment, "TERM_PROGRAM", host::kProductName);
  set_variable(environment, "TERM_SESSION_ID", term_session_id);
  set_variable(environment, "ITERM_SESSION_ID", term_session_id);
  point_at(environment, files);
  std::vector<daemon_core::EnvPair> pairs;
  pairs.reserve(environment.size());
  for (const std::string& entry : environment) {
    // The request is JSON text: a variable that is not UTF-8 cannot travel and stays the daemon's.
    const std::size_t equals = entry.find('=');
    if (equals == std::string::npos || !codec::is_valid_utf8(entry)) continue;
    // Split at the first equals sign only, so "A=b=c" becomes the name "A" with the value "b=c".
    pairs.emplace_back(entry.substr(0, equals), entry.substr(equals + 1));
  }
  return pairs;
}

}  // namespace ormavel::pty::spawn
