#include "pty/output_pump.h"

namespace ormavel::pty {

void run_output_pump(OutputChannel& channel, const std::function<void(std::span<const std::uint8_t>)>& send) {
  using Took = OutputChannel::Took;
  OutputChannel::Chunk batch;
  batch.reserve(2 * kBatchBytes);  // reused for every batch
  for (;;) {
    batch.clear();
    if (channel.take(batch, kBatchBytes, {}) == Took::ended) return;
    const auto start = OutputChannel::Clock::now();
    for (;;) {
      // Sent once full, once old when more arrives, or after a quiet spell since the latest read.
      const auto quiet_from = channel.last_push() + kBatchQuiet;
      const auto now = OutputChannel::Clock::now();
      if (batch.size() >= kBatchBytes || now - start >= kBatchAge || now >= quiet_from) break;
      const OutputChannel::WakeWhen when{&quiet_from, kBatchBytes - batch.size(), start + kBatchAge};
      if (channel.take(batch, kBatchBytes, when) == Took::ended) {
        if (!batch.empty()) send(batch);
        return;
      }
    }
    send(batch);
  }
}

}  // namespace ormavel::pty
