/*
 * Turns a page's JSON text into one typed frame and builds the frames sent back. Parsing reports
 * malformed input as a BadFrame value, so the caller handles each outcome through the variant.
 * Calls are tried last, after the frames recognised by a single key.
 */
#include "host/browser_host_frames.h"

#include <algorithm>
#include <cstdint>

namespace ormavel::host {
namespace {

/// Invalid UTF-8 in a value (raw terminal bytes, say) becomes U+FFFD instead of failing the frame.
std::string to_text(const Json& frame) { return frame.dump(-1, ' ', false, Json::error_handler_t::replace); }

/// More than a page could hold between two acknowledgements.
constexpr std::uint64_t kMaxAckBytes = std::uint64_t{1} << 40;

}  // namespace

PageFrame parse_page_frame(std::string_view text) {
  // With exceptions off, bad JSON yields a discarded value, which is not an object and so falls
  // into the next check.
  Json frame = Json::parse(text, nullptr, false);
  if (!frame.is_object()) return BadFrame{nullptr, "frame is not a JSON object"};

  // The first key found decides: a frame with both "focus" and "id" is a focus report, and its id
  // is ignored.
  if (auto focus = frame.find("focus"); focus != frame.end()) {
    if (!focus->is_boolean()) return BadFrame{nullptr, "focus is not a boolean"};
    return FocusReport{focus->get<bool>()};
  }

  if (auto ack = frame.find("ack"); ack != frame.end()) {
    // Counts past what a page can have been sent are refused rather than clamped.
    if (!ack->is_array() || ack->size() != 2 || !(*ack)[0].is_number_unsigned() || !(*ack)[1].is_number_unsigned())
      return BadFrame{nullptr, "ack is not [id, bytes]"};
    // Read at 64 bits so that 4294967296 is seen as too large instead of being narrowed to 0.
    const auto id = (*ack)[0].get<std::uint64_t>();
    const auto bytes = (*ack)[1].get<std::uint64_t>();
    if (id > UINT32_MAX || bytes > kMaxAckBytes) return BadFrame{nullptr, "ack out of range"};
    return OutputAck{static_cast<std::uint32_t>(id), bytes};
  }

  if (auto ping = frame.find("ping"); ping != frame.end()) {
    if (!ping->is_number_unsigned()) return BadFrame{nullptr, "ping is not a count"};
    return Ping{ping->get<std::uint64_t>()};
  }

  auto id = frame.find("id");
  if (id == frame.end() || !id->is_number_integer()) return BadFrame{nullptr, "call without an integer id"};
  auto cmd = frame.find("cmd");
  // From here the id is known and goes into the BadFrame, so the caller can answer the failed
  // call.
  if (cmd == frame.end() || !cmd->is_string()) return BadFrame{*id, "call without a command name"};
  Json args = frame.value("args", Json::object());
  // A null args counts as absent, which keeps PageCall::args an object.
  if (args.is_null()) args = Json::object();
  if (!args.is_object()) return BadFrame{*id, "args is not an object"};
  return PageCall{*id, cmd->get<std::string>(), std::move(args)};
}

std::string reply_frame(const Json& id, bool ok, const Json& value) {
  if (!ok) return to_text({{"id", id}, {"ok", false}, {"error", value}});
  return to_text({{"id", id}, {"ok", true}, {"value", value}});
}

std::string error_frame(const Json& id, std::string_view message) { return reply_frame(id, false, Json(message)); }

std::string event_frame(std::string_view event, const Json& payload) {
  return to_text({{"event", event}, {"payload", payload}});
}

std::string pong_frame(std::uint64_t n) { return to_text({{"pong", n}}); }

std::string output_frame(std::uint32_t id, std::span<const std::uint8_t> bytes) {
  std::string frame(4 + bytes.size(), '\0');
  // Lowest byte first: id 258 is 0x0102 and gives 02 01 00 00.
  for (int i = 0; i < 4; ++i) frame[static_cast<std::size_t>(i)] = static_cast<char>((id >> (8 * i)) & 0xff);
  std::copy(bytes.begin(), bytes.end(), frame.begin() + 4);
  return frame;
}

}  // namespace ormavel::host
