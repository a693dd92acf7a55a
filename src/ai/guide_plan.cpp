/*
 * Reads a plan from the whole trimmed reply first and from the body of a Markdown fence second;
 * when both readings fail, their own errors give way to one fixed message.
 */
#include "ai/guide_plan.h"

#include "ai/record_read.h"
#include "ai/reply_parse.h"
#include "codec/utf8.h"

namespace ormavel::ai::guide {

Outcome<GuidePlan> parse_guide_plan(std::string_view reply) {
  const auto trimmed = codec::trim_white_space(reply);
  if (trimmed.empty()) return Outcome<GuidePlan>::failure(std::string(reply::kEmptyReply));
  if (auto whole = read_guide_plan(trimmed); whole.ok()) return whole;
  if (const auto body = reply::extract_fenced(trimmed)) {
    if (auto fenced = read_guide_plan(codec::trim_white_space(*body)); fenced.ok()) return fenced;
  }
  return Outcome<GuidePlan>::failure(std::string(kUnreadablePlan));
}

}  // namespace ormavel::ai::guide
