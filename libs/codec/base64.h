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

/// How many bytes the text holds if it is canonical; nothing when its length or padding already
/// rule that out. For decoding into a buffer the caller owns.
[[nodiscard]] std::optional<std::size_t> base64_decoded_size(std::string_view text);

/// base64_decode into out, which must be base64_decoded_size(text) long. False when the text is not
/// canonical; out then holds nothing usable.
[[nodiscard]] bool base64_decode_into(std::string_view text, std::span<std::uint8_t> out);

}  // namespace ormavel::codec
