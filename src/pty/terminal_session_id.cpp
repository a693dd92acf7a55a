/*
 * Takes a pane's key out of its session id as a view into the caller's text, and builds new ids of
 * that colon form from 16 random bytes.
 */
#include "pty/terminal_session_id.h"

#include <array>
#include <cstdint>

#include "remote-core/crypto_backend.h"

namespace ormavel::pty {

std::string_view session_key(std::string_view term_session_id) {
  const std::size_t first = term_session_id.find(':');
  if (first == std::string_view::npos) return term_session_id;
  const std::string_view rest = term_session_id.substr(first + 1);
  // With no second colon find gives npos, and substr then takes all that is left; "w1t2p3:" gives
  // an empty key.
  return rest.substr(0, rest.find(':'));
}

std::string default_term_session_id() {
  std::array<std::uint8_t, 16> bytes{};
  ormavel_remote_core::crypto::backend::fill_random(bytes);
  bytes[6] = (bytes[6] & 0x0F) | 0x40;  // version 4
  bytes[8] = (bytes[8] & 0x3F) | 0x80;  // RFC 4122 variant
  constexpr std::string_view hex = "0123456789ABCDEF";
  std::string id = "w0t0p0:";
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    if (i == 4 || i == 6 || i == 8 || i == 10) id += '-';
    id += hex[bytes[i] >> 4];
    id += hex[bytes[i] & 0x0F];
  }
  return id;
}

}  // namespace ormavel::pty
