#pragma once
// JSON text that must be exactly one value, for replies whose shape decides how they are read.
#include <string_view>

#include <nlohmann/json.hpp>

#include "daemon-core/outcome.h"

namespace ormavel::ai {

using Json = nlohmann::json;
using daemon_core::Outcome;

/// Reads text that holds one JSON value with nothing but white space around it.
/// A key given twice in any object is refused; the plain parser would keep the last one.
[[nodiscard]] Outcome<Json> parse_strict_json(std::string_view text);

}  // namespace ormavel::ai
