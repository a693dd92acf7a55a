#pragma once
// The start-up move of the files that earlier versions kept under the older identifier.
#include <cstdint>

namespace ormavel::files {

/// Renames the data and configuration folders of com.ormavel.app to com.ormavel.mac where only
/// the old one exists; returns how many moved. The data folder carries the web view's storage.
/// Only a real folder or file of the user moves, never a link, and nothing present at the new
/// name (an empty folder or a dangling link included) is replaced or merged into.
[[nodiscard]] std::uint64_t migrate_home();

}  // namespace ormavel::files
