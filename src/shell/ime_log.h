#pragma once
// The input-method debug log. The page sends lines only while its debug switch is on (off by
// default); they hold the input method's composition text (what reached the terminal only by its
// length and kind, so passwords typed at a prompt stay out), so the file is private and its size is
// bounded.
#include <cstdint>
#include <filesystem>
#include <string_view>

namespace ormavel::shell {

/// Past this size the log is moved to "<name>.1" (replacing the older one) and begun again.
inline constexpr std::uintmax_t kImeLogLimit = 1024 * 1024;

/// Appends line and a line feed to log_file (created with mode 0600). Failures are dropped.
void append_ime_line(const std::filesystem::path& log_file, std::string_view line);

/// The same for Ormavel-ime.log in the user's log folder; nothing when there is none.
void ime_debug_log(std::string_view line);

}  // namespace ormavel::shell
