/*
 * Turns one raw transcript line into a message by narrowing it in stages. The line must first pass
 * cheap text checks, then parse as a JSON object with a readable timestamp, and only then are its
 * texts searched for the tag. The first text holding the tag goes through the tag parser, which
 * reads the sender from the attributes and condenses the body into a summary. Failure at any stage
 * gives an empty result, not an error.
 */
#include "claude/cross_message.h"

#include <nlohmann/json.hpp>
#include <vector>

#include "claude/claude_time.h"
#include "claude/transcript.h"
#include "logs/utf8.h"

namespace ormavel::claude {
namespace {

constexpr std::string_view kTag = "<cross-session-message";
constexpr std::size_t kSummaryChars = 120;

std::string_view trim(std::string_view s) {
  while (!s.empty()) {
    const auto c = logs::utf8::decode_at(s, 0);
    if (!logs::utf8::is_white_space(c.cp)) break;
    s.remove_prefix(c.size);
  }
  return logs::utf8::trim_end(s);
}

bool attribute_boundary(std::string_view tag, std::size_t at) {
  if (at == 0) return true;
  const char before = tag[at - 1];
  return before == ' ' || before == '\t' || before == '\n' || before == '\r';
}

std::string summary_of(std::string_view body) {
  std::string_view line;
  // The bound is <= so that an empty body still gets one pass, with end = 0 and start then 1,
  // which ends the loop. For "\r\n  \n  do this  \r\nthen that" the first two lines trim to
  // nothing and the third yields "do this".
  for (std::size_t start = 0; start <= body.size();) {
    const std::size_t end = std::min(body.find('\n', start), body.size());
    std::string_view candidate = body.substr(start, end - start);
    if (candidate.ends_with('\r')) candidate.remove_suffix(1);
    if (!trim(candidate).empty()) {
      line = trim(candidate);
      break;
    }
    start = end + 1;
  }
  std::size_t bytes = 0, chars = 0;
  // Counts decoded characters but advances in bytes, so the cut never lands inside a multi-byte
  // character. The ellipsis comes on top of the 120.
  while (bytes < line.size() && chars < kSummaryChars) {
    bytes += logs::utf8::decode_at(line, bytes).size;
    ++chars;
  }
  std::string summary = logs::utf8::lossy(line.substr(0, bytes));
  if (bytes < line.size()) summary += "\u2026";
  return summary;
}

/// The line's message texts, in the order they are looked at.
std::vector<std::string_view> candidate_texts(const nlohmann::json& record) {
  // The views point into strings owned by record, so record must outlive the returned list and
  // stay unchanged.
  std::vector<std::string_view> texts;
  const auto text_at = [&](const nlohmann::json& object, const char* key) {
    const auto it = object.find(key);
    if (it != object.end() && it->is_string()) texts.push_back(it->get_ref<const std::string&>());
  };
  text_at(record, "content");
  if (const auto attachment = record.find("attachment"); attachment != record.end() && attachment->is_object()) {
    text_at(*attachment, "prompt");
  }
  if (const auto message = record.find("message"); message != record.end() && message->is_object()) {
    if (const auto content = message->find("content"); content != message->end() && content->is_array()) {
      for (const auto& element : *content) {
        if (element.is_object()) text_at(element, "text");
      }
    } else {
      text_at(*message, "content");
    }
  }
  return texts;
}

}  // namespace

std::optional<std::string> attr(std::string_view tag, std::string_view name) {
  const std::string needle = std::string(name) + "=\"";
  for (std::size_t at = tag.find(needle); at != std::string_view::npos; at = tag.find(needle, at + 1)) {
    // In reply-from="x" from="y" the first hit for from=" follows a '-', so the search goes on to
    // the second, which follows a blank.
    if (!attribute_boundary(tag, at)) continue;
    const std::size_t start = at + needle.size();
    const std::size_t close = tag.find('"', start);
    if (close == std::string_view::npos) return std::nullopt;
    const auto value = trim(tag.substr(start, close - start));
    if (value.empty()) return std::nullopt;
    return std::string(value);
  }
  return std::nullopt;
}

std::optional<std::pair<std::string, std::string>> parse_cross_message(std::string_view text) {
  const std::size_t open = text.find(kTag);
  if (open == std::string_view::npos) return std::nullopt;
  const std::size_t close = text.find('>', open);
  if (close == std::string_view::npos) return std::nullopt;
  const std::string_view tag = text.substr(open, close - open);
  auto sender = attr(tag, "from-name");
  if (!sender) sender = attr(tag, "from");
  if (!sender) return std::nullopt;
  std::string_view body = text.substr(close + 1);
  body = body.substr(0, body.find("</cross-session-message>"));
  return std::pair{std::move(*sender), summary_of(body)};
}

std::optional<ClaudeMessage> cross_message_of(std::string_view line, const std::string& receiver) {
  if (line.find("cross-session-message") == std::string_view::npos || !valid_utf8(line)) return std::nullopt;
  // With exceptions off, malformed JSON gives a discarded value, which is_object() turns away
  // below.
  const auto record = nlohmann::json::parse(line, nullptr, false);
  if (!record.is_object()) return std::nullopt;
  const auto timestamp = record.find("timestamp");
  if (timestamp == record.end() || !timestamp->is_string()) return std::nullopt;
  const auto at = message_time_ms(timestamp->get_ref<const std::string&>());
  if (!at) return std::nullopt;
  for (const std::string_view text : candidate_texts(record)) {
    if (text.find(kTag) == std::string_view::npos) continue;
    auto parsed = parse_cross_message(text);
    // The first tagged text settles the line: if it has no sender or comes from the receiver
    // itself, later texts are not tried.
    if (!parsed || parsed->first == receiver) return std::nullopt;
    return ClaudeMessage{std::move(parsed->first), receiver, *at, std::move(parsed->second)};
  }
  return std::nullopt;
}

}  // namespace ormavel::claude
