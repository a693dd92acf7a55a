#pragma once
// The framework's opener: addresses within its scope open with the system's default handler,
// and a file can be shown in its folder.
#include <optional>
#include <string>
#include <string_view>

namespace ormavel::host {

/// Whether the page may open this address: mailto:, tel:, http:// and https:// only.
[[nodiscard]] bool opener_may_open(std::string_view url);

/// Opens the address with the default handler; an error text when that fails.
[[nodiscard]] std::optional<std::string> open_with_system(std::string_view url);

/// Shows a file selected in the file manager (over D-Bus), else opens its folder.
[[nodiscard]] std::optional<std::string> reveal_in_folder(std::string_view path);

}  // namespace ormavel::host
