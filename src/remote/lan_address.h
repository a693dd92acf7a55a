#pragma once
// Where phones on the local network find this computer: the address of the route toward the
// outside, the computer's name, and the address the server listens on.
#include <optional>
#include <string>

namespace ormavel::remote {

/// The local address of the interface that carries the route toward the outside (found with a
/// connected UDP socket, which sends nothing); none without a route or for an unusable address.
[[nodiscard]] std::optional<std::string> lan_ip();

/// An address a phone could reach: not unspecified, not loopback.
[[nodiscard]] bool usable_lan_address(const std::string& address);

/// ORMAVEL_MAC_NAME, then `hostnamectl --pretty`, then `hostname`: the first non-blank, trimmed.
[[nodiscard]] std::string computer_name();

/// The listener's address: every interface.
[[nodiscard]] std::string bind_address();

}  // namespace ormavel::remote
