#pragma once
// Standard base64 (RFC 4648, "+" and "/", "=" padding) with a decoder that accepts only canonical text.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace ormavel::codec {

/// Padded standard base64 of the bytes.
[[nodiscard]] std::string base64_encode(std::span<const std::uint8_t> bytes);

/// The bytes of a canonical padded base64 text: exactly what base64_encode would have produced.
/// Missing or extra padding, non-zero spare bits, white space or any other character gives nothing.
[[nodiscard]] std::optional<std::vector<std::uint8_t>> base64_decode(std::string_view text);

}  // namespace ormavel::codec
