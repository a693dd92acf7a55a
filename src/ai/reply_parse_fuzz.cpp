// Replies come from outside; every byte string must be read without a crash, and what is read
// must be writable for the page.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include <nlohmann/json.hpp>

#include "ai/guide_plan.h"
#include "ai/reply_parse.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const auto replace = nlohmann::json::error_handler_t::replace;
  if (auto parsed = ormavel::ai::reply::parse_ai_content(text); parsed.ok()) {
    (void)nlohmann::ordered_json(parsed.value()).dump(-1, ' ', false, replace);
  }
  if (auto plan = ormavel::ai::guide::parse_guide_plan(text); plan.ok()) {
    (void)nlohmann::ordered_json(plan.value()).dump(-1, ' ', false, replace);
  }
  return 0;
}
