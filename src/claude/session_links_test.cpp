/*
 * Covers the pure helpers with tables, then runs the whole collection against a temporary folder
 * tree and a made-up process table. The fixture keeps one scan cache for the length of a test, so
 * repeated collections show what is read anew, what is remembered and what is forgotten. No real
 * process is looked at.
 */
#include "claude/session_links.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "claude/testing/claude_tree.h"

namespace ormavel::claude {
namespace {

using testing::ClaudeTree;

TEST(SessionLinks, TheProcessTest) {
  const struct {
    const char* command;
    bool claude;
  } cases[] = {
      {"claude", true},
      {"claude --continue", true},
      {"/usr/local/bin/claude -r abc", true},
      {"node /opt/lib/claude.js", false},
      {"/opt/lib/claude.js --x", true},
      {"  claude", true},
      {"claudette", false},
      {"/bin/claude-code", false},
      {"sh -c claude", false},
      {"", false},
  };
  // "node /opt/lib/claude.js" is refused because only the first word is judged, while the same
  // script run directly is accepted.
  for (const auto& c : cases) EXPECT_EQ(is_claude_command(c.command), c.claude) << c.command;
}

TEST(SessionLinks, TheParentWalk) {
  const std::unordered_map<pid_t, std::uint32_t> shells{{100, 7}};
  // Process 300 reaches shell 100 through 200. 600 has a parent, 999, with no entry of its own, so
  // the walk ends there without a pane.
  std::unordered_map<pid_t, pid_t> parents{{300, 200}, {200, 100}, {100, 1}, {400, 1}, {500, 0}, {600, 999}};
  EXPECT_EQ(pane_of(300, parents, shells), 7u);
  EXPECT_EQ(pane_of(100, parents, shells), 7u);
  EXPECT_EQ(pane_of(400, parents, shells), std::nullopt);  // stops at init
  EXPECT_EQ(pane_of(500, parents, shells), std::nullopt);
  EXPECT_EQ(pane_of(600, parents, shells), std::nullopt);  // a parent that is gone
  // At most 64 processes are looked at: the shell may be the 64th, not the 65th.
  for (pid_t pid = 1000; pid < 1063; ++pid) parents[pid + 1] = pid;
  // Joins the chain 1063, 1062, ... 1000 to shell 100. From 1062 there are 63 processes down to
  // 1000, which makes the shell the 64th looked at; from 1063 it would be the 65th.
  parents[1000] = 100;
  EXPECT_EQ(pane_of(1062, parents, shells), 7u);
  EXPECT_EQ(pane_of(1063, parents, shells), std::nullopt);
  parents[2000] = 2001;
  parents[2001] = 2000;  // a loop ends after 64 steps
  EXPECT_EQ(pane_of(2000, parents, shells), std::nullopt);
}

TEST(SessionLinks, SessionFiles) {
  const struct {
    const char* text;
    bool kept;
  } cases[] = {
      {R"({"pid":12,"sessionId":"ab-C_9","name":"x","cwd":"/w","status":"busy","startedAt":5})", true},
      {R"({"pid":12,"sessionId":"ab","name":"x"})", true},
      {R"({"pid":-1,"sessionId":"ab","name":"x"})", false},
      {R"({"pid":4294967296,"sessionId":"ab","name":"x"})", false},
      {R"({"pid":"12","sessionId":"ab","name":"x"})", false},
      {R"({"pid":12,"name":"x"})", false},
      {R"({"pid":12,"sessionId":"ab"})", false},
      {R"({"pid":12,"sessionId":"../../etc/passwd","name":"x"})", false},
      {R"({"pid":12,"sessionId":"a b","name":"x"})", false},
      {R"({"pid":12,"sessionId":"","name":"x"})", false},
      {"[]", false},
  };
  for (const auto& c : cases) EXPECT_EQ(read_session_file(c.text).has_value(), c.kept) << c.text;
  // An unusable optional field must not cost the session: cwd is a number here and startedAt is
  // the largest unsigned 64-bit value, too big for the signed field.
  const auto full = read_session_file(R"({"pid":12,"sessionId":"s","name":"x","cwd":3,"startedAt":18446744073709551615})");
  ASSERT_TRUE(full);
  EXPECT_EQ(full->cwd, "");
  EXPECT_EQ(full->started_at, 0);
}

class Links : public ::testing::Test {
 protected:
  // Values are pasted into the JSON unescaped, so arguments must not contain quotes or
  // backslashes.
  void session(int pid, const std::string& id, const std::string& name, const std::string& cwd = "/w/app") {
    ClaudeTree::write(tree_.claude() / "sessions" / (std::to_string(pid) + ".json"),
                      R"({"pid":)" + std::to_string(pid) + R"(,"sessionId":")" + id + R"(","name":")" + name +
                          R"(","cwd":")" + cwd + R"("})");
  }
  // The tag's quotes are escaped because it sits inside a JSON string. The closing newline
  // matters, as a line without one is not read yet.
  static std::string message(const std::string& from, const std::string& text, const std::string& time = "2026-03-07T09:00:00.000Z") {
    return R"({"type":"user","timestamp":")" + time + R"(","content":"<cross-session-message from-name=\")" + from +
           R"(\">)" + text + "</cross-session-message>\"}\n";
  }
  ClaudeLinks collect_now() {
    // Held in a local so that the pointer from c_str() stays valid during the call.
    const std::string home = tree_.home();
    return collect(shells_, home.c_str(), processes_, scans_);
  }

  ClaudeTree tree_;
  TranscriptScans scans_;
  std::unordered_map<pid_t, std::uint32_t> shells_{{50, 3}};
  std::map<pid_t, std::string> commands_{{101, "claude"}, {102, "/usr/bin/claude --continue"}, {103, "vim"}};
  // 101 and 103 run under shell 50, which belongs to pane 3, and 102 hangs directly under process
  // 1. Pid 104 is left out, to stand for a process that has ended.
  ProcessView processes_{{{101, 50}, {102, 1}, {103, 50}, {50, 1}},
                         [this](pid_t pid) -> std::optional<std::string> {
                           const auto it = commands_.find(pid);
                           return it == commands_.end() ? std::nullopt : std::optional(it->second);
                         }};
};

TEST_F(Links, LiveClaudeSessionsSortedByNameAndTiedToTheirPanes) {
  session(101, "s1", "beta");
  session(102, "s2", "alpha");
  session(103, "s3", "not claude");
  session(104, "s4", "ended");
  const auto links = collect_now();
  // Four files, two sessions: 103 is alive but runs vim, and 104 is not in the process table.
  ASSERT_EQ(links.sessions.size(), 2u);
  EXPECT_EQ(links.sessions[0].name, "alpha");
  EXPECT_EQ(links.sessions[0].pty_id, std::nullopt);  // started outside the app
  EXPECT_EQ(links.sessions[1].name, "beta");
  EXPECT_EQ(links.sessions[1].pty_id, 3u);
}

TEST_F(Links, TranscriptsAreReadOnceFromWhereTheLastCallStopped) {
  session(101, "s1", "beta", "/w/my_app.beta");
  session(102, "s2", "alpha", "/w/other");
  const auto beta = tree_.transcript("-w-my-app-beta", "s1");
  ClaudeTree::write(beta, message("alpha", "first", "2026-03-07T09:00:02.000Z") + message("beta", "own"));
  // alpha's transcript lies under another project folder: found by searching them all.
  ClaudeTree::write(tree_.transcript("-moved", "s2"), message("beta", "reply", "2026-03-07T09:00:01.000Z"));
  auto links = collect_now();
  // Three messages were written, but the one from beta lies in beta's own transcript and is left
  // out.
  ASSERT_EQ(links.messages.size(), 2u);
  EXPECT_EQ(links.messages[0].summary, "reply");  // oldest first
  EXPECT_EQ(links.messages[0].to, "alpha");
  EXPECT_EQ(links.messages[1].summary, "first");

  // A partial line waits for its newline; the completed line is reported once.
  ClaudeTree::write(beta, message("alpha", "second").substr(0, 30), true);
  // The piece has no newline, so it is not parsed and the offset stays at its start.
  EXPECT_EQ(collect_now().messages.size(), 2u);
  ClaudeTree::write(beta, message("alpha", "second").substr(30), true);
  EXPECT_EQ(collect_now().messages.size(), 3u);
  // Nothing was written since the last call, so the three messages come from the cache.
  EXPECT_EQ(collect_now().messages.size(), 3u);

  // The same text again from the same sender counts once, at its earliest time.
  ClaudeTree::write(beta, message("alpha", "first", "2026-03-07T08:00:00.000Z"), true);
  links = collect_now();
  // The repeat lowers the time of "first" from 09:00:02 to 08:00:00, which moves it from last
  // place to the front without raising the count.
  ASSERT_EQ(links.messages.size(), 3u);
  EXPECT_EQ(links.messages[0].summary, "first");

  // Truncated below what was read: read again from the start, the old messages forgotten.
  ClaudeTree::write(beta, message("alpha", "fresh"));
  links = collect_now();
  // What remains is "fresh" and alpha's "reply"; that transcript was not touched, so its scan is
  // kept.
  ASSERT_EQ(links.messages.size(), 2u);
  EXPECT_EQ(links.messages[0].summary, "fresh");

  // A session that ended loses its cache: when it appears again, it is read from the start.
  std::filesystem::remove(tree_.claude() / "sessions" / "101.json");
  // Only alpha's "reply" is left. This call must happen while the file is missing, since it is
  // what drops the cached scan of s1.
  EXPECT_EQ(collect_now().messages.size(), 1u);
  session(101, "s1", "beta", "/w/my_app.beta");
  EXPECT_EQ(collect_now().messages.size(), 2u);
}

TEST_F(Links, ALineThatIsNotUtf8HidesNothingAfterIt) {
  session(101, "s1", "beta", "/w/app");
  const auto beta = tree_.transcript("-w-app", "s1");
  const struct {
    const char* name;
    std::string line;
  } bad_lines[] = {
      {"a stray byte in a record", "{\"type\":\"assistant\",\"content\":\"caf\xe9\"}\n"},
      {"a message with a cut character", message("alpha", "lost \xe3\x81")},
      {"bytes that are no text at all", std::string("\xff\xfe\x00\x01\n", 5)},
  };
  std::size_t expected = 0;
  for (const auto& c : bad_lines) {
    // The first round starts the transcript and later rounds add to it. Each summary carries the
    // case's name, since equal texts from one sender would be merged and spoil the count.
    ClaudeTree::write(beta, message("alpha", std::string("before ") + c.name) + c.line, expected > 0);
    EXPECT_EQ(collect_now().messages.size(), ++expected) << c.name;
    ClaudeTree::write(beta, message("alpha", std::string("after ") + c.name), true);
    // Every round adds two readable messages around one bad line, so the count runs from 1 to 6.
    const auto links = collect_now();
    ASSERT_EQ(links.messages.size(), ++expected) << c.name;
    EXPECT_TRUE(std::any_of(links.messages.begin(), links.messages.end(),
                            [&](const ClaudeMessage& m) { return m.summary == std::string("after ") + c.name; }))
        << c.name;
  }
}

}  // namespace
}  // namespace ormavel::claude
