#include "shell/dir_check.h"

#include <sys/stat.h>

#include <string>

#include "codec/utf8.h"
#include "shell/path_text.h"

namespace ormavel::shell {

std::string_view dir_check(std::string_view path) {
  const std::string_view trimmed = codec::trim_white_space(path);
  if (trimmed.empty()) return "empty";
  const std::string expanded = expand_tilde(trimmed);
  struct stat st {};
  // A NUL byte cannot be part of a path; such text names nothing.
  if (expanded.find('\0') != std::string::npos || ::stat(expanded.c_str(), &st) != 0) return "missing";
  return S_ISDIR(st.st_mode) ? "ok" : "notDirectory";
}

}  // namespace ormavel::shell
