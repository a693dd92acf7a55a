#pragma once
// File names of dropped images: the page's name made safe for one path component.
#include <string>
#include <string_view>

namespace ormavel::files {

/// The page's name with "/", ":", backslash and control characters as "-", without white space
/// and dots at either end, at most 120 characters; "drop.png" when nothing is left.
[[nodiscard]] std::string clean_drop_name(std::string_view name);

/// prefix + clean, clean cut on a character boundary so the whole stays within a file system's
/// 255 bytes for one name.
[[nodiscard]] std::string drop_file_name(const std::string& prefix, std::string_view clean);

}  // namespace ormavel::files
