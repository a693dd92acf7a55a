/*
 * Parses a session's JSON and accepts it only if the fields that identify the session are sound.
 * Required fields of the wrong type reject the whole object, while optional ones fall back to an
 * empty string or zero.
 */
#include "claude/session_file.h"

#include <limits>
#include <nlohmann/json.hpp>

#include "claude/claude_paths.h"

namespace ormavel::claude {
namespace {

std::optional<std::string> text_of(const nlohmann::json& object, const char* key) {
  const auto it = object.find(key);
  if (it == object.end() || !it->is_string()) return std::nullopt;
  return it->get<std::string>();
}

}  // namespace

std::optional<ClaudeSession> read_session_file(std::string_view text) {
  const auto json = nlohmann::json::parse(text, nullptr, false);
  if (!json.is_object()) return std::nullopt;
  const auto pid = json.find("pid");
  auto session_id = text_of(json, "sessionId");
  auto name = text_of(json, "name");
  // Type checks come before the range check, because get<>() on a JSON value of another type
  // throws.
  if (pid == json.end() || !pid->is_number_integer() || !session_id || !name) return std::nullopt;
  // A pid above pid_t's range names no process; an id that is no plain word names no file.
  const bool in_range = pid->is_number_unsigned() ? pid->get<std::uint64_t>() <= std::numeric_limits<pid_t>::max()
                                                  : pid->get<std::int64_t>() >= 0 && pid->get<std::int64_t>() <= std::numeric_limits<pid_t>::max();
  // The library stores 12 as unsigned and -1 as signed, hence the two forms of the range test.
  // 4294967296 exceeds a 32-bit pid_t and is refused, where the conversion below would have
  // wrapped it to 0.
  if (!in_range || !valid_session_id(*session_id)) return std::nullopt;
  ClaudeSession session;
  session.pid = pid->get<std::uint32_t>();
  session.session_id = std::move(*session_id);
  session.name = std::move(*name);
  session.cwd = text_of(json, "cwd").value_or("");
  session.status = text_of(json, "status").value_or("");
  if (const auto started = json.find("startedAt"); started != json.end() && started->is_number_integer()) {
    const bool fits = !started->is_number_unsigned() ||
                      started->get<std::uint64_t>() <= static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max());
    // An unsigned value above the int64 maximum would turn negative when converted, so started_at
    // keeps its 0.
    if (fits) session.started_at = started->get<std::int64_t>();
  }
  return session;
}

}  // namespace ormavel::claude
