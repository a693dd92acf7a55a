/*
 * Parses with a callback that watches keys as they arrive, since repeats can no longer be seen in
 * the finished value. Each open object has its own key set, so nested objects may reuse a parent's
 * key. Syntax errors are reported before repeats.
 */
#include "ai/strict_json.h"

#include <optional>
#include <set>
#include <string>
#include <vector>

namespace ormavel::ai {

Outcome<Json> parse_strict_json(std::string_view text) {
  std::vector<std::set<std::string, std::less<>>> open_objects;
  std::optional<std::string> repeated;
  const Json::parser_callback_t note_keys = [&](int, Json::parse_event_t event, Json& parsed) {
    switch (event) {
      case Json::parse_event_t::object_start:
        open_objects.emplace_back();
        break;
      case Json::parse_event_t::object_end:
        open_objects.pop_back();
        break;
      case Json::parse_event_t::key:
        if (!open_objects.back().insert(parsed.get<std::string>()).second && !repeated) repeated = parsed.get<std::string>();
        break;
      default:
        break;
    }
    // Keeps every value, so a discarded result below can only mean that parsing failed.
    return true;
  };
  Json value = Json::parse(text.begin(), text.end(), note_keys, /*allow_exceptions=*/false);
  if (value.is_discarded()) return Outcome<Json>::failure("not a single JSON value");
  if (repeated) return Outcome<Json>::failure("duplicate field `" + *repeated + "`");
  return Outcome<Json>::success(std::move(value));
}

}  // namespace ormavel::ai
