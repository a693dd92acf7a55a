#pragma once
// What the peer loop and the remote commands reach of the rest of the program: the hub, the
// windows' events, the sessions, a place to run tasks, and the waits (settings, so tests may
// shorten them).
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string_view>

#include <nlohmann/json.hpp>

#include "remote/hub.h"

namespace ormavel::remote {

struct PeerTimings {
  /// A phone silent this long gives back the sizes it set.
  std::chrono::milliseconds idle_give_back{45000};
  /// How long a snapshot waits for the page before falling back to the replay buffer.
  std::chrono::milliseconds snapshot_wait{1500};
  /// A phone whose texts do not open with the run's key within this time is let go uncounted.
  std::chrono::milliseconds first_text_wait{10000};
  /// The peer loop looks around this often when nothing wakes it.
  std::chrono::milliseconds longest_wait{1000};
};

struct RemoteApp {
  std::shared_ptr<RemoteHub> hub;
  /// An event to every window; failures are ignored.
  std::function<void(std::string_view event, const nlohmann::json& payload)> emit;
  /// Input typed into a session; the result is not reported.
  std::function<void(std::uint32_t id, std::span<const std::uint8_t> bytes)> write;
  /// A session's terminal size, without telling the hub.
  std::function<void(std::uint32_t id, std::uint16_t rows, std::uint16_t cols)> resize;
  /// Runs a task that may outlive the peer that started it.
  std::function<void(std::function<void()>)> spawn;
  PeerTimings timings;
  /// Bytes of sealed texts the broadcast holds for phones that fall behind.
  std::size_t broadcast_bytes = kBroadcastBytes;
};

}  // namespace ormavel::remote
