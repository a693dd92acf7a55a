/*
 * Looks a tool up by file name in a list of folders rebuilt from the environment on each lookup,
 * so a changed PATH or HOME takes effect at once. The name is checked first, which keeps slashes
 * and dots out of it. Folder order doesn't matter, since one match anywhere is enough.
 */
#include "files/tool_check.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "codec/utf8.h"

namespace ormavel::files {
namespace {

bool plain_name(std::string_view name) {
  return !name.empty() && std::all_of(name.begin(), name.end(), [](char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '_';
  });
}

std::vector<std::string> tool_folders() {
  std::vector<std::string> folders;
  // A PATH that isn't UTF-8 is skipped whole; the fixed folders still apply.
  if (const char* path = std::getenv("PATH"); path && codec::is_valid_utf8(path)) {
    std::string_view rest = path;
    while (!rest.empty()) {
      // With "/a::/b" the steps add "/a", skip the empty piece, then find no colon and take the
      // rest, "/b". Both min calls turn a position past the end into the end.
      const auto colon = std::min(rest.find(':'), rest.size());
      if (colon > 0) folders.emplace_back(rest.substr(0, colon));
      rest.remove_prefix(std::min(colon + 1, rest.size()));
    }
  }
  for (const char* folder : {"/opt/homebrew/bin", "/usr/local/bin", "/usr/bin", "/bin", "/usr/sbin", "/sbin"})
    folders.emplace_back(folder);
  if (const char* home = std::getenv("HOME")) {
    folders.push_back(std::string(home) + "/.local/bin");
    folders.push_back(std::string(home) + "/bin");
  }
  return folders;
}

}  // namespace

bool tool_installed(std::string_view name) {
  if (!plain_name(name)) return false;
  const auto folders = tool_folders();
  return std::any_of(folders.begin(), folders.end(), [&](const std::string& folder) {
    struct stat st {};
    const std::string candidate = folder + "/" + std::string(name);
    return ::stat(candidate.c_str(), &st) == 0 && S_ISREG(st.st_mode);
  });
}

}  // namespace ormavel::files
