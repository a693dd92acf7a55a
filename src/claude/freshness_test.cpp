/*
 * Builds small folder trees and checks which file's time wins. Modification times are set by hand
 * for the logs, while for transcripts the times inside the records count, so the order in which
 * the files are written does not matter.
 */
#include "claude/freshness.h"

#include <gtest/gtest.h>
#include <utime.h>

#include "claude/claude_time.h"
#include "claude/testing/claude_tree.h"

namespace ormavel::claude {
namespace {

using testing::ClaudeTree;

// Dereferences without a check, so it is only for literals known to parse.
std::int64_t at(const char* text) { return *transcript_time_ms(text); }

// Returns void because ASSERT_EQ leaves the function with a plain return; a failure ends this
// helper, not the calling test.
void set_mtime(const std::filesystem::path& file, std::time_t seconds) {
  const utimbuf times{seconds, seconds};
  ASSERT_EQ(::utime(file.c_str(), &times), 0);
}

TEST(Freshness, TheNewestDayFileOfTheProfile) {
  ClaudeTree tree;
  const auto folder = tree.claude().parent_path() / "logs" / "Work";
  ClaudeTree::write(folder / "2026-03-06.log", "a");
  ClaudeTree::write(folder / "2026-03-07.log", "b");
  ClaudeTree::write(folder / "notes.txt", "c");
  set_mtime(folder / "2026-03-06.log", 1'000);
  set_mtime(folder / "2026-03-07.log", 2'000);
  // The text file is made the newest of all, so the test fails if the extension is not checked.
  set_mtime(folder / "notes.txt", 3'000);
  const auto newest = newest_log(folder);
  ASSERT_TRUE(newest);
  // The 2'000 seconds set above, in milliseconds.
  EXPECT_EQ(newest->at, 2'000'000);
  EXPECT_EQ(newest->path, (folder / "2026-03-07.log").string());
  EXPECT_FALSE(newest_log(folder / "missing"));
}

TEST(Freshness, TheTranscriptOfAWorkingFolder) {
  ClaudeTree tree;
  const std::string home = tree.home();
  // A working folder with a dot and an underscore: Claude Code names its project folder with "-" for both.
  const auto cwd = tree.claude().parent_path() / "my_app.beta";
  std::filesystem::create_directories(cwd);
  // Works out the expected folder name independently of the code under test: a path ending in
  // /my_app.beta gives a name ending in -my-app-beta.
  const std::string claude_project = "-" + [&] {
    std::string name = cwd.string().substr(1);
    for (char& c : name) {
      if (!std::isalnum(static_cast<unsigned char>(c))) c = '-';
    }
    return name;
  }();
  ClaudeTree::write(tree.transcript(claude_project, "older"), ClaudeTree::record("user", "2026-03-07T09:00:00Z"));
  ClaudeTree::write(tree.transcript(claude_project, "newer"), ClaudeTree::record("assistant", "2026-03-07T09:30:00Z"));
  // Older than both transcripts of the working folder, so getting 08:00 proves that the id was
  // followed and not the newest time taken.
  ClaudeTree::write(tree.transcript("-elsewhere", "moved"), ClaudeTree::record("user", "2026-03-07T08:00:00Z"));
  ClaudeTree::write(tree.transcript("-elsewhere", "bad"), "nothing\n");

  const struct {
    const char* name;
    std::string cwd;
    std::optional<std::string> id;
    std::optional<std::int64_t> time;
  } cases[] = {
      {"no id: the newest of the folder", cwd.string(), std::nullopt, at("2026-03-07T09:30:00Z")},
      {"an empty id is none", cwd.string(), "", at("2026-03-07T09:30:00Z")},
      {"the session's own transcript", cwd.string(), "older", at("2026-03-07T09:00:00Z")},
      {"an id found in another project folder", cwd.string(), "moved", at("2026-03-07T08:00:00Z")},
      {"an id without records falls back to the folder", cwd.string(), "bad", at("2026-03-07T09:30:00Z")},
      {"an id that is no file name is none", cwd.string(), "../-elsewhere/moved", at("2026-03-07T09:30:00Z")},
      {"a relative folder names no project", ".", std::nullopt, std::nullopt},
      {"a relative folder, an id still found", "..", "moved", at("2026-03-07T08:00:00Z")},
      {"no transcripts", "/nonexistent/x", std::nullopt, std::nullopt},
  };
  // The id "bad" names a transcript that exists but holds no record; the result must then be the
  // folder's newest, 09:30, not nothing.
  for (const auto& c : cases) EXPECT_EQ(claude_last_message(home.c_str(), c.cwd, c.id), c.time) << c.name;
  EXPECT_EQ(claude_last_message(nullptr, cwd.string(), std::nullopt), std::nullopt);
}

}  // namespace
}  // namespace ormavel::claude
