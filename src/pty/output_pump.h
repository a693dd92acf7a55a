#pragma once
// Gathers one session's output into batches, so a busy shell makes one event per 16-20 ms or per
// 256 KiB rather than one per read, and a lone echo still leaves 4 ms after it arrived. Each event
// costs the page a message, a dispatch and an acknowledgement whatever its size: with 64 KiB
// batches that overhead cost a flood about a quarter of its rate to the screen.
#include <chrono>
#include <cstdint>
#include <functional>
#include <span>

#include "pty/output_channel.h"

namespace ormavel::pty {

inline constexpr std::size_t kBatchBytes = 256u << 10;
inline constexpr auto kBatchAge = std::chrono::milliseconds(16);
inline constexpr auto kBatchQuiet = std::chrono::milliseconds(4);

/// What ends a batch: its size, its age when more arrives, or quiet since the latest read.
struct BatchLimits {
  std::size_t bytes = kBatchBytes;
  OutputChannel::Clock::duration age = kBatchAge;
  OutputChannel::Clock::duration quiet = kBatchQuiet;
};

/// The output_pump thread's loop: hands every batch (never empty) to send, in the order of the
/// bytes, and returns once the channel has ended and everything in it has been sent.
void run_output_pump(OutputChannel& channel, const std::function<void(std::span<const std::uint8_t>)>& send,
                     const BatchLimits& limits = {});

}  // namespace ormavel::pty
