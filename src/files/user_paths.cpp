/*
 * Turns typed text into a file system path, using HOME for a leading tilde. user_path leaves links
 * and ".." alone; canonical_path resolves them in a separate step that needs the path to exist.
 */
#include "files/user_paths.h"

#include <sys/stat.h>

#include <cstdlib>
#include <memory>

#include "codec/utf8.h"

namespace ormavel::files {

namespace fs = std::filesystem;

fs::path home_folder() {
  const char* home = std::getenv("HOME");
  if (!home || !*home || !codec::is_valid_utf8(home)) return "/";
  return home;
}

fs::path expand_home(std::string_view text) {
  if (text == "~") return home_folder();
  // Both characters go, since joining a rest that starts with a slash would discard home.
  if (text.starts_with("~/")) return home_folder() / text.substr(2);
  return text;
}

std::optional<fs::path> user_path(std::string_view text) {
  if (text.find('\0') != std::string_view::npos) return std::nullopt;
  const std::string_view trimmed = codec::trim_white_space(text);
  if (trimmed.empty()) return home_folder();
  if (trimmed.size() != text.size()) {
    struct stat st {};
    const fs::path exact = expand_home(text);
    // lstat accepts a broken link too, so a name with a real blank is kept even then.
    if (::lstat(exact.c_str(), &st) == 0) return exact;
  }
  return expand_home(trimmed);
}

std::optional<fs::path> canonical_path(const fs::path& path) {
  const std::unique_ptr<char, decltype(&std::free)> resolved(::realpath(path.c_str(), nullptr), &std::free);
  if (!resolved) return std::nullopt;
  return fs::path(resolved.get());
}

}  // namespace ormavel::files
