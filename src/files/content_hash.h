#pragma once
// The name a saved image gets from its bytes, so the same image is stored once.
#include <cstdint>
#include <span>
#include <string>

namespace ormavel::files {

/// SipHash-1-3 with a zero key over the byte count (64-bit little-endian) followed by the bytes.
[[nodiscard]] std::uint64_t content_hash(std::span<const std::uint8_t> bytes);

/// Exactly 16 lower-case hexadecimal digits.
[[nodiscard]] std::string hex16(std::uint64_t value);

}  // namespace ormavel::files
