#pragma once
// Models do not always answer with JSON alone: they wrap it in a Markdown fence, add a language
// tag or answer with a bare command. These readers turn such replies into an AiParsed.
#include <optional>
#include <string>
#include <string_view>

#include "ai/ai_records.h"
#include "daemon-core/outcome.h"

namespace ormavel::ai::reply {

using daemon_core::Outcome;

inline constexpr std::string_view kEmptyReply = "AIから空の応答が返りました";

/// The body of the first ``` fenced block, without the opening line (its language tag);
/// none when there is no opening or no closing fence. The body is not trimmed.
[[nodiscard]] std::optional<std::string> extract_fenced(std::string_view text);

/// The reply as one command with its explanation. Fails only on an empty reply: text that is
/// not a readable record becomes the command itself, for the user to review before running.
[[nodiscard]] Outcome<AiParsed> parse_ai_content(std::string_view reply);

}  // namespace ormavel::ai::reply
