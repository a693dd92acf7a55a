#pragma once
// RFC 4648 base32 (upper-case alphabet, most significant bit first).
#include <cstdint>
#include <span>
#include <string>

namespace ormavel::codec {

/// Base32 of the bytes without "=" padding, in the upper-case alphabet A-Z, 2-7.
[[nodiscard]] std::string base32_encode_unpadded(std::span<const std::uint8_t> bytes);

}  // namespace ormavel::codec
