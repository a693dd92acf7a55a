#pragma once
// What the session code tells remote access: sessions starting and resizing, each output batch,
// and the end of a session's output. Set once at start-up; unset, nobody is told.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <utility>

namespace ormavel::pty {

class SessionObserver {
 public:
  virtual ~SessionObserver() = default;
  /// size is (columns, rows).
  virtual void upsert_session(std::uint32_t id, std::optional<std::string> title,
                              std::optional<std::pair<std::uint16_t, std::uint16_t>> size) = 0;
  /// Called by the output pump before the batch goes to the page; must return quickly.
  virtual void push_output(std::uint32_t id, std::span<const std::uint8_t> bytes) = 0;
  virtual void remove_session(std::uint32_t id) = 0;
};

}  // namespace ormavel::pty
