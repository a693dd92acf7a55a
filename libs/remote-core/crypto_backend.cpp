/*
 * Provides random bytes, key derivation and authenticated encryption through OpenSSL's EVP and
 * RAND calls. The algorithms are fetched once per process, while the cipher context and the block
 * of public random bytes belong to each thread. Key derivation and the cipher functions report
 * failure as false, but a failing random generator stops the program, so its callers have no error
 * to handle.
 */
#include "remote-core/crypto_backend.h"

#include <openssl/core_names.h>
#include <openssl/evp.h>
#include <openssl/kdf.h>
#include <openssl/params.h>
#include <openssl/rand.h>
#include <pthread.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <climits>
#include <cstring>
#include <memory>

#include "remote-core/broken_invariant.h"

namespace ormavel_remote_core::crypto::backend {
namespace {

struct CipherContextFree {
  void operator()(EVP_CIPHER_CTX* context) const { EVP_CIPHER_CTX_free(context); }
};
struct KdfContextFree {
  void operator()(EVP_KDF_CTX* context) const { EVP_KDF_CTX_free(context); }
};

// Fetched once: an implicit fetch on every message costs more than sealing a short one.
const EVP_CIPHER* chacha20_poly1305() {
  // Initialising a function-local static is thread-safe, so threads sealing their first messages
  // together still fetch once.
  static EVP_CIPHER* const cipher = EVP_CIPHER_fetch(nullptr, "ChaCha20-Poly1305", nullptr);
  return cipher;
}

EVP_KDF* hkdf() {
  static EVP_KDF* const kdf = EVP_KDF_fetch(nullptr, "HKDF", nullptr);
  return kdf;
}

// One context per thread, re-keyed for every message, so sealing needs no lock and no allocation.
EVP_CIPHER_CTX* thread_cipher_context() {
  thread_local const std::unique_ptr<EVP_CIPHER_CTX, CipherContextFree> context{EVP_CIPHER_CTX_new()};
  return context.get();
}

// EVP takes int lengths; larger inputs go through in pieces.
bool update(EVP_CIPHER_CTX* context, std::span<const std::uint8_t> in, std::uint8_t* out) {
  // 2^30 fits an int: 2.5 GiB goes through as 1, 1 and 0.5 GiB. Empty input skips the loop and
  // succeeds.
  constexpr std::size_t piece = std::size_t{1} << 30;
  for (std::size_t done = 0; done < in.size();) {
    const int size = static_cast<int>(std::min(piece, in.size() - done));
    int written = 0;
    // A null output tells EVP that the input is associated data, so null is passed on as it is.
    // For text, this stream cipher writes as many bytes as it reads, so one offset serves both
    // sides.
    if (EVP_CipherUpdate(context, out ? out + done : nullptr, &written, in.data() + done, size) != 1) return false;
    done += static_cast<std::size_t>(size);
  }
  return true;
}

// OpenSSL reads but does not write these parameters; an empty one still needs a valid pointer.
void* param_bytes(std::span<const std::uint8_t> bytes) {
  static const std::uint8_t none = 0;
  return const_cast<std::uint8_t*>(bytes.empty() ? &none : bytes.data());
}

// Counts forks in this process's line; a block filled under another count belongs to the parent.
std::atomic<unsigned> fork_count{0};

// Runs in the child only, where the forking thread is the sole one, so relaxed order is enough.
void count_fork_in_child() { fork_count.fetch_add(1, std::memory_order_relaxed); }

struct PublicRandomBlock {
  std::array<std::uint8_t, 4096> bytes;
  // Starting at the full size marks the block as empty, so the first request fills it.
  std::size_t used = bytes.size();
  unsigned fork_count = 0;
};

}  // namespace

void fill_random(std::span<std::uint8_t> out) {
  constexpr std::size_t piece = INT_MAX;
  for (std::size_t done = 0; done < out.size();) {
    const std::size_t size = std::min(piece, out.size() - done);
    // Stops here rather than return with the buffer partly unfilled, since callers get no result
    // to check.
    if (RAND_bytes(out.data() + done, static_cast<int>(size)) != 1) broken_invariant("OS の乱数源が使えない");
    done += size;
  }
}

void fill_public_random(std::span<std::uint8_t> out) {
  // Registered once, on the first call and before any block is filled, so every fork that could
  // copy a block is counted.
  [[maybe_unused]] static const int fork_watch = pthread_atfork(nullptr, nullptr, count_fork_in_child);
  thread_local PublicRandomBlock block;
  const unsigned forks = fork_count.load(std::memory_order_relaxed);
  // In a forked child the count has moved on, say from 0 to 1, while the copied block still says
  // 0. Marking it used up forces a refill before a byte is handed out.
  if (block.fork_count != forks) {
    block.fork_count = forks;
    block.used = block.bytes.size();
  }
  while (!out.empty()) {
    if (block.used == block.bytes.size()) {
      fill_random(block.bytes);
      block.used = 0;
    }
    // A request may span two blocks. After 341 nonces of 12 bytes, 4092 are used: the next one
    // takes the last 4, refills, and takes 8 more.
    const std::size_t size = std::min(out.size(), block.bytes.size() - block.used);
    std::memcpy(out.data(), block.bytes.data() + block.used, size);
    block.used += size;
    out = out.subspan(size);
  }
}

bool hkdf_sha256(std::span<const std::uint8_t> input_key, std::span<const std::uint8_t> salt,
                 std::span<const std::uint8_t> info, std::span<std::uint8_t> out) {
  const std::unique_ptr<EVP_KDF_CTX, KdfContextFree> context{EVP_KDF_CTX_new(hkdf())};
  if (!context) return false;
  // A writable array, because the parameter constructor takes a non-const char pointer; length 0
  // there makes OpenSSL measure the string.
  char digest[] = "SHA256";
  const OSSL_PARAM params[] = {
      OSSL_PARAM_construct_utf8_string(OSSL_KDF_PARAM_DIGEST, digest, 0),
      OSSL_PARAM_construct_octet_string(OSSL_KDF_PARAM_KEY, param_bytes(input_key), input_key.size()),
      OSSL_PARAM_construct_octet_string(OSSL_KDF_PARAM_SALT, param_bytes(salt), salt.size()),
      OSSL_PARAM_construct_octet_string(OSSL_KDF_PARAM_INFO, param_bytes(info), info.size()),
      OSSL_PARAM_construct_end(),
  };
  return EVP_KDF_derive(context.get(), out.data(), out.size(), params) == 1;
}

bool chacha20_poly1305_seal(std::span<const std::uint8_t, key_size> key,
                            std::span<const std::uint8_t, nonce_size> nonce,
                            std::span<const std::uint8_t> associated_data, std::span<const std::uint8_t> plaintext,
                            std::span<std::uint8_t> out) {
  // EVP gets bare pointers and cannot see where out ends, so the size must be settled before
  // anything is written.
  if (out.size() != plaintext.size() + tag_size) return false;
  EVP_CIPHER_CTX* const context = thread_cipher_context();
  int final_size = 0;
  // The order is fixed: setting key and nonce restarts the thread's context, associated data goes
  // before the text, and the tag can be read only after the final step.
  return context && EVP_EncryptInit_ex2(context, chacha20_poly1305(), key.data(), nonce.data(), nullptr) == 1 &&
         update(context, associated_data, nullptr) && update(context, plaintext, out.data()) &&
         EVP_EncryptFinal_ex(context, out.data() + plaintext.size(), &final_size) == 1 &&
         EVP_CIPHER_CTX_ctrl(context, EVP_CTRL_AEAD_GET_TAG, tag_size, out.data() + plaintext.size()) == 1;
}

bool chacha20_poly1305_open(std::span<const std::uint8_t, key_size> key,
                            std::span<const std::uint8_t, nonce_size> nonce,
                            std::span<const std::uint8_t> associated_data, std::span<const std::uint8_t> sealed,
                            std::span<std::uint8_t> out) {
  // Testing for a whole tag first keeps the subtraction from wrapping.
  if (sealed.size() < tag_size || out.size() != sealed.size() - tag_size) return false;
  const auto ciphertext = sealed.first(out.size());
  std::array<std::uint8_t, tag_size> tag;
  // Copied because the control call takes a non-const pointer, while sealed is read-only.
  std::copy(sealed.end() - tag_size, sealed.end(), tag.begin());
  EVP_CIPHER_CTX* const context = thread_cipher_context();
  int final_size = 0;
  // Decrypted bytes reach out before the final step compares the tag, so out must not be used
  // unless the whole chain returns true.
  return context && EVP_DecryptInit_ex2(context, chacha20_poly1305(), key.data(), nonce.data(), nullptr) == 1 &&
         update(context, associated_data, nullptr) && update(context, ciphertext, out.data()) &&
         EVP_CIPHER_CTX_ctrl(context, EVP_CTRL_AEAD_SET_TAG, tag_size, tag.data()) == 1 &&
         EVP_DecryptFinal_ex(context, out.data() + out.size(), &final_size) == 1;
}

}  // namespace ormavel_remote_core::crypto::backend
