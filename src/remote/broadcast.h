#pragma once
// The hub's broadcast toward every phone: one ring of sealed texts, each sealed once for all
// peers, bounded in messages and in bytes. Each reader keeps its own position; a reader that fell
// behind the ring's start is told so and goes on from the oldest text still held.
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "remote/wakeup.h"

namespace ormavel::remote {

inline constexpr std::size_t kBroadcastMessages = 4096;
inline constexpr std::size_t kBroadcastBytes = 16 * 1024 * 1024;

struct BroadcastText {
  std::uint64_t seq = 0;
  std::optional<std::uint32_t> output_of;  ///< set on "output": the session whose bytes it carries
  std::shared_ptr<const std::string> sealed;
};

struct BroadcastRead {
  std::vector<BroadcastText> texts;
  bool lagged = false;  ///< texts were lost between the reader's position and the first one here
  bool closed = false;
};

class Broadcast {
 public:
  explicit Broadcast(std::size_t max_messages = kBroadcastMessages, std::size_t max_bytes = kBroadcastBytes)
      : max_messages_(max_messages), max_bytes_(max_bytes) {}

  /// Appends a text and wakes every subscriber; returns the text's position.
  std::uint64_t publish(std::optional<std::uint32_t> output_of, std::string sealed);

  /// Position of the next text to be published.
  [[nodiscard]] std::uint64_t end() const;

  /// A new reader, starting at end(); woken on each publish and on close.
  [[nodiscard]] std::uint64_t subscribe(const std::shared_ptr<Wakeup>& wakeup);

  /// Takes up to max_bytes of texts (at least one when any is there) from position on, and moves
  /// position past them.
  [[nodiscard]] BroadcastRead read(std::uint64_t& position, std::size_t max_bytes) const;

  /// No more texts; readers see closed once they have read everything.
  void close();

 private:
  void wake_all();

  const std::size_t max_messages_;
  const std::size_t max_bytes_;
  mutable std::mutex mutex_;
  std::deque<BroadcastText> ring_;
  std::size_t bytes_ = 0;
  std::uint64_t next_seq_ = 0;
  bool closed_ = false;
  std::vector<std::weak_ptr<Wakeup>> subscribers_;
};

}  // namespace ormavel::remote
