/*
 * Checks the pump and its channel with real threads and the real clock. RecordingPump runs the
 * loop on its own thread and keeps a copy of each batch; a test pushes chunks, ends the channel
 * and compares what arrived. The channel tests call take directly, to see when it wakes the reader
 * and when it stays asleep.
 */
#include "pty/output_pump.h"

#include <atomic>
#include <mutex>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "base/testing/eventually.h"

namespace ormavel::pty {
namespace {

using namespace std::chrono_literals;
using Chunk = OutputChannel::Chunk;
using base::testing::eventually;

/// A pump on its own thread that records every batch it sends.
class RecordingPump {
 public:
  explicit RecordingPump(OutputChannel& channel, BatchLimits limits = {})
      : channel_(channel), thread_([this, &channel, limits] {
          run_output_pump(
              channel,
              [this](std::span<const std::uint8_t> batch) {
                std::lock_guard lock(mutex_);
                batches_.emplace_back(batch.begin(), batch.end());
              },
              limits);
        }) {}
  std::size_t sent() {
    std::lock_guard lock(mutex_);
    return batches_.size();
  }
  // Returns only once the pump's loop has ended, so the channel must be ended first. After the
  // join nobody else touches the list, and it is read without the lock.
  std::vector<Chunk> finish() {
    thread_.join();
    return batches_;
  }
  ~RecordingPump() {
    if (!thread_.joinable()) return;  // a check gave up before the end
    // Without an end the loop would go on waiting and the join would never return.
    channel_.end();
    thread_.join();
  }

 private:
  OutputChannel& channel_;
  std::mutex mutex_;
  std::vector<Chunk> batches_;
  // Declared last, so the mutex and the list exist before the thread can use them.
  std::thread thread_;
};

// Values count up and wrap past 255: bytes(3, 254) holds 254, 255, 0.
Chunk bytes(std::size_t size, std::uint8_t first) {
  Chunk chunk(size);
  for (std::size_t i = 0; i < size; ++i) chunk[i] = static_cast<std::uint8_t>(first + i);
  return chunk;
}

TEST(OutputPump, ABurstComesInOrderInBatchesOfAtMost64KiBPlusOneChunk) {
  OutputChannel channel(64u << 20, {});
  Chunk sent;
  for (int i = 0; i < 256; ++i) {
    // Sizes vary from 1 to 8192 bytes: i = 9 gives 1 + 8793 % 8192 = 602.
    Chunk chunk = bytes(1 + (i * 977) % 8192, static_cast<std::uint8_t>(i));
    sent.insert(sent.end(), chunk.begin(), chunk.end());
    channel.push(std::move(chunk));
  }
  RecordingPump pump(channel);
  channel.end();
  Chunk received;
  for (const auto& batch : pump.finish()) {
    EXPECT_FALSE(batch.empty());
    // The last chunk is added while the batch is still short of kBatchBytes, so the largest
    // possible batch is 262143 + 8192 = 270335 bytes, one below this bound.
    EXPECT_LT(batch.size(), kBatchBytes + 8192);
    received.insert(received.end(), batch.begin(), batch.end());
  }
  EXPECT_EQ(received, sent);
}

// Each test lets only the rule it checks end a batch, so a slow machine cannot pass it by another.
constexpr auto kNever = std::chrono::hours(1);

TEST(OutputPump, QuietEndsABatchAndTheLastBytesGoOutBeforeTheEnd) {
  OutputChannel channel(1u << 20, {});
  // Fifteen bytes cannot fill a batch and the age is an hour, so only quiet can send each line.
  RecordingPump pump(channel, {.age = kNever});
  for (std::size_t line = 0; line < 3; ++line) {
    channel.push(bytes(15, static_cast<std::uint8_t>(line)));
    ASSERT_TRUE(eventually([&] { return pump.sent() == line + 1; })) << "line " << line << " still held";
  }
  channel.push(bytes(7, 0));
  channel.end();
  const auto batches = pump.finish();
  ASSERT_EQ(batches.size(), 4u);
  for (int line = 0; line < 3; ++line) EXPECT_EQ(batches[line].size(), 15u);
  EXPECT_EQ(batches[3].size(), 7u);
}

TEST(OutputPump, AStreamThatNeverPausesIsStillCutByAge) {
  OutputChannel channel(1u << 20, {});
  RecordingPump pump(channel, {.quiet = kNever});
  std::size_t sent = 0;
  // 16 bytes every 10 ms would take minutes to fill a batch: only age ends these.
  const bool cut = eventually([&] {
    channel.push(bytes(16, 0));
    sent += 16;
    return pump.sent() >= 5;
  });
  channel.end();
  const auto batches = pump.finish();
  EXPECT_TRUE(cut) << batches.size() << " batches of " << sent << " bytes";
  // Where the cuts fall depends on timing, so only the total is compared.
  std::size_t received = 0;
  for (const auto& batch : batches) received += batch.size();
  EXPECT_EQ(received, sent);
}

TEST(OutputChannel, AFullChannelStopsTheReaderUntilThePumpHasTakenHalf) {
  std::atomic<int> room_calls{0};
  OutputChannel channel(1000, [&] { ++room_calls; });
  EXPECT_TRUE(channel.has_room());
  channel.push(bytes(600, 0));
  channel.push(bytes(600, 0));
  EXPECT_FALSE(channel.has_room());
  Chunk batch;
  // A deadline that has already passed keeps the takes below from blocking.
  const auto now = OutputChannel::Clock::now();
  EXPECT_EQ(channel.take(batch, 1, {&now}), OutputChannel::Took::chunks);  // one chunk: 600 left
  EXPECT_EQ(room_calls, 0);
  // The first take left 600 bytes, more than half of 1000, so the reader stayed stopped. This one
  // leaves 0 and calls it once; the batch grows from 600 to 1200 because take appends.
  EXPECT_EQ(channel.take(batch, 10000, {&now}), OutputChannel::Took::chunks);
  EXPECT_EQ(room_calls, 1);
  EXPECT_TRUE(channel.has_room());
  EXPECT_EQ(batch.size(), 1200u);
  EXPECT_EQ(channel.take(batch, 10000, {&now}), OutputChannel::Took::timed_out);
  channel.end();
  EXPECT_EQ(channel.take(batch, 10000, {}), OutputChannel::Took::ended);
}

TEST(OutputChannel, APumpWaitingForAFullBatchIsNotWokenBySmallReads) {
  OutputChannel channel(1u << 20, {});
  std::atomic<bool> woke{false};
  std::thread pump([&] {
    Chunk batch;
    // With no deadline and chunk_after at its maximum, only 100 pending bytes or the end can
    // finish this wait: nine pushes make 90, the tenth makes 100.
    channel.take(batch, 100, {nullptr, 100});
    woke = true;
  });
  for (int i = 0; i < 9; ++i) channel.push(bytes(10, 0));
  std::this_thread::sleep_for(50ms);
  EXPECT_FALSE(woke);
  channel.push(bytes(10, 0));
  pump.join();
  EXPECT_EQ(channel.pending(), 0u);
}

}  // namespace
}  // namespace ormavel::pty
