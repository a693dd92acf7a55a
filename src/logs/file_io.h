#pragma once
// The few POSIX file operations the stores need, with the system's error text on failure.
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

#include "logs/outcome.h"

namespace ormavel::logs {

namespace fs = std::filesystem;

/// The description of errno, as the messages show it.
[[nodiscard]] std::string errno_text(int error);

/// Writes all of data, retrying short writes and interruptions.
[[nodiscard]] Failure write_all(int fd, std::string_view data);

/// Reads the open file piece by piece (pieces of up to 64 KiB), so memory does not grow with it.
[[nodiscard]] Failure read_in_pieces(int fd, const std::function<void(std::string_view)>& piece);

/// Flushes the file's data to the disk, so a rename after it never exposes an empty file.
[[nodiscard]] Failure flush_to_disk(int fd);

/// A path as text for the page: bytes that are not UTF-8 become U+FFFD.
[[nodiscard]] std::string path_text(const fs::path& path);

}  // namespace ormavel::logs
