/*
 * Plays the phone against the host's transport in tests. The key is derived from the token once,
 * at construction; seal and open use it to turn plaintext into base64 of nonce, ciphertext and
 * tag, and back. say pushes into the transport's inbound side and next takes from its outbound
 * side, since the directions are named from the host's view. Messages read are also kept in seen_.
 */
#include "remote/testing/phone_client.h"

#include <openssl/evp.h>
#include <openssl/kdf.h>
#include <openssl/rand.h>

#include <memory>
#include <stdexcept>

namespace ormavel::remote::testing {
namespace {

constexpr int kNonce = 12;
constexpr int kTag = 16;

std::string b64(const std::vector<unsigned char>& bytes) {
  // Four characters for every three bytes begun: 28 bytes give 4 * 10 = 40. EVP_EncodeBlock also
  // writes a NUL after them, which falls on the string's own terminator.
  std::string out(4 * ((bytes.size() + 2) / 3), '\0');
  const int n = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(out.data()), bytes.data(), static_cast<int>(bytes.size()));
  out.resize(static_cast<std::size_t>(n));
  return out;
}

std::optional<std::vector<unsigned char>> unb64(const std::string& text) {
  if (text.empty() || text.size() % 4 != 0) return std::nullopt;
  std::vector<unsigned char> out(text.size() / 4 * 3);
  const int n = EVP_DecodeBlock(out.data(), reinterpret_cast<const unsigned char*>(text.data()), static_cast<int>(text.size()));
  if (n < 0) return std::nullopt;
  // EVP_DecodeBlock counts padding as zero bytes: "TQ==" gives n = 3, and two must go to leave the
  // single real byte.
  std::size_t pad = 0;
  if (text.ends_with("==")) pad = 2;
  else if (text.ends_with("=")) pad = 1;
  out.resize(static_cast<std::size_t>(n) - pad);
  return out;
}

using Ctx = std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)>;

}  // namespace

std::vector<unsigned char> PhoneClient::derive(const std::string& token) {
  std::vector<unsigned char> key(32);
  std::unique_ptr<EVP_PKEY_CTX, decltype(&EVP_PKEY_CTX_free)> ctx(EVP_PKEY_CTX_new_id(EVP_PKEY_HKDF, nullptr),
                                                                   &EVP_PKEY_CTX_free);
  // Salt and info must match the host's byte for byte, or neither side can open the other's texts.
  const std::string salt = "ormavel-remote-v1";
  const std::string info = "message-seal";
  std::size_t length = key.size();
  if (EVP_PKEY_derive_init(ctx.get()) <= 0 || EVP_PKEY_CTX_set_hkdf_md(ctx.get(), EVP_sha256()) <= 0 ||
      EVP_PKEY_CTX_set1_hkdf_salt(ctx.get(), reinterpret_cast<const unsigned char*>(salt.data()), static_cast<int>(salt.size())) <= 0 ||
      EVP_PKEY_CTX_set1_hkdf_key(ctx.get(), reinterpret_cast<const unsigned char*>(token.data()), static_cast<int>(token.size())) <= 0 ||
      EVP_PKEY_CTX_add1_hkdf_info(ctx.get(), reinterpret_cast<const unsigned char*>(info.data()), static_cast<int>(info.size())) <= 0 ||
      EVP_PKEY_derive(ctx.get(), key.data(), &length) <= 0) {
    throw std::runtime_error("HKDF failed");
  }
  return key;
}

std::string PhoneClient::seal(const std::string& plaintext) const {
  // Nonce, ciphertext, tag in that order: 2 bytes of text make 12 + 2 + 16 = 30 bytes, 40
  // characters in base64.
  std::vector<unsigned char> out(kNonce + plaintext.size() + kTag);
  RAND_bytes(out.data(), kNonce);
  Ctx ctx(EVP_CIPHER_CTX_new(), &EVP_CIPHER_CTX_free);
  int n = 0;
  EVP_EncryptInit_ex(ctx.get(), EVP_chacha20_poly1305(), nullptr, key_.data(), out.data());
  EVP_EncryptUpdate(ctx.get(), out.data() + kNonce, &n, reinterpret_cast<const unsigned char*>(plaintext.data()),
                    static_cast<int>(plaintext.size()));
  EVP_EncryptFinal_ex(ctx.get(), out.data() + kNonce + n, &n);
  // The tag can be read only once the final call is done.
  EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_AEAD_GET_TAG, kTag, out.data() + kNonce + plaintext.size());
  return b64(out);
}

std::optional<std::string> PhoneClient::open(const std::string& sealed) const {
  const auto bytes = unb64(sealed);
  // 28 bytes is the least, a sealed empty text; the check also keeps the subtraction below from
  // wrapping.
  if (!bytes || bytes->size() < kNonce + kTag) return std::nullopt;
  const std::size_t length = bytes->size() - kNonce - kTag;
  std::string plain(length, '\0');
  Ctx ctx(EVP_CIPHER_CTX_new(), &EVP_CIPHER_CTX_free);
  int n = 0;
  EVP_DecryptInit_ex(ctx.get(), EVP_chacha20_poly1305(), nullptr, key_.data(), bytes->data());
  EVP_DecryptUpdate(ctx.get(), reinterpret_cast<unsigned char*>(plain.data()), &n, bytes->data() + kNonce,
                    static_cast<int>(length));
  EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_AEAD_SET_TAG, kTag,
                      const_cast<unsigned char*>(bytes->data() + kNonce + length));
  // The tag set above is checked here; on a mismatch the text already decrypted is dropped.
  if (EVP_DecryptFinal_ex(ctx.get(), reinterpret_cast<unsigned char*>(plain.data()) + n, &n) <= 0) return std::nullopt;
  return plain;
}

std::string PhoneClient::say(const nlohmann::json& message) {
  std::string sealed = seal(message.dump());
  transport_.push_inbound(sealed);
  return sealed;
}

std::optional<nlohmann::json> PhoneClient::next(std::chrono::milliseconds timeout) {
  auto text = transport_.take_outbound(timeout);
  if (!text) return std::nullopt;
  auto plain = open(*text);
  // Throws rather than returning none, so a bad text is not taken for a timeout.
  if (!plain) throw std::runtime_error("a text from the host did not open");
  auto message = nlohmann::json::parse(*plain);
  seen_.push_back(message);
  return message;
}

std::optional<nlohmann::json> PhoneClient::next_of(const std::string& type, std::chrono::milliseconds timeout) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  while (std::chrono::steady_clock::now() < deadline) {
    // Each wait gets only what is left of the whole time: of 1000 ms with 300 used, 700. A message
    // of another type is not returned by a later call.
    auto message = next(std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now()));
    if (message && (*message)["type"] == type) return message;
  }
  return std::nullopt;
}

}  // namespace ormavel::remote::testing
