/*
 * Runs parse_guide_plan over tables of replies to pin down what counts as a plan. Absent fields
 * take defaults, unknown keys are ignored and arrays are read by position, while wrong types,
 * repeated keys, a step without a command and an unclosed fence are refused.
 */
#include "ai/guide_plan.h"

#include <gtest/gtest.h>

#include "ai/reply_parse.h"

namespace ormavel::ai::guide {
namespace {

TEST(ParseGuidePlan, ReadsPlansBareOrFenced) {
  // Expected plans list steps, done and message in that order; an empty one has no steps, is not
  // done and has no message.
  const struct {
    std::string_view reply;
    GuidePlan expected;
  } accepted[] = {
      {"{}", {}},
      {"[]", {}},
      {R"({"steps":[{"command":"brew install node","explanation":"入れる"},{"command":"node -v"}],"done":false,"message":"2手"})",
       {{{"brew install node", "入れる"}, {"node -v", ""}}, false, "2手"}},
      {R"({"done":true,"steps":[{"command":"ls"}]})", {{{"ls", ""}}, true, ""}},
      {R"([[{"command":"a"}],true,"msg"])", {{{"a", ""}}, true, "msg"}},
      {R"([[["a","why"]]])", {{{"a", "why"}}, false, ""}},
      {R"({"steps":[],"message":"済み","note":{"x":1}})", {{}, false, "済み"}},
      {"```json\n{\"done\":true,\"message\":\"完了\"}\n```", {{}, true, "完了"}},
  };
  for (const auto& c : accepted) {
    const auto plan = parse_guide_plan(c.reply);
    ASSERT_TRUE(plan.ok()) << c.reply << ": " << plan.error();
    EXPECT_EQ(plan.value(), c.expected) << c.reply;
  }
}

TEST(ParseGuidePlan, RefusesWhatIsNoReadablePlan) {
  const std::string_view rejected[] = {
      R"({"steps":[{"explanation":"no command"}]})",
      R"({"steps":"ls"})",
      R"({"steps":null})",
      R"({"done":"yes"})",
      R"({"done":1})",
      R"({"message":null})",
      R"({"steps":[{"command":5}]})",
      R"({"done":true,"done":false})",
      R"({"steps":[{"command":"a","command":"b"}]})",
      R"([[],false,"m",1])",
      R"([[],false,"m"] and more)",
      "5",
      "ls -la",
      "```json\n{}",
      "```json\nnot a plan\n```",
  };
  for (const auto reply : rejected) {
    const auto plan = parse_guide_plan(reply);
    ASSERT_FALSE(plan.ok()) << reply;
    // Whatever the cause, the caller sees the same message.
    EXPECT_EQ(plan.error(), kUnreadablePlan) << reply;
  }
}

TEST(ParseGuidePlan, FailsOnAnEmptyReply) {
  // The reply is trimmed before the emptiness check, so white space alone gets the empty-reply
  // message, not kUnreadablePlan.
  const auto plan = parse_guide_plan(" \n\t ");
  ASSERT_FALSE(plan.ok());
  EXPECT_EQ(plan.error(), reply::kEmptyReply);
}

}  // namespace
}  // namespace ormavel::ai::guide
