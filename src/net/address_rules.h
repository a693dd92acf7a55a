#pragma once
// Which addresses may carry private data: https anywhere, plain http only to this machine.
#include <optional>
#include <string>
#include <string_view>

namespace ormavel::net {

/// Why the address may not be used: not a URL, or a scheme other than https except http to a
/// loopback host (127.0.0.0/8, [::1], localhost). None when it may.
[[nodiscard]] std::optional<std::string> refuse_unless_private(std::string_view url);

}  // namespace ormavel::net
