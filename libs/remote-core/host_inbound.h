#pragma once
// Frames the relay service sends to the host about the phone clients of its room.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace ormavel_remote_core::relay {

struct HostInbound {
  std::uint64_t c = 0;            ///< client number within the room
  std::optional<std::string> d;   ///< a sealed message from that client
  std::optional<std::string> ev;  ///< a client event: "open" when it joins, "close" when it leaves
};

/// {"c":…,"d":…,"ev":…} or [c, d, ev]. c is required and must be an unsigned 64-bit integer; d and ev
/// are text or null or absent; other members are ignored. Nothing for anything else, including a
/// member given twice or text after the value.
[[nodiscard]] std::optional<HostInbound> parse_host_inbound(std::string_view frame);

}  // namespace ormavel_remote_core::relay
