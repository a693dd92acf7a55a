#pragma once
// Folder paths as the page sends them: a leading "~" means home, and blanks around a path are
// typing slips unless a name really ends (or begins) with one.
#include <filesystem>
#include <optional>
#include <string_view>

namespace ormavel::files {

/// $HOME when it is set, not empty and UTF-8; else "/".
[[nodiscard]] std::filesystem::path home_folder();

/// "~" is home and "~/rest" is home joined with rest; anything else ("~user" too) stays.
[[nodiscard]] std::filesystem::path expand_home(std::string_view text);

/// The path the text names: as given when that exists, else trimmed of white space, a blank text
/// meaning home; tilde expanded either way. None for a text holding a NUL, which no path can.
[[nodiscard]] std::optional<std::filesystem::path> user_path(std::string_view text);

/// The absolute path with links, "." and ".." resolved; none when that fails.
[[nodiscard]] std::optional<std::filesystem::path> canonical_path(const std::filesystem::path& path);

}  // namespace ormavel::files
