#pragma once
// The messages that cross the daemon socket: requests from the application, events from the daemon.
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

namespace ormavel::daemon_core {

inline constexpr std::uint32_t kProtocolVersion = 1;

/// One variable given to a new session's shell: name, then value.
using EnvPair = std::pair<std::string, std::string>;

/// One live session as "sessions" reports it.
struct SessionInfo {
  std::string key;
  std::string cwd;
  std::uint64_t started_at = 0;
  std::uint32_t pid = 0;
  bool operator==(const SessionInfo&) const = default;
};

namespace request {
struct Hello {
  std::uint32_t version = kProtocolVersion;
  bool operator==(const Hello&) const = default;
};
struct Attach {
  std::string key;
  std::optional<std::string> cwd;
  std::uint16_t cols = 0;
  std::uint16_t rows = 0;
  std::vector<EnvPair> env;
  bool operator==(const Attach&) const = default;
};
struct Write {
  std::string key;
  std::string data_base64;
  bool operator==(const Write&) const = default;
};
struct Resize {
  std::string key;
  std::uint16_t cols = 0;
  std::uint16_t rows = 0;
  bool operator==(const Resize&) const = default;
};
struct Close {
  std::string key;
  bool operator==(const Close&) const = default;
};
struct List {
  bool operator==(const List&) const = default;
};
struct Shutdown {
  bool operator==(const Shutdown&) const = default;
};
}  // namespace request

using Request = std::variant<request::Hello, request::Attach, request::Write, request::Resize, request::Close,
                             request::List, request::Shutdown>;

namespace event {
struct Hello {
  std::uint32_t version = kProtocolVersion;
  std::uint32_t pid = 0;
  bool operator==(const Hello&) const = default;
};
/// `instance` numbers each session the daemon starts, so a client can tell a restarted key's
/// new shell from the old one's late events; written after the other fields, read as 0 when absent.
struct Attached {
  std::string key;
  bool resumed = false;
  std::string replay_base64;
  std::string cwd;
  std::uint32_t pid = 0;
  std::uint64_t instance = 0;
  bool operator==(const Attached&) const = default;
};
struct Output {
  std::string key;
  std::string data_base64;
  bool operator==(const Output&) const = default;
};
struct Exited {
  std::string key;
  std::uint64_t instance = 0;
  bool operator==(const Exited&) const = default;
};
struct Sessions {
  std::vector<SessionInfo> keys;
  bool operator==(const Sessions&) const = default;
};
struct Error {
  std::string message;
  bool operator==(const Error&) const = default;
};
}  // namespace event

using Event = std::variant<event::Hello, event::Attached, event::Output, event::Exited, event::Sessions, event::Error>;

}  // namespace ormavel::daemon_core
