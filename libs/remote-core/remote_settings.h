#pragma once
// Built-in values of remote access, kept in one place.
#include <string_view>

namespace ormavel_remote_core::settings {

/// Relay service endpoint that the phone app also reaches; used when the variable below is unset or blank.
inline constexpr std::string_view default_relay_url = "wss://relay.ormavel.app";
/// Environment variable that replaces the relay endpoint (test relays, self-hosted relays).
inline constexpr const char* relay_url_variable = "ORMAVEL_RELAY_URL";

}  // namespace ormavel_remote_core::settings
