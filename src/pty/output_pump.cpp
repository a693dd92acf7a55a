#include "pty/output_pump.h"

namespace ormavel::pty {

void run_output_pump(OutputChannel& channel, const std::function<void(std::span<const std::uint8_t>)>& send,
                     const BatchLimits& limits) {
  using Took = OutputChannel::Took;
  OutputChannel::Chunk batch;
  batch.reserve(2 * limits.bytes);  // reused for every batch
  for (;;) {
    batch.clear();
    if (channel.take(batch, limits.bytes, {}) == Took::ended) return;
    const auto start = OutputChannel::Clock::now();
    for (;;) {
      // Sent once full, once old when more arrives, or after a quiet spell since the latest read.
      const auto quiet_from = channel.last_push() + limits.quiet;
      const auto now = OutputChannel::Clock::now();
      if (batch.size() >= limits.bytes || now - start >= limits.age || now >= quiet_from) break;
      const OutputChannel::WakeWhen when{&quiet_from, limits.bytes - batch.size(), start + limits.age};
      if (channel.take(batch, limits.bytes, when) == Took::ended) {
        if (!batch.empty()) send(batch);
        return;
      }
    }
    send(batch);
  }
}

}  // namespace ormavel::pty
