/*
 * Builds the variable list for a new terminal's shell as NAME=VALUE strings. Both functions
 * compare whole names through name_of, so TERM does not match TERMINFO, and both work on a
 * separate list, leaving this process's own environ untouched.
 */
#include "pty-core/pty_process_env.h"

#include <algorithm>

extern char** environ;

namespace ormavel::pty {
namespace {

// Without a '=' find gives npos, and the whole entry counts as the name.
std::string_view name_of(std::string_view entry) { return entry.substr(0, entry.find('=')); }

}  // namespace

std::vector<std::string> inherited_environment() {
  std::vector<std::string> environment;
  // environ itself can be null, for example after clearenv, hence the first test.
  for (char** entry = environ; entry && *entry; ++entry) {
    const std::string_view name = name_of(*entry);
    if (std::find(kDroppedInheritedVariables.begin(), kDroppedInheritedVariables.end(), name) ==
        kDroppedInheritedVariables.end()) {
      environment.emplace_back(*entry);
    }
  }
  return environment;
}

void set_variable(std::vector<std::string>& environment, std::string_view name, std::string_view value) {
  std::string entry = std::string(name) + "=" + std::string(value);
  const auto same_name = [&](const std::string& existing) { return name_of(existing) == name; };
  if (const auto it = std::find_if(environment.begin(), environment.end(), same_name); it != environment.end()) {
    *it = std::move(entry);
  } else {
    environment.push_back(std::move(entry));
  }
}

}  // namespace ormavel::pty
