/*
 * Turns a pairing token into a fixed-size sealing key with HKDF and wipes the key bytes whenever
 * an object holding them is destroyed.
 */
#include "remote-core/message_key.h"

#include <openssl/crypto.h>

#include "remote-core/broken_invariant.h"
#include "codec/utf8.h"

namespace ormavel_remote_core::crypto {
namespace {

std::span<const std::uint8_t> bytes_of(std::string_view text) {
  return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

}  // namespace

// OPENSSL_cleanse is used since a plain memset on a dying object may be optimised away.
MessageKey::~MessageKey() { OPENSSL_cleanse(bytes_.data(), bytes_.size()); }

MessageKey derive_message_key(std::string_view token) {
  MessageKey key;
  // Trimming comes before the derivation, so a blank token enters it as zero bytes.
  if (!backend::hkdf_sha256(bytes_of(ormavel::codec::trim_white_space(token)), bytes_of(message_key_salt), bytes_of(message_key_info),
                            key.bytes_)) {
    broken_invariant("32 バイトは HKDF-SHA256 の上限内");
  }
  return key;
}

}  // namespace ormavel_remote_core::crypto
