#pragma once
// The JSON text frames of the browser bridge.
//   page -> core: {"id":N,"cmd":"name","args":{...}}  or  {"focus":true|false}
//                 or  {"ack":[session id, bytes parsed]}  or  {"ping":N}
//   core -> page: {"pong":N} for each ping, at once
//   core -> page: {"id":N,"ok":true,"value":V}  /  {"id":N,"ok":false,"error":"message"}
//                 {"event":"name","payload":P}
// and one binary frame: a session's output, [u32 little-endian session id][the raw bytes].
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <variant>

#include "host/bridge.h"

namespace ormavel::host {

struct PageCall {
  Json id;
  std::string command;
  Json args;  ///< always an object
};

struct FocusReport {
  bool focused = false;
};

/// The page has parsed this many more bytes of a session's output.
struct OutputAck {
  std::uint32_t id = 0;
  std::uint64_t bytes = 0;
};

/// The page checks that the core still answers.
struct Ping {
  std::uint64_t n = 0;
};

/// A frame the page should not have sent; `id` is set when the frame named one, so it can be answered.
struct BadFrame {
  Json id;
  std::string reason;
};

using PageFrame = std::variant<PageCall, FocusReport, OutputAck, Ping, BadFrame>;

[[nodiscard]] PageFrame parse_page_frame(std::string_view text);

[[nodiscard]] std::string reply_frame(const Json& id, bool ok, const Json& value);
[[nodiscard]] std::string error_frame(const Json& id, std::string_view message);
[[nodiscard]] std::string event_frame(std::string_view event, const Json& payload);
[[nodiscard]] std::string pong_frame(std::uint64_t n);
[[nodiscard]] std::string output_frame(std::uint32_t id, std::span<const std::uint8_t> bytes);

}  // namespace ormavel::host
