#pragma once
#include <string_view>

namespace ormavel::shell {

/// Whether a folder path typed by the user names a folder: "empty" (nothing but white space),
/// "ok" (a folder, links followed), "missing" (cannot be read: absent, broken link, no access)
/// or "notDirectory".
[[nodiscard]] std::string_view dir_check(std::string_view path);

}  // namespace ormavel::shell
