#pragma once
// Files and folders of our own that a starting shell reads: checked
// before use and replaced whole, so nobody else can plant or swap them and no reader sees half a file.
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace ormavel::shell {

enum class FolderAccess {
  owner_only,         ///< mode 0700; a looser mode of our own folder is tightened
  no_foreign_writes,  ///< group and others may read, never write
};

/// None when path is a real folder (not a link) of the current user that meets access;
/// otherwise why not.
[[nodiscard]] std::optional<std::string> check_owned_folder(const std::filesystem::path& path, FolderAccess access);

/// Writes text to a temporary file beside path and renames it over path, unless path already
/// holds exactly text. None on success, otherwise the failed step and its error.
[[nodiscard]] std::optional<std::string> replace_file_if_changed(const std::filesystem::path& path,
                                                                 std::string_view text);

}  // namespace ormavel::shell
