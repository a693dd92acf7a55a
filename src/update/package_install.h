#pragma once
// Installs a package (a tar of the installed tree) over the program's prefix: unpacked into a
// staging folder beside the prefix, checked, then each file renamed into place.
#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <variant>

namespace ormavel::update {

/// The program inside an installed tree.
inline constexpr const char* kProgramInTree = "bin/ormavel";

/// The installed program's path, or why nothing was installed. Refused before anything in the
/// prefix changes: an entry with an absolute path, a ".." part, a link leaving the tree, a hard
/// link or a special file; a package without bin/ormavel; a prefix the user cannot write.
[[nodiscard]] std::variant<std::filesystem::path, std::string> install_package(std::span<const std::uint8_t> tar,
                                                                              const std::filesystem::path& prefix);

}  // namespace ormavel::update
