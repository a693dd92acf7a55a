#pragma once
// The fixed system prompts of the five AI commands.
#include <string_view>

namespace ormavel::ai::prompts {

extern const std::string_view kGenerate;
extern const std::string_view kExplain;
extern const std::string_view kAsk;
extern const std::string_view kWallpaper;
extern const std::string_view kPlan;

}  // namespace ormavel::ai::prompts
