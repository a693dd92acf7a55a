#pragma once
// Window backgrounds and notification icons that the page holds as data URLs, stored as files
// named after their bytes, so one image is kept once however often it is saved.
#include <filesystem>
#include <string>
#include <string_view>

#include "logs/outcome.h"

namespace ormavel::files {

/// Saves the image of a base64 data URL into folder (created inside data_dir) and returns its path.
/// A file already there with the image's size is kept; any other entry at the name is replaced
/// through a temporary file, so a cut-off earlier write is mended and no write leaves half a file.
[[nodiscard]] logs::Outcome<std::filesystem::path> save_data_url(const std::filesystem::path& data_dir,
                                                                 std::string_view data_url,
                                                                 const std::string& folder);

}  // namespace ormavel::files
