// Sealing and opening remote messages (ChaCha20-Poly1305 + base64 + UTF-8 check) beside the rate of
// OpenSSL's own ChaCha20-Poly1305 on the same sizes in the same run, the limit for the library.
#include <openssl/evp.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "remote-core/sealer.h"

namespace {

using Clock = std::chrono::steady_clock;
using ormavel_remote_core::crypto::Sealer;

// Writing each round's total to a volatile makes the results count as used, so the compiler cannot
// drop the calls being timed.
volatile std::size_t sink;

// Plaintext megabytes per second over one timed round.
double round_rate(std::size_t bytes_per_call, const std::function<std::size_t()>& call) {
  std::size_t calls = 0;
  std::size_t total = 0;
  const auto start = Clock::now();
  auto now = start;
  while (now - start < std::chrono::milliseconds(60)) {
    // The clock is read once per 32 calls, which keeps its cost small beside short messages. A
    // round therefore runs slightly past 60 ms, and the rate uses the time that really passed.
    for (int i = 0; i < 32; ++i) total += call();
    calls += 32;
    now = Clock::now();
  }
  sink = total;
  // Counts the plaintext size given by the caller, not the bytes returned, so sealing and opening
  // are measured on the same scale even though sealed text is longer.
  return static_cast<double>(calls * bytes_per_call) / std::chrono::duration<double>(now - start).count() / 1e6;
}

// Best round of each, the rounds of all interleaved so that load from other programs hits them alike.
std::vector<double> best_rates(std::size_t bytes_per_call, const std::vector<std::function<std::size_t()>>& calls) {
  std::vector<double> best(calls.size(), 0.0);
  for (int round = 0; round < 25; ++round) {
    // The fastest of 25 rounds is kept, since other load can slow a round down but not speed it
    // up.
    for (std::size_t i = 0; i < calls.size(); ++i) best[i] = std::max(best[i], round_rate(bytes_per_call, calls[i]));
  }
  return best;
}

// JSON-like printable text, as the phone messages are.
std::string message_text(std::size_t size) {
  std::string text = R"({"type":"output","id":7,"data":")";
  std::uint32_t state = 12345;
  // Two bytes are kept back for the closing quote and brace, so the result has exactly the size
  // asked for, as long as that exceeds the fixed opening. The buffers in main depend on this.
  while (text.size() + 2 < size) {
    state = state * 1103515245 + 12345;
    // Bits 16 to 21 of the state choose one of 64 characters; the lowest bits of such a generator
    // repeat after short periods.
    text.push_back("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/"[(state >> 16) & 63]);
  }
  return text + "\"}";
}

// Holds one context and one fetched cipher for all calls, so the timings leave out allocation and
// algorithm lookup. The fixed key and nonce are fit for measuring alone: real messages need a new
// nonce each time.
struct OpenSslAead {
  EVP_CIPHER_CTX* context = EVP_CIPHER_CTX_new();
  EVP_CIPHER* cipher = EVP_CIPHER_fetch(nullptr, "ChaCha20-Poly1305", nullptr);
  std::array<std::uint8_t, 32> key{1, 2, 3};
  std::array<std::uint8_t, 12> nonce{4, 5, 6};
  ~OpenSslAead() {
    EVP_CIPHER_free(cipher);
    EVP_CIPHER_CTX_free(context);
  }

  // Key and nonce set per message, as every sealed message needs.
  std::size_t seal(const std::string& text, std::vector<std::uint8_t>& out) {
    // out must have room for the text and 16 more bytes: the ciphertext is as long as the text and
    // the tag follows it. 1,024 bytes of text fill 1,040.
    int size = 0, final_size = 0;
    EVP_EncryptInit_ex2(context, cipher, key.data(), nonce.data(), nullptr);
    EVP_EncryptUpdate(context, out.data(), &size, reinterpret_cast<const std::uint8_t*>(text.data()),
                      static_cast<int>(text.size()));
    EVP_EncryptFinal_ex(context, out.data() + size, &final_size);
    EVP_CIPHER_CTX_ctrl(context, EVP_CTRL_AEAD_GET_TAG, 16, out.data() + text.size());
    return out[0];
  }

  bool open(const std::vector<std::uint8_t>& sealed, std::vector<std::uint8_t>& out) {
    int size = 0, final_size = 0;
    // Undoes the layout of seal: the last 16 bytes are the tag and the rest is ciphertext. The
    // input must hold at least those 16 bytes.
    const int ciphertext_size = static_cast<int>(sealed.size() - 16);
    std::array<std::uint8_t, 16> tag;
    std::copy(sealed.end() - 16, sealed.end(), tag.begin());
    EVP_DecryptInit_ex2(context, cipher, key.data(), nonce.data(), nullptr);
    EVP_DecryptUpdate(context, out.data(), &size, sealed.data(), ciphertext_size);
    EVP_CIPHER_CTX_ctrl(context, EVP_CTRL_AEAD_SET_TAG, 16, tag.data());
    // The tag is checked in this final step, so the plaintext already written to out may be used
    // only when this returns true.
    return EVP_DecryptFinal_ex(context, out.data() + size, &final_size) == 1;
  }
};

}  // namespace

int main() {
  const Sealer sealer = Sealer::from_token("Q7xV2mN9pL4sT8rK1wB6yH3jD5fG0cZe");
  OpenSslAead openssl;
  std::printf("%-8s %14s %14s %16s %16s %8s %8s\n", "text", "seal MB/s", "open MB/s", "OpenSSL seal", "OpenSSL open",
              "seal %", "open %");
  for (const std::size_t size : {std::size_t{1024}, std::size_t{16 * 1024}}) {
    const std::string text = message_text(size);
    const std::string sealed = sealer.seal(text);
    // Both implementations must complete a round trip before they are timed, so a broken one ends
    // the run instead of giving a meaningless rate.
    if (sealer.open(sealed) != text) return 1;
    std::vector<std::uint8_t> raw_sealed(size + 16), raw_plain(size);
    openssl.seal(text, raw_sealed);
    if (!openssl.open(raw_sealed, raw_plain)) return 1;

    const auto rates =
        best_rates(size, {
                             [&] { return sealer.seal(text).size(); },
                             [&] { return sealer.open(sealed)->size(); },
                             [&] { return openssl.seal(text, raw_sealed); },
                             [&] { return static_cast<std::size_t>(openssl.open(raw_sealed, raw_plain)); },
                         });
    // The order follows the list of calls above; moving an entry there would put a rate under the
    // wrong heading.
    const double seal = rates[0], open = rates[1], limit_seal = rates[2], limit_open = rates[3];
    std::printf("%-8s %14.0f %14.0f %16.0f %16.0f %7.0f%% %7.0f%%\n", size == 1024 ? "1 KiB" : "16 KiB", seal, open,
                limit_seal, limit_open, 100 * seal / limit_seal, 100 * open / limit_open);
  }
  std::printf("MB/s of plaintext; ours include the random nonce, base64 and (open) the UTF-8 check.\n");
  return 0;
}
