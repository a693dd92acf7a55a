/*
 * Pins down the naming rules with tables of inputs and results. The folders used do not exist, so
 * the results do not depend on the disk; find_transcript and claude_home are not exercised.
 */
#include "claude/claude_paths.h"

#include <gtest/gtest.h>

namespace ormavel::claude {
namespace {

// 128 and 129 characters sit on either side of the length limit. The last case has letters outside
// ASCII, whose bytes must be refused.
TEST(ClaudePaths, OnlyPlainSessionIdsNameAFile) {
  const struct {
    std::string id;
    bool valid;
  } cases[] = {
      {"ab-C_9", true},
      {std::string(128, 'a'), true},
      {std::string(129, 'a'), false},
      {"", false},
      {"..", false},
      {"a/b", false},
      {"a.jsonl", false},
      {"a b", false},
      {"caf\xc3\xa9", false},
  };
  for (const auto& c : cases) EXPECT_EQ(valid_session_id(c.id), c.valid) << c.id;
}

TEST(ClaudePaths, ProjectNamesOfWorkingFolders) {
  const struct {
    std::string cwd;
    std::optional<std::string> name;
  } cases[] = {
      {"/home/me/my_app.beta", "-home-me-my-app-beta"},
      {"/Users/me/work", "-Users-me-work"},
      {"/", "-"},
      {"", std::nullopt},
      {".", std::nullopt},
      {"..", std::nullopt},
      {"work/app", std::nullopt},
  };
  // A refused folder is expected as nullopt, while the root folder is valid and gives a single
  // dash.
  for (const auto& c : cases) EXPECT_EQ(claude_project_name(c.cwd), c.name) << c.cwd;
  // The freshness check tries the folder name with only the slashes replaced first.
  EXPECT_EQ(project_names("/nonexistent/my_app.beta"),
            (std::vector<std::string>{"-nonexistent-my_app.beta", "-nonexistent-my-app-beta"}));
  // With no dot or underscore both rules give the same name, and it must be listed once.
  EXPECT_EQ(project_names("/nonexistent/plain"), std::vector<std::string>{"-nonexistent-plain"});
  EXPECT_TRUE(project_names("relative").empty());
}

}  // namespace
}  // namespace ormavel::claude
