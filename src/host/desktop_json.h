#pragma once
// JSON text for the page: never throws, invalid UTF-8 from the core is replaced.
#include <string>

#include "host/bridge.h"

namespace ormavel::host {

[[nodiscard]] inline std::string to_json_text(const Json& value) {
  return value.dump(-1, ' ', false, Json::error_handler_t::replace);
}

}  // namespace ormavel::host
