#include "host/browser_host_frames.h"

namespace ormavel::host {
namespace {

/// Invalid UTF-8 in a value (raw terminal bytes, say) becomes U+FFFD instead of failing the frame.
std::string to_text(const Json& frame) { return frame.dump(-1, ' ', false, Json::error_handler_t::replace); }

}  // namespace

PageFrame parse_page_frame(std::string_view text) {
  Json frame = Json::parse(text, nullptr, false);
  if (!frame.is_object()) return BadFrame{nullptr, "frame is not a JSON object"};

  if (auto focus = frame.find("focus"); focus != frame.end()) {
    if (!focus->is_boolean()) return BadFrame{nullptr, "focus is not a boolean"};
    return FocusReport{focus->get<bool>()};
  }

  auto id = frame.find("id");
  if (id == frame.end() || !id->is_number_integer()) return BadFrame{nullptr, "call without an integer id"};
  auto cmd = frame.find("cmd");
  if (cmd == frame.end() || !cmd->is_string()) return BadFrame{*id, "call without a command name"};
  Json args = frame.value("args", Json::object());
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

}  // namespace ormavel::host
