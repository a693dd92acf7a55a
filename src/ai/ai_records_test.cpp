/*
 * Checks key order on dumped text, which needs ordered_json, and then a default plan's values.
 */
#include "ai/ai_records.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

namespace ormavel::ai {
namespace {

TEST(AiRecords, AreWrittenWithTheirKeysInFieldOrder) {
  EXPECT_EQ(nlohmann::ordered_json(AiParsed{"ls", "一覧"}).dump(), R"({"command":"ls","explanation":"一覧"})");
  const GuidePlan plan{{{"a", "why"}}, true, "msg"};
  EXPECT_EQ(nlohmann::ordered_json(plan).dump(),
            R"({"steps":[{"command":"a","explanation":"why"}],"done":true,"message":"msg"})");
  // Plain json sorts its keys, so this compares values only: no steps, false and an empty message.
  EXPECT_EQ(nlohmann::json(GuidePlan{}), nlohmann::json::parse(R"({"steps":[],"done":false,"message":""})"));
}

}  // namespace
}  // namespace ormavel::ai
