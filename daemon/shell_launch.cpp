#include "daemon/shell_launch.h"

#include <cstdlib>
#include <filesystem>

#include "pty/pty_process_env.h"

namespace ormaveld {

ormavel::pty::SpawnOptions shell_launch(const ormavel::daemon_core::request::Attach& request) {
  ormavel::pty::SpawnOptions options;
  const char* shell = std::getenv("SHELL");
  options.program = shell ? shell : "/bin/zsh";
  options.argv = {options.program, "-l"};
  options.environment = ormavel::pty::inherited_environment();
  for (const auto& [name, value] : request.env) ormavel::pty::set_variable(options.environment, name, value);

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
