// Outside bytes that reach remote access: relay frames and sealed texts (with their base64).
// Run longer by hand: remote_core_fuzz -max_total_time=600 -max_len=4096
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "codec/base64.h"
#include "remote-core/host_inbound.h"
#include "remote-core/sealer.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);

  (void)ormavel_remote_core::relay::parse_host_inbound(text);

  static const auto sealer = ormavel_remote_core::crypto::Sealer::from_token("Q7xV2mN9pL4sT8rK1wB6yH3jD5fG0cZe");
  if (const auto opened = sealer.open(text)) {
    // Only a real sealed text (a seed) opens; its plaintext must survive sealing again.
    if (sealer.open(sealer.seal(*opened)) != opened) std::abort();
  }

  // Canonical decoding: whatever decodes must encode back to the very same text.
  if (const auto bytes = ormavel::codec::base64_decode(text)) {
    if (ormavel::codec::base64_encode(*bytes) != text) std::abort();
  }
  return 0;
}
