#pragma once
// Pairing secrets and the relay room, drawn from the secure random source.
#include <string>
#include <string_view>

namespace ormavel_remote_core::crypto {

inline constexpr std::string_view token_alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
inline constexpr std::size_t token_length = 32;
inline constexpr std::size_t room_id_length = 26;

/// 32 characters, each uniform over A-Z, a-z, 0-9: a pairing token or a relay host key.
[[nodiscard]] std::string new_token();

/// 16 random bytes as lower-case unpadded base32: 26 characters from a-z and 2-7.
[[nodiscard]] std::string new_room_id();

}  // namespace ormavel_remote_core::crypto
