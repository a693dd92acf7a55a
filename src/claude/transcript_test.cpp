/*
 * Checks which transcript lines count as messages, and that the backward scan returns the last of
 * them wherever the window borders fall. The scan tests write real files into a temporary tree and
 * pass small windows, or a file larger than the default window, to force lines to be pieced
 * together. Summary records carry later times than the messages, so a scan that ignored the type
 * would return the wrong time.
 */
#include "claude/transcript.h"

#include <gtest/gtest.h>

#include "claude/claude_time.h"
#include "claude/testing/claude_tree.h"

namespace ormavel::claude {
namespace {

using testing::ClaudeTree;

// Dereferences without a check, so text must be a timestamp that transcript_time_ms accepts.
std::int64_t at(const char* text) { return *transcript_time_ms(text); }

TEST(Transcript, ConversationTimeTakesOnlyUserAndAssistantRecords) {
  const struct {
    std::string line;
    std::optional<std::int64_t> time;
  } cases[] = {
      {R"({"type":"user","timestamp":"2026-03-07T09:05:01.5Z"})", at("2026-03-07T09:05:01.5Z")},
      {R"({"type":"assistant","timestamp":"2026-03-07T09:05:01Z","message":{}})", at("2026-03-07T09:05:01Z")},
      {R"({"type":"summary","timestamp":"2026-03-07T09:05:01Z"})", std::nullopt},
      {R"({"type":"user"})", std::nullopt},
      {R"({"type":"user","timestamp":12})", std::nullopt},
      {R"({"type":"user","timestamp":"yesterday"})", std::nullopt},
      {R"({"type":["user"],"timestamp":"2026-03-07T09:05:01Z"})", std::nullopt},
      {R"(["user","2026-03-07T09:05:01Z"])", std::nullopt},
      {"{\"type\":\"user\",\"timestamp\":\"2026-03-07T09:05:01Z\",\"x\":\"\xff\"}", std::nullopt},
      {"not json", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(conversation_time(c.line), c.time) << c.line;
}

// The assistant record is 366 bytes, so with a window of 64 it is gathered over several passes.
// The two user records are 51 bytes each: with a window of 50 the first pass holds just the tail
// of the second one, carries all of it and has nothing left to scan.
TEST(Transcript, TheBackwardScanFindsTheLastQualifyingRecordInFileOrder) {
  const std::string padding(300, 'x');
  const std::string old_user = ClaudeTree::record("user", "2026-03-07T09:00:00Z");
  const std::string assistant = ClaudeTree::record("assistant", "2026-03-07T09:05:00Z", R"(,"text":")" + padding + "\"");
  const std::string summary = ClaudeTree::record("summary", "2026-03-07T10:00:00Z");
  const std::string before_1970 = ClaudeTree::record("user", "1969-12-31T23:59:59Z");
  const struct {
    const char* name;
    std::string text;
    std::size_t window;
    std::optional<std::int64_t> time;
  } cases[] = {
      {"a summary after the assistant", old_user + assistant + summary, kTranscriptWindow, at("2026-03-07T09:05:00Z")},
      {"a record straddling small windows", old_user + assistant + summary + "garbage\n", 64, at("2026-03-07T09:05:00Z")},
      {"no final newline", old_user + assistant.substr(0, assistant.size() - 1), 100, at("2026-03-07T09:05:00Z")},
      {"a cut last record", old_user + assistant.substr(0, 40), 100, at("2026-03-07T09:00:00Z")},
      {"bad lines only", "{\n\xff\xfe\n[]\n", 4, std::nullopt},
      {"a time before 1970 is passed over", old_user + before_1970, 50, at("2026-03-07T09:00:00Z")},
      {"empty", "", kTranscriptWindow, std::nullopt},
  };
  // A new tree for each case, since all of them use the same project and session names.
  for (const auto& c : cases) {
    ClaudeTree tree;
    const auto file = tree.transcript("-p", "s");
    ClaudeTree::write(file, c.text);
    EXPECT_EQ(last_message_ms(file, c.window), c.time) << c.name;
  }
  EXPECT_EQ(last_message_ms("/nonexistent/s.jsonl"), std::nullopt);
}

TEST(Transcript, ARecordAcrossTheLastWindowOfALargeFileIsReadWhole) {
  ClaudeTree tree;
  const auto file = tree.transcript("-p", "s");
  const std::string assistant =
      ClaudeTree::record("assistant", "2026-03-07T09:05:00.5Z", R"(,"pad":")" + std::string(1000, 'z') + "\"");
  const std::string filler = ClaudeTree::record("summary", "2026-03-07T10:00:00Z", R"(,"pad":")" + std::string(40, 'y') + "\"");
  // After the assistant record, a little less than a window: the window's start falls inside it.
  std::string after;
  while (after.size() < kTranscriptWindow - assistant.size() / 2) after += filler;
  // The assistant record has 1067 bytes and a filler 103, so after stops at 261620 bytes, 524
  // short of the window. The last window therefore starts 543 bytes into the assistant record. The
  // filler in front keeps that window from reaching the start of the file, where nothing is
  // carried.
  std::string before;
  while (before.size() + assistant.size() + after.size() < 600'000) before += filler;
  ClaudeTree::write(file, before + assistant + after);
  // Guards the setup: the last window must start beyond the first byte of the assistant record, or
  // the test would pass without any carrying.
  ASSERT_GT(before.size() + assistant.size() + after.size() - kTranscriptWindow, before.size());
  EXPECT_EQ(last_message_ms(file), at("2026-03-07T09:05:00.5Z"));
}

}  // namespace
}  // namespace ormavel::claude
