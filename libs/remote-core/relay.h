#pragma once
// The host's side of the relay service: its connection URL and the frames it sends.
#include <cstdint>
#include <string>
#include <string_view>

namespace ormavel_remote_core::relay {

/// relay (trailing "/" removed) + "/v1/room/" + room + "/host?key=" + host key. Room ids and host
/// keys need no escaping, and none is applied.
[[nodiscard]] std::string host_url(std::string_view relay, std::string_view room, std::string_view host_key);

/// {"c":client,"d":sealed}: a sealed message for one phone client of the room.
[[nodiscard]] std::string host_outbound(std::uint64_t client, std::string_view sealed);

}  // namespace ormavel_remote_core::relay
