/*
 * Builds the spawn options for a session's shell. The request's variables are laid over the
 * inherited environment first, because the program and its arguments are then chosen from the
 * result.
 */
#include "daemon/shell_launch.h"

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string_view>

#include "codec/utf8.h"
#include "pty-core/login_shell.h"
#include "pty-core/pty_process_env.h"

namespace ormaveld {
namespace {

// The result points into the matching entry, so it holds only while the environment is unchanged.
// Testing for '=' right after the name keeps longer names out: a search for SHELL passes over
// SHELLS=x.
std::optional<std::string_view> value_of(const std::vector<std::string>& environment, std::string_view name) {
  for (const std::string& entry : environment) {
    if (entry.size() > name.size() && entry.starts_with(name) && entry[name.size()] == '=') {
      return std::string_view(entry).substr(name.size() + 1);
    }
  }
  return std::nullopt;
}

}  // namespace

ormavel::pty::SpawnOptions shell_launch(const ormavel::daemon_core::request::Attach& request) {
  ormavel::pty::SpawnOptions options;
  options.environment = ormavel::pty::inherited_environment();
  for (const auto& [name, value] : request.env) ormavel::pty::set_variable(options.environment, name, value);
  // The client's SHELL as it stands now, not the one this daemon was started with.
  const auto shell = value_of(options.environment, "SHELL");
  options.program = shell && ormavel::codec::is_valid_utf8(*shell) ? std::string(*shell) : "/bin/zsh";
  options.argv = ormavel::pty::login_shell_argv(options.program, options.environment);

  // Given an error code, the folder check answers false on failure instead of throwing, and the
  // fallback applies.
  std::error_code ignored;
  const char* home = std::getenv("HOME");
  if (request.cwd && std::filesystem::is_directory(*request.cwd, ignored)) {
    options.working_folder = *request.cwd;
  } else {
    options.working_folder = home ? home : "/";
  }
  options.cols = request.cols;
  options.rows = request.rows;
  return options;
}

}  // namespace ormaveld
