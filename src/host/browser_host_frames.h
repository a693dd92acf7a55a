#pragma once
// The JSON text frames of the browser bridge.
//   page -> core: {"id":N,"cmd":"name","args":{...}}  or  {"focus":true|false}
//   core -> page: {"id":N,"ok":true,"value":V}  /  {"id":N,"ok":false,"error":"message"}
//                 {"event":"name","payload":P}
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

/// A frame the page should not have sent; `id` is set when the frame named one, so it can be answered.
struct BadFrame {
  Json id;
  std::string reason;
};

using PageFrame = std::variant<PageCall, FocusReport, BadFrame>;

[[nodiscard]] PageFrame parse_page_frame(std::string_view text);

[[nodiscard]] std::string reply_frame(const Json& id, bool ok, const Json& value);
[[nodiscard]] std::string error_frame(const Json& id, std::string_view message);
[[nodiscard]] std::string event_frame(std::string_view event, const Json& payload);

}  // namespace ormavel::host
