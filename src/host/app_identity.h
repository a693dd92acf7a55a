#pragma once
#include <string_view>

namespace ormavel::host {

inline constexpr std::string_view kProductName = "Ormavel";
inline constexpr std::string_view kVersion = "0.1.1";
inline constexpr std::string_view kIdentifier = "com.ormavel.mac";
/// Scheme under which the desktop windows load the page.
inline constexpr std::string_view kPageScheme = "ormavel";

}  // namespace ormavel::host
