/*
 * Checks the icon choice and its log without opening a window. The exact-word rule and the wording
 * of a shown line are tested as plain functions, while a fixture points the log at a temporary
 * state folder to test real file writes.
 */
#include "host/app_icon.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <fstream>
#include <regex>
#include <sstream>

namespace ormavel::host::app_icon {
namespace {

namespace fs = std::filesystem;

TEST(AppIcon, OnlyTheExactWordPhoenixPicksTheAlternateIcon) {
  for (const auto& [kind, phoenix] : std::initializer_list<std::pair<const char*, bool>>{
           {"phoenix", true}, {"Phoenix", false}, {" phoenix", false}, {"phoenix ", false}, {"default", false},
           {"", false}, {"PHOENIX", false}})
    EXPECT_EQ(icon_name(is_phoenix(kind)), phoenix ? "com.ormavel.mac-phoenix" : "com.ormavel.mac") << '"' << kind << '"';
}

TEST(AppIcon, ShownLineNamesTheChoiceAndTheImageSize) {
  EXPECT_EQ(shown_message(false, {.outcome = ShownIcon::Outcome::shown, .size = std::pair{512, 512}}),
            "適用 既定 / 反映後の大きさ 512 × 512");
  EXPECT_EQ(shown_message(true, {.outcome = ShownIcon::Outcome::shown, .size = std::nullopt}), "適用 火の鳥 / 反映後の大きさ None");
}

class IconLog : public ::testing::Test {
 protected:
  // log_file() reads XDG_STATE_HOME at each call, so setting it here is enough to redirect the
  // log; the process id keeps test processes that run at once in separate folders.
  void SetUp() override {
    state_ = fs::temp_directory_path() / ("icon-log-" + std::to_string(::getpid()));
    fs::create_directories(state_);
    ::setenv("XDG_STATE_HOME", state_.c_str(), 1);
  }
  void TearDown() override {
    ::unsetenv("XDG_STATE_HOME");
    fs::remove_all(state_);
  }
  fs::path state_;
};

TEST_F(IconLog, AppendsTimedLinesOnlyWhenItsFolderExists) {
  ASSERT_EQ(log_file(), state_ / "ormavel/Ormavel-icon.log");
  // Only the state folder exists so far, so the open fails and this line is dropped.
  log("選び直し: phoenix");
  EXPECT_FALSE(fs::exists(state_ / "ormavel")) << "the log's folder is never made";

  fs::create_directories(state_ / "ormavel");
  log("選び直し: phoenix");
  log("適用 火の鳥 / 反映後の大きさ 512 × 512");
  std::ifstream in(*log_file());
  std::stringstream text;
  text << in.rdbuf();
  // The whole text must match, so a line kept from the first call would fail here too.
  EXPECT_TRUE(std::regex_match(text.str(), std::regex("[1-9][0-9]* 選び直し: phoenix\n[1-9][0-9]* 適用 火の鳥 / "
                                                        "反映後の大きさ 512 × 512\n")))
      << text.str();
}

}  // namespace
}  // namespace ormavel::host::app_icon
