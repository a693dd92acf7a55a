/*
 * Turns key and signature files into fixed-size fields, then verifies data in two stages.
 * check_data first calls check_trusted_comment, which compares key ids and verifies the global
 * signature, and then verifies the main signature over the digest of the data. The parsers split
 * their text with lines_of and check line counts and decoded sizes before copying bytes. The check
 * functions return a reason on failure and nothing on success, so an optional that tests true
 * means refusal.
 */
#include "update/minisign.h"

#include <openssl/evp.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "codec/base64.h"

namespace ormavel::update {
namespace {

constexpr std::string_view kUntrusted = "untrusted comment: ";
constexpr std::string_view kTrusted = "trusted comment: ";

/// The lines of a small text file, with a final newline and CR line ends allowed.
std::vector<std::string_view> lines_of(std::string_view text) {
  // The views point into the caller's text, which must outlive them. "a\r\nb\n" gives "a" and "b":
  // nothing is left after the last newline, so no empty third line is added, while an empty line
  // in the middle is kept and counts.
  std::vector<std::string_view> lines;
  while (!text.empty()) {
    const auto end = text.find('\n');
    auto line = text.substr(0, end);
    if (line.ends_with('\r')) line.remove_suffix(1);
    lines.push_back(line);
    if (end == std::string_view::npos) break;
    text.remove_prefix(end + 1);
  }
  return lines;
}

// Reads exactly N bytes from a bare pointer, so callers must check the decoded size first.
template <std::size_t N>
void copy_into(std::array<std::uint8_t, N>& out, const std::uint8_t* from) {
  std::copy(from, from + N, out.begin());
}

bool ed25519_verifies(const PublicKey& key, std::span<const std::uint8_t> signature,
                      std::span<const std::uint8_t> message) {
  std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)> pkey(
      EVP_PKEY_new_raw_public_key(EVP_PKEY_ED25519, nullptr, key.key.data(), key.key.size()), EVP_PKEY_free);
  std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> ctx(EVP_MD_CTX_new(), EVP_MD_CTX_free);
  // Ed25519 hashes internally, so no digest is named here and the message goes to EVP_DigestVerify
  // in one call. Only a result of 1 means verified; 0 and negative errors both count as failure.
  if (!pkey || !ctx || EVP_DigestVerifyInit(ctx.get(), nullptr, nullptr, nullptr, pkey.get()) != 1) return false;
  return EVP_DigestVerify(ctx.get(), signature.data(), signature.size(), message.data(), message.size()) == 1;
}

std::optional<std::array<std::uint8_t, 64>> blake2b512(std::span<const std::uint8_t> data) {
  std::array<std::uint8_t, 64> digest{};
  unsigned int length = 0;
  if (EVP_Digest(data.data(), data.size(), digest.data(), &length, EVP_blake2b512(), nullptr) != 1 || length != 64)
    return std::nullopt;
  return digest;
}

}  // namespace

std::variant<PublicKey, std::string> parse_public_key(std::string_view base64_file) {
  const auto file = codec::base64_decode(base64_file);
  if (!file) return std::string("the public key is not base64");
  // Kept in a named local because lines holds views into it.
  const std::string text(file->begin(), file->end());
  const auto lines = lines_of(text);
  if (lines.size() != 2 || !lines[0].starts_with(kUntrusted)) return std::string("the public key is not a key file");
  const auto raw = codec::base64_decode(lines[1]);
  // 42 bytes are 2 of algorithm, 8 of key id (from offset 2) and 32 of key (from offset 10).
  if (!raw || raw->size() != 42 || (*raw)[0] != 'E' || (*raw)[1] != 'd')
    return std::string("the public key is not an Ed25519 key");
  PublicKey key;
  copy_into(key.key_id, raw->data() + 2);
  copy_into(key.key, raw->data() + 10);
  return key;
}

std::variant<Signature, std::string> parse_signature(std::string_view file_text) {
  const auto lines = lines_of(file_text);
  if (lines.size() != 4 || !lines[0].starts_with(kUntrusted) || !lines[2].starts_with(kTrusted))
    return std::string("the signature is not a signature file");
  const auto raw = codec::base64_decode(lines[1]);
  // 74 bytes are 2 of algorithm, 8 of key id and 64 of signature, so the copies below start at
  // offsets 2 and 10.
  if (!raw || raw->size() != 74) return std::string("the signature line is malformed");
  // Only the prehashed form: the legacy form would hash nothing and sign the whole package.
  if ((*raw)[0] != 'E' || (*raw)[1] != 'D') return std::string("the signature is not of the prehashed form");
  const auto global = codec::base64_decode(lines[3]);
  if (!global || global->size() != 64) return std::string("the global signature is malformed");
  Signature s;
  copy_into(s.key_id, raw->data() + 2);
  copy_into(s.signature, raw->data() + 10);
  s.trusted_comment = std::string(lines[2].substr(kTrusted.size()));
  copy_into(s.global_signature, global->data());
  return s;
}

std::optional<std::string> check_trusted_comment(const PublicKey& key, const Signature& signature) {
  // The id is plain data and proves nothing by itself; comparing it first gives a clearer reason
  // than a failed verification would.
  if (signature.key_id != key.key_id) return "the package was signed with another key";
  // The signed message is the 64 raw signature bytes followed by the comment without its prefix or
  // line end. Another order, or one extra byte, makes verification fail.
  std::vector<std::uint8_t> signed_text(signature.signature.begin(), signature.signature.end());
  signed_text.insert(signed_text.end(), signature.trusted_comment.begin(), signature.trusted_comment.end());
  if (!ed25519_verifies(key, signature.global_signature, signed_text))
    return "the trusted comment's signature does not verify";
  return std::nullopt;
}

std::optional<std::string> check_data(const PublicKey& key, const Signature& signature,
                                      std::span<const std::uint8_t> data) {
  if (auto failure = check_trusted_comment(key, signature)) return failure;
  const auto digest = blake2b512(data);
  if (!digest) return "BLAKE2b-512 is not available";
  // The signed message is the 64-byte digest, not the data itself.
  if (!ed25519_verifies(key, signature.signature, *digest)) return "the package's signature does not verify";
  return std::nullopt;
}

}  // namespace ormavel::update
