#pragma once
// minisign signatures, checked with Ed25519 through OpenSSL: the key id, the prehashed form
// ("ED": the signature covers the BLAKE2b-512 hash of the file) and the trusted comment's
// global signature (over the signature and the comment).
#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>

namespace ormavel::update {

struct PublicKey {
  std::array<std::uint8_t, 8> key_id{};
  std::array<std::uint8_t, 32> key{};
};

struct Signature {
  std::array<std::uint8_t, 8> key_id{};
  std::array<std::uint8_t, 64> signature{};
  std::string trusted_comment;  ///< after "trusted comment: "
  std::array<std::uint8_t, 64> global_signature{};
};

/// A key given as base64 of the two-line public-key file; why not otherwise.
[[nodiscard]] std::variant<PublicKey, std::string> parse_public_key(std::string_view base64_file);

/// The four lines of a signature file in the prehashed form; why not otherwise.
[[nodiscard]] std::variant<Signature, std::string> parse_signature(std::string_view file_text);

/// Why the signature's key id or trusted comment does not check out against the key; none when it does.
[[nodiscard]] std::optional<std::string> check_trusted_comment(const PublicKey& key, const Signature& signature);

/// Why the data does not match the signature under the key; none when it does.
[[nodiscard]] std::optional<std::string> check_data(const PublicKey& key, const Signature& signature,
                                                   std::span<const std::uint8_t> data);

}  // namespace ormavel::update
