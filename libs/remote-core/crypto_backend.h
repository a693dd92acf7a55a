#pragma once
// The primitives under sealed messages, on OpenSSL 3. Kept apart so the message format above them
// reads without OpenSSL types, and so the primitives can be checked against their RFC vectors.
#include <cstddef>
#include <cstdint>
#include <span>

namespace ormavel_remote_core::crypto::backend {

inline constexpr std::size_t key_size = 32;
inline constexpr std::size_t nonce_size = 12;
inline constexpr std::size_t tag_size = 16;

/// Fills the buffer from OpenSSL's per-thread generator, seeded and reseeded from the operating system.
void fill_random(std::span<std::uint8_t> out);

/// Random bytes for values sent in clear, such as nonces: served from a per-thread block that
/// fill_random refills, because one generator call per message costs as much as sealing a short
/// one. A fork empties the block in the child, so parent and child never hand out the same bytes.
void fill_public_random(std::span<std::uint8_t> out);

/// HKDF-SHA256 (RFC 5869) extract and expand, filling all of out. False when out is longer than
/// HKDF allows (255 hash lengths).
[[nodiscard]] bool hkdf_sha256(std::span<const std::uint8_t> input_key, std::span<const std::uint8_t> salt,
                               std::span<const std::uint8_t> info, std::span<std::uint8_t> out);

/// ChaCha20-Poly1305 (RFC 8439). out receives the ciphertext followed by the tag and must be
/// plaintext.size() + tag_size long.
[[nodiscard]] bool chacha20_poly1305_seal(std::span<const std::uint8_t, key_size> key,
                                          std::span<const std::uint8_t, nonce_size> nonce,
                                          std::span<const std::uint8_t> associated_data,
                                          std::span<const std::uint8_t> plaintext, std::span<std::uint8_t> out);

/// Verifies and decrypts ciphertext-and-tag into out (sealed.size() - tag_size long). False when the
/// tag does not match; out then holds nothing usable.
[[nodiscard]] bool chacha20_poly1305_open(std::span<const std::uint8_t, key_size> key,
                                          std::span<const std::uint8_t, nonce_size> nonce,
                                          std::span<const std::uint8_t> associated_data,
                                          std::span<const std::uint8_t> sealed, std::span<std::uint8_t> out);

}  // namespace ormavel_remote_core::crypto::backend
