/*
 * Checks the close question's wording row by row: each row's programs and language go through
 * close_window_question, and title, message and button text must match exactly.
 */
#include "host/close_question.h"

#include <gtest/gtest.h>

namespace ormavel::host {
namespace {

TEST(CloseQuestion, CountsEveryTerminalAndNamesEachProgramOnceInThePagesLanguage) {
  struct Case {
    std::vector<std::string> programs;
    std::string lang;
    std::string title, message, close;
  };
  // The count is the list's length, while names appear once, in first-seen order: vim, sleep, vim
  // gives 3 terminals but "vim, sleep". An empty list still says 1 and has no running line.
  const std::vector<Case> cases = {
      {{"sleep"}, "en", "Close the window?",
       "1 terminal(s) in this window still have work running. Closing it stops them.\nRunning: sleep", "Close"},
      {{"vim", "sleep", "vim"}, "en", "Close the window?",
       "3 terminal(s) in this window still have work running. Closing it stops them.\nRunning: vim, sleep", "Close"},
      {{"sleep"}, "ja", "ウィンドウを閉じますか？",
       "このウィンドウでは 1 個のターミナルで処理が動いています。閉じると、それらは止まります。\n実行中: sleep", "閉じる"},
      // Before the page has said its language: Japanese, as the menu.
      {{}, "", "ウィンドウを閉じますか？", "このウィンドウでは 1 個のターミナルで処理が動いています。閉じると、それらは止まります。",
       "閉じる"},
  };
  for (const Case& c : cases) {
    const CloseQuestion q = close_window_question(c.programs, c.lang);
    EXPECT_EQ(q.title, c.title) << c.lang;
    EXPECT_EQ(q.message, c.message) << c.lang;
    EXPECT_EQ(q.close, c.close) << c.lang;
  }
}

}  // namespace
}  // namespace ormavel::host
