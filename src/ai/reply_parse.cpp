/*
 * Reads a model's reply by trying the strictest form first. The whole trimmed text is tried as a
 * record, then the body of its first fence, and what still cannot be read becomes the command with
 * an empty explanation.
 */
#include "ai/reply_parse.h"

#include "ai/record_read.h"
#include "codec/utf8.h"

namespace ormavel::ai::reply {

std::optional<std::string> extract_fenced(std::string_view text) {
  constexpr std::string_view fence = "```";
  const auto open = text.find(fence);
  if (open == std::string_view::npos) return std::nullopt;
  auto rest = text.substr(open + fence.size());
  // Without a line break after the fence nothing is dropped, so ```{"command":"pwd"}``` keeps its
  // JSON.
  if (const auto line_end = rest.find('\n'); line_end != std::string_view::npos) rest.remove_prefix(line_end + 1);
  const auto close = rest.find(fence);
  if (close == std::string_view::npos) return std::nullopt;
  return std::string(rest.substr(0, close));
}

Outcome<AiParsed> parse_ai_content(std::string_view reply) {
  const auto trimmed = codec::trim_white_space(reply);
  if (trimmed.empty()) return Outcome<AiParsed>::failure(std::string(kEmptyReply));
  // Goes before the fence search, so a record whose strings contain ``` is not cut apart.
  if (auto whole = read_ai_parsed(trimmed); whole.ok()) return whole;
  const auto body = extract_fenced(trimmed);
  if (!body) return Outcome<AiParsed>::success(AiParsed{std::string(trimmed), ""});
  const auto inner = codec::trim_white_space(*body);
  if (auto fenced = read_ai_parsed(inner); fenced.ok()) return fenced;
  return Outcome<AiParsed>::success(AiParsed{std::string(inner), ""});
}

}  // namespace ormavel::ai::reply
