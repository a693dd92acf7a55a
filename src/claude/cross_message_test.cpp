/*
 * Two tables of cases pin down the parsing, first on bare tag texts and then on whole transcript
 * lines. The second table wraps the same kind of tag in the different JSON places a text may sit,
 * and checks which text is chosen and when a line yields nothing.
 */
#include "claude/cross_message.h"

#include <gtest/gtest.h>

namespace ormavel::claude {
namespace {

using Parsed = std::optional<std::pair<std::string, std::string>>;

// Needed because std::string's fill constructor repeats a single char, while the character used
// below takes three bytes.
std::string repeat(const std::string& text, int times) {
  std::string out;
  for (int i = 0; i < times; ++i) out += text;
  return out;
}

TEST(CrossMessage, TagsGiveSenderAndSummary) {
  // One character over the limit, so the whole string is cut and substr(1) just fits.
  const std::string long_line(121, 'a');
  const struct {
    const char* name;
    std::string text;
    Parsed parsed;
  } cases[] = {
      {"from-name wins", R"(<cross-session-message from="x" from-name="alpha">hi</cross-session-message>)", Parsed{{"alpha", "hi"}}},
      {"from alone", R"(<cross-session-message from=" beta ">hi)", Parsed{{"beta", "hi"}}},
      {"blank from-name falls back", R"(<cross-session-message from-name="  " from="gamma">hi)", Parsed{{"gamma", "hi"}}},
      {"reply-from is no sender", R"(<cross-session-message reply-from="x">hi)", std::nullopt},
      {"reply-from before from", R"(<cross-session-message reply-from="x" from="y">hi)", Parsed{{"y", "hi"}}},
      {"no closing quote", R"(<cross-session-message from="x>hi)", std::nullopt},
      {"no end of tag", R"(<cross-session-message from="x")", std::nullopt},
      {"no tag", "from=\"x\">hi", std::nullopt},
      {"first non-blank line", "<cross-session-message from=\"a\">\r\n  \n  do this  \r\nthen that</cross-session-message>",
       Parsed{{"a", "do this"}}},
      {"empty body", R"(<cross-session-message from="a"></cross-session-message>)", Parsed{{"a", ""}}},
      {"text after the end tag is no body", "<cross-session-message from=\"a\">\n</cross-session-message>later", Parsed{{"a", ""}}},
      {"121 characters are cut", "<cross-session-message from=\"a\">" + long_line, Parsed{{"a", long_line.substr(0, 120) + "\u2026"}}},
      {"120 characters stay", "<cross-session-message from=\"a\">" + long_line.substr(1), Parsed{{"a", long_line.substr(1)}}},
      {"characters, not bytes", "<cross-session-message from=\"a\">" + repeat("\u3042", 121), Parsed{{"a", repeat("\u3042", 120) + "\u2026"}}},
  };
  // In the multi-byte case 121 characters make 363 bytes, and the expected summary keeps 360 of
  // them plus the ellipsis. A limit counted in bytes would fail there.
  for (const auto& c : cases) EXPECT_EQ(parse_cross_message(c.text), c.parsed) << c.name;
}

TEST(CrossMessage, TranscriptLinesYieldTheFirstTaggedText) {
  // The backslashes stay in the raw string on purpose: the tag is pasted inside a JSON string,
  // where its quotes must be escaped.
  const std::string tag = R"(<cross-session-message from-name=\"alpha\">check the build</cross-session-message>)";
  // Its sender equals the receiver used below, so a line whose first tagged text is this one must
  // give nothing, even with alpha's tag after it.
  const std::string own = R"(<cross-session-message from-name=\"beta\">mine</cross-session-message>)";
  const std::string time = R"("timestamp":"2026-03-07T09:05:01.250Z")";
  const struct {
    const char* name;
    std::string line;
    std::optional<std::string> summary;
  } cases[] = {
      {"content text", "{" + time + R"(,"content":")" + tag + "\"}", "check the build"},
      {"attachment prompt", "{" + time + R"(,"attachment":{"prompt":")" + tag + "\"}}", "check the build"},
      {"message content list", "{" + time + R"(,"message":{"content":[{"type":"x"},{"text":")" + tag + "\"}]}}", "check the build"},
      {"message content text", "{" + time + R"(,"message":{"content":")" + tag + "\"}}", "check the build"},
      {"the first tagged text decides", "{" + time + R"(,"content":")" + own + R"(","message":{"content":")" + tag + "\"}}", std::nullopt},
      {"untagged texts are passed over", "{" + time + R"(,"content":"cross-session-message","message":{"content":")" + tag + "\"}}", "check the build"},
      {"no time", R"({"content":")" + tag + "\"}", std::nullopt},
      {"bad time", R"({"timestamp":"soon","content":")" + tag + "\"}", std::nullopt},
      {"not an object", "[\"<cross-session-message from-name=\\\"a\\\">x\"]", std::nullopt},
  };
  for (const auto& c : cases) {
    const auto message = cross_message_of(c.line, "beta");
    // An assertion rather than an expectation, because the checks below dereference both
    // optionals.
    ASSERT_EQ(message.has_value(), c.summary.has_value()) << c.name;
    if (!message) continue;
    EXPECT_EQ(message->summary, *c.summary) << c.name;
    EXPECT_EQ(message->from, "alpha");
    EXPECT_EQ(message->to, "beta");
    // 09:05:01.250 UTC on that day in milliseconds since 1970; the final 250 shows that the
    // fraction of the second is kept.
    EXPECT_EQ(message->at, 1'772'874'301'250);
  }
}

}  // namespace
}  // namespace ormavel::claude
