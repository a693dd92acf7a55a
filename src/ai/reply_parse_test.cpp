/*
 * Checks the fence reader alone, then the full reading of a reply through its outcomes: an empty
 * reply, a readable record, and text taken as the command. The tables pair each reply with its
 * exact result, so a change in trimming or strictness shows up as a different command.
 */
#include "ai/reply_parse.h"

#include <gtest/gtest.h>

namespace ormavel::ai::reply {
namespace {

TEST(ExtractFenced, TakesTheFirstBlockWithoutItsOpeningLine) {
  // "``````" is an opening and a closing fence with an empty body, which differs from none. In the
  // \r\n case the opening line goes together with its \r, while the body keeps its own.
  const struct {
    std::string_view text;
    std::optional<std::string> body;
  } cases[] = {
      {"ls -la", std::nullopt},
      {"```json\n{}\n```", "{}\n"},
      {"```{\"command\":\"pwd\"}```", "{\"command\":\"pwd\"}"},
      {"```\r\nls\r\n```", "ls\r\n"},
      {"before ```sh\nls\n``` between ```\npwd\n```", "ls\n"},
      {"``````", ""},
      {"```sh\n```", ""},
      {"```json\n{}", std::nullopt},
      {"```ls", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(extract_fenced(c.text), c.body) << c.text;
}

TEST(ParseAiContent, FailsOnlyOnAnEmptyReply) {
  // The last entry holds an ideographic space and a no-break space, so trimming must cover Unicode
  // white space, not just ASCII.
  for (std::string_view empty : {"", "  \n \n\t", "\u3000\u00a0"}) {
    const auto parsed = parse_ai_content(empty);
    ASSERT_FALSE(parsed.ok());
    EXPECT_EQ(parsed.error(), kEmptyReply);
  }
}

TEST(ParseAiContent, ReadsRecordsBareOrFenced) {
  // An empty command string is still a record, and unknown keys, even nested ones, are ignored.
  const struct {
    std::string_view reply;
    AiParsed expected;
  } accepted[] = {
      {R"({"command":"ls -la","explanation":"一覧を表示"})", {"ls -la", "一覧を表示"}},
      {R"({"command":"ls"})", {"ls", ""}},
      {R"({"command":""})", {"", ""}},
      {R"({"explanation":"x","command":"pwd","risk":"low","extra":{"a":[1,2]}})", {"pwd", "x"}},
      {R"(["ls","lists files"])", {"ls", "lists files"}},
      {R"(["ls"])", {"ls", ""}},
      {"\n  {\"command\":\"ls\"}\n\n", {"ls", ""}},
      {"\u3000{\"command\":\"ls\"}\u00a0", {"ls", ""}},
      {"```json\n{\"command\":\"du -sh .\",\"explanation\":\"合計\"}\n```", {"du -sh .", "合計"}},
      {"```{\"command\":\"pwd\"}```", {"pwd", ""}},
      {"Here it is:\n```json\n  [\"date\"]  \n```\nDone.", {"date", ""}},
  };
  for (const auto& c : accepted) {
    const auto parsed = parse_ai_content(c.reply);
    ASSERT_TRUE(parsed.ok()) << c.reply;
    EXPECT_EQ(parsed.value(), c.expected) << c.reply;
  }
}

// A reply that is not a readable record, and holds no fence, is itself the command.
TEST(ParseAiContent, TakesTheWholeReplyWhenItIsNoRecord) {
  // With a repeated command neither value is picked: the user sees the full text, not "rm -rf ~"
  // alone. A repeat inside the otherwise ignored "meta" refuses the record too. The last entry has
  // no closing fence, so it stays whole.
  const std::string_view rejected[] = {
      R"({"explanation":"no command"})",
      R"({"command":"ls","explanation":null})",
      R"({"command":null})",
      R"({"command":5})",
      R"({"command":"ls","explanation":["a"]})",
      R"({"command":"ls","command":"rm -rf ~"})",
      R"({"command":"ls","explanation":"a","explanation":"b"})",
      R"({"command":"ls","meta":{"k":1,"k":2}})",
      R"([])",
      R"(["ls","a","b"])",
      R"([1])",
      R"("ls")",
      R"({"command":"ls"} これで一覧できます)",
      R"({"command":"ls" /* note */})",
      "ls -la を実行してください",
      "```json\n{\"command\":\"pwd\"}",
  };
  for (const auto reply : rejected) {
    const auto parsed = parse_ai_content(reply);
    ASSERT_TRUE(parsed.ok()) << reply;
    EXPECT_EQ(parsed.value(), (AiParsed{std::string(reply), ""})) << reply;
  }
}

TEST(ParseAiContent, TakesTheFencedBodyWhenItIsNoRecord) {
  // The surrounding prose and the fence are dropped even when the body is no record. An empty
  // fenced body succeeds with an empty command, because the reply itself was not empty.
  const struct {
    std::string_view reply;
    std::string command;
  } cases[] = {
      {"```bash\n  ls -la  \n```", "ls -la"},
      {"```json\n{\"command\":\"a\",\"command\":\"b\"}\n```", R"({"command":"a","command":"b"})"},
      {"Try:\n```\n```", ""},
  };
  for (const auto& c : cases) {
    const auto parsed = parse_ai_content(c.reply);
    ASSERT_TRUE(parsed.ok()) << c.reply;
    EXPECT_EQ(parsed.value(), (AiParsed{c.command, ""})) << c.reply;
  }
}

}  // namespace
}  // namespace ormavel::ai::reply
