#pragma once
// Reading the reply records from JSON text. Each record may be an object (unknown keys ignored,
// absent ones defaulted) or an array of its values in field order; a repeated key, a value of
// the wrong type, a missing command or anything after the value refuses it.
#include <string_view>

#include "ai/ai_records.h"
#include "ai/strict_json.h"

namespace ormavel::ai {

[[nodiscard]] Outcome<AiParsed> read_ai_parsed(std::string_view text);
[[nodiscard]] Outcome<GuidePlan> read_guide_plan(std::string_view text);

}  // namespace ormavel::ai
