#pragma once
// Files of the user's own that the page may show, e.g. saved window backgrounds. They are asked for
// as "/files/" followed by the percent-encoded absolute path, and served only from inside one folder.
#include <filesystem>
#include <optional>
#include <string_view>

#include "host/asset_store.h"

namespace ormavel::host {

inline constexpr std::string_view kFilesPrefix = "/files/";

/// The folder the page may read files from, given as "$APPDATA/folder/**" (the application's data
/// folder); empty, so that nothing is served, for any other form.
[[nodiscard]] std::filesystem::path resolve_files_scope(std::string_view pattern);

/// The file a "/files/..." URL path names, when it is a regular file inside scope (after resolving
/// links); none for anything else, including malformed percent escapes and NUL bytes.
[[nodiscard]] std::optional<Asset> find_scoped_file(std::string_view url_path, const std::filesystem::path& scope);

}  // namespace ormavel::host
