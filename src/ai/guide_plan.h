#pragma once
// Reads the model's answer to a planning request, bare or inside a Markdown fence.
#include <string_view>

#include "ai/ai_records.h"
#include "daemon-core/outcome.h"

namespace ormavel::ai::guide {

using daemon_core::Outcome;

inline constexpr std::string_view kUnreadablePlan = "AIの手順を解釈できませんでした";

/// The plan in the reply; fails on an empty reply and on one that neither is nor holds a readable plan.
[[nodiscard]] Outcome<GuidePlan> parse_guide_plan(std::string_view reply);

}  // namespace ormavel::ai::guide
