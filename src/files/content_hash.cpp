/*
 * Hashes a span of bytes with OpenSSL's EVP_MAC interface and formats 64-bit values as fixed-width
 * hex. The length goes into the hash before the data, and the eight output bytes are read back as
 * a little-endian number, so the result does not depend on the machine's byte order.
 */
#include "files/content_hash.h"

#include <openssl/core_names.h>
#include <openssl/evp.h>
#include <openssl/params.h>

#include <array>
#include <cstdio>
#include <memory>
#include <stdexcept>

namespace ormavel::files {
namespace {

// The two overloads let one deleter serve both unique_ptr types.
struct MacFree {
  void operator()(EVP_MAC* mac) const { EVP_MAC_free(mac); }
  void operator()(EVP_MAC_CTX* ctx) const { EVP_MAC_CTX_free(ctx); }
};

// Lowest byte first: 0x0102 becomes 02 01 followed by six zero bytes.
std::array<std::uint8_t, 8> little_endian(std::uint64_t value) {
  std::array<std::uint8_t, 8> out{};
  for (auto& byte : out) {
    byte = static_cast<std::uint8_t>(value);
    value >>= 8;
  }
  return out;
}

}  // namespace

std::uint64_t content_hash(std::span<const std::uint8_t> bytes) {
  const std::unique_ptr<EVP_MAC, MacFree> mac(EVP_MAC_fetch(nullptr, "SIPHASH", nullptr));
  if (!mac) throw std::runtime_error("SipHash is not available");
  const std::unique_ptr<EVP_MAC_CTX, MacFree> ctx(EVP_MAC_CTX_new(mac.get()));
  std::array<std::uint8_t, 16> key{};
  // The parameter array keeps pointers to these locals, so they must outlive EVP_MAC_init.
  unsigned c_rounds = 1, d_rounds = 3;
  std::size_t size = 8;
  const OSSL_PARAM params[] = {
      OSSL_PARAM_construct_size_t(OSSL_MAC_PARAM_SIZE, &size),
      OSSL_PARAM_construct_uint(OSSL_MAC_PARAM_C_ROUNDS, &c_rounds),
      OSSL_PARAM_construct_uint(OSSL_MAC_PARAM_D_ROUNDS, &d_rounds),
      OSSL_PARAM_construct_end(),
  };
  const auto count = little_endian(bytes.size());
  std::array<std::uint8_t, 8> out{};
  std::size_t out_size = 0;
  // The chain stops at the first failure, so a null ctx never reaches EVP_MAC_init.
  if (!ctx || EVP_MAC_init(ctx.get(), key.data(), key.size(), params) != 1 ||
      EVP_MAC_update(ctx.get(), count.data(), count.size()) != 1 ||
      EVP_MAC_update(ctx.get(), bytes.data(), bytes.size()) != 1 ||
      EVP_MAC_final(ctx.get(), out.data(), &out_size, out.size()) != 1 || out_size != out.size())
    throw std::runtime_error("SipHash failed");
  std::uint64_t value = 0;
  // Starts at the last byte, which leaves out[0] in the lowest eight bits.
  for (std::size_t i = out.size(); i-- > 0;) value = (value << 8) | out[i];
  return value;
}

std::string hex16(std::uint64_t value) {
  // Sixteen digits and the terminating null.
  char text[17];
  std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(value));
  return text;
}

}  // namespace ormavel::files
