#pragma once
// The ormavel://connect? link that the phone app scans from the pairing QR code.
#include <cstdint>
#include <string>
#include <string_view>

namespace ormavel_remote_core::pairing {

/// Percent-escapes every UTF-8 byte outside the RFC 3986 unreserved set (A-Z a-z 0-9 - . _ ~) as
/// "%" and two upper-case hex digits.
[[nodiscard]] std::string enc(std::string_view value);

struct Pairing {
  std::string host;        ///< local network address, may be empty
  std::string token;       ///< pairing token
  std::string room;        ///< relay room id, may be empty
  std::string relay;       ///< relay base URL, may be empty
  std::string name;        ///< the computer's display name, may be empty
  std::uint16_t port = 0;  ///< local WebSocket port, 0 when there is none
  std::string fp;          ///< SHA-256 of the local server's certificate (hex), may be empty

  /// Items host, port, token, room, relay, name, fp in that order; host and port only together, room
  /// and relay only together, token always, fp only with host and port (the phone pins it there).
  [[nodiscard]] std::string to_url() const;
};

}  // namespace ormavel_remote_core::pairing
