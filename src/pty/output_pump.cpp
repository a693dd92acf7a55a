#include "pty/output_pump.h"

namespace ormavel::pty {

void run_output_pump(OutputChannel& channel, const std::function<void(std::span<const std::uint8_t>)>& send) {
  using Took = OutputChannel::Took;
  OutputChannel::Chunk batch;
  batch.reserve(2 * kBatchBytes);  // reused for every batch
  for (;;) {
    batch.clear();
    if (channel.take(batch, kBatchBytes, nullptr) == Took::ended) return;
    const auto start = OutputChannel::Clock::now();
    for (;;) {
      const auto now = OutputChannel::Clock::now();
      if (batch.size() >= kBatchBytes || now - start >= kBatchAge) break;
      const auto quiet_until = now + kBatchQuiet;
      const Took took = channel.take(batch, kBatchBytes, &quiet_until);
      if (took == Took::timed_out) break;
      if (took == Took::ended) {
        send(batch);
        return;
      }
    }
    send(batch);
  }
}

}  // namespace ormavel::pty
