// Real shells on real terminals, driven through the page's commands.
#include <openssl/evp.h>
#include <signal.h>

#include <condition_variable>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <future>
#include <map>
#include <regex>
#include <set>
#include <thread>

#include <boost/asio/steady_timer.hpp>
#include <gtest/gtest.h>

#include "codec/base64.h"
#include "core/dispatcher.h"
#include "host/app_paths.h"
#include "host/testing/fake_window_host.h"
#include "pty/daemon_link.h"
#include "pty/pty_commands.h"
#include "pty/process_queries.h"
#include "pty/pty_io.h"
#include "pty/output_pump.h"
#include "pty/pty_manager.h"
#include "pty/scoped_env_for_test.h"
#include "pty/session_driver_for_test.h"

namespace ormavel::pty {
namespace {

using namespace std::chrono_literals;
using host::Json;

using testing::base64_of;
using testing::eventually;
using testing::Reply;

/// The windows' pages: output events go out only while the gate is open (a page that has fallen
/// behind), and each batch is acknowledged as parsed at once unless its session is held.
class PageWindows : public host::testing::FakeWindowHost {
 public:
  // Waits at the gate, then lets go of its lock before the event is recorded, so other threads can
  // still open, close or hold meanwhile. A session thread waiting here cannot be joined, so a test
  // that closes the gate has to open it again before the fixture shuts the manager down.
  void emit_to(std::string_view label, std::string_view event, const Json& payload) override {
    {
      std::unique_lock lock(gate_mutex_);
      gate_.wait(lock, [&] { return !closed_; });
    }
    FakeWindowHost::emit_to(label, event, payload);
  }
  void send_output(std::string_view label, std::string_view page, std::uint32_t id,
                   std::span<const std::uint8_t> bytes) override {
    FakeWindowHost::send_output(label, page, id, bytes);
    {
      std::lock_guard lock(gate_mutex_);
      // Bytes of a held session are only counted; release() acknowledges the sum later, so no
      // credit is lost.
      if (held_.contains(id)) {
        held_[id] += bytes.size();
        return;
      }
    }
    // Called without the gate's lock, because it leads into grant_output, which takes the session
    // table's lock.
    parsed(label, id, bytes.size());
  }
  void close() {
    std::lock_guard lock(gate_mutex_);
    closed_ = true;
  }
  void open() {
    {
      std::lock_guard lock(gate_mutex_);
      closed_ = false;
    }
    gate_.notify_all();
  }
  /// The page stops parsing the session's output.
  void hold(std::uint32_t id) {
    // Starts the count at 0, so holding a session that is already held forgets what it owed.
    std::lock_guard lock(gate_mutex_);
    held_[id] = 0;
  }
  /// The page parses what it holds, and everything from now on.
  void release(std::string_view label, std::uint32_t id) {
    std::uint64_t owed;
    {
      std::lock_guard lock(gate_mutex_);
      // Read and erased in one locked step: a batch is either in this sum or, arriving later,
      // acknowledged by send_output itself, never both. A session that was not held owes 0.
      owed = held_[id];
      held_.erase(id);
    }
    parsed(label, id, owed);
  }

  // The acknowledgement itself, set by the fixture; it has to be set before the first output,
  // since calling an empty std::function throws.
  std::function<void(std::string_view label, std::uint32_t id, std::uint64_t bytes)> parsed;

 private:
  bool closed_ = false;
  std::map<std::uint32_t, std::uint64_t> held_;
  std::mutex gate_mutex_;
  std::condition_variable gate_;
};

// Counts this process's open descriptors. The iterator's own descriptor on the directory is
// counted too, but equally in each call, so two counts can be compared.
std::size_t open_descriptors() {
  return static_cast<std::size_t>(std::distance(std::filesystem::directory_iterator("/proc/self/fd"), {}));
}

// A dispatcher with the real commands over a fake window host: tests call commands as a page
// would, and PageWindows acknowledges the output through grant_output. The environment is set
// before any spawn because the shells are chosen and started from it.
class Sessions : public ::testing::Test {
 protected:
  // The process id in the name keeps test processes that run side by side out of each other's
  // home.
  Sessions() : home_(std::filesystem::temp_directory_path() / ("pty-home-" + std::to_string(::getpid()))) {
    std::filesystem::create_directories(home_);
    env_.set("SHELL", "/bin/sh");
    env_.set("HOME", home_.string());
    // An interactive sh reads the file that ENV names; unset, no start-up file of the machine can
    // add output.
    env_.set("ENV", std::nullopt);
    state_.manage("DaemonLink", std::make_shared<DaemonLink>());
    state_.manage("PtyManager", manager_);
    register_pty_commands(dispatcher_, runtime_);
    // Qualified because PageWindows::open, the gate's method, hides the base class's set of open
    // windows.
    windows_.host::testing::FakeWindowHost::open = {"main", "w2"};
    // Passes the label on, so grant_output's check of the owning window is exercised by every
    // acknowledgement.
    windows_.parsed = [this](std::string_view label, std::uint32_t id, std::uint64_t bytes) {
      grant_output(*manager_, label, id, bytes);
    };
  }
  ~Sessions() override {
    manager_->shut_down();  // before the windows it sends to go away
    std::filesystem::remove_all(home_);
  }

  // Fills in a 24 by 80 terminal where the test gives no size. A refused spawn fails the test and
  // returns 0, which is no session's id since numbering starts at 1.
  std::uint32_t spawn(Json args = Json::object(), std::string window = "main") {
    if (!args.contains("rows")) args["rows"] = 24;
    if (!args.contains("cols")) args["cols"] = 80;
    const Reply reply = call("pty_spawn", args, std::move(window));
    EXPECT_TRUE(reply.ok) << reply.value;
    return reply.ok ? reply.value["id"].get<std::uint32_t>() : 0;
  }

  Reply call(std::string command, Json args, std::string window = "main") {
    return driver_.call(std::move(command), std::move(args), std::move(window));
  }
  Reply type(std::uint32_t id, std::string_view text) { return driver_.type(id, text); }
  std::string output_of(std::uint32_t id) { return driver_.output_of(id); }
  std::vector<host::testing::EmittedEvent> events_of(std::uint32_t id) { return driver_.events_of(id); }
  bool exited(std::uint32_t id) { return driver_.exited(id); }
  bool printed(std::uint32_t id, const std::string& text) { return driver_.printed(id, text); }

  // Only for a session still in the table whose shell has not been released: at() throws for an
  // unknown id, and child is null after the end.
  pid_t shell_pid(std::uint32_t id) {
    return manager_->with_sessions([id](SessionTable& sessions) { return sessions.at(id)->child->pid(); });
  }

  static constexpr std::size_t kFloodBytes = 8u << 20;
  /// The shell prints kFloodBytes of "x", then "done".
  void flood(std::uint32_t id) {
    // The terminal echoes the typed line too. Typed as do''ne, the word appears whole only when
    // the shell has joined its halves, so waiting for "done" cannot match the echo. The other
    // tests split their markers for the same reason.
    ASSERT_TRUE(type(id, "head -c " + std::to_string(kFloodBytes) + " /dev/zero | tr '\\0' x; echo; echo do''ne\n").ok);
  }
  /// The flood arrived whole and in order.
  void expect_whole_flood(std::uint32_t id) {
    ASSERT_TRUE(printed(id, "done"));
    const std::string output = output_of(id);
    // Skips the echoed command: do''ne is 6 characters and the terminal's line end \r\n adds 2,
    // hence 8. What follows has to be exactly 8388608 times x, then the line end and "done".
    const std::string_view after_command = std::string_view(output).substr(output.find("do''ne\r\n") + 8);
    EXPECT_EQ(after_command.find_first_not_of('x'), kFloodBytes);
    EXPECT_TRUE(after_command.substr(kFloodBytes).starts_with("\r\ndone\r\n"));
  }
  /// Output read but not yet taken by the pump.
  std::size_t pending(std::uint32_t id) {
    // Needs a session whose output has not ended, since io is null afterwards.
    return manager_->with_sessions([id](SessionTable& sessions) { return sessions.at(id)->io->output().pending(); });
  }

  std::size_t session_count() {
    return manager_->with_sessions([](SessionTable& sessions) { return sessions.size(); });
  }

  std::filesystem::path home_;
  testing::ScopedEnv env_;
  PageWindows windows_;
  core::ManagedState state_;
  std::shared_ptr<PtyManager> manager_ = std::make_shared<PtyManager>();
  // Destroyed before manager_, which is declared above it; the destructor's explicit shut_down
  // therefore ends the sessions' threads while the runtime their logs run on still exists.
  host::Runtime runtime_{1};
  core::Dispatcher dispatcher_{state_, runtime_};
  testing::SessionDriver driver_{dispatcher_, windows_};
};

TEST_F(Sessions, SpawnedShellsAreNumberedFromOneAndEchoToTheirOwnWindow) {
  const Reply first = call("pty_spawn", {{"rows", 24}, {"cols", 80}, {"cwd", home_.string()}});
  ASSERT_TRUE(first.ok) << first.value;
  // The whole reply is compared, so a field added to or dropped from it fails here.
  EXPECT_EQ(first.value,
            (Json{{"id", 1}, {"cwd", home_.string()}, {"resumed", false}, {"replay", ""}, {"note", ""}, {"shell", "sh"}}));
  const std::uint32_t second = spawn({}, "w2");
  EXPECT_EQ(second, 2u);

  ASSERT_TRUE(type(second, "echo ro''und trip\n").ok);
  ASSERT_TRUE(printed(second, "round trip"));
  for (const auto& e : events_of(second)) EXPECT_EQ(e.target, "w2");
  EXPECT_EQ(output_of(1).find("round trip"), std::string::npos);
}

TEST_F(Sessions, TheShellSeesTheTerminalEnvironmentAndNotTheInheritedAgentVariables) {
  env_.set("CLAUDECODE", "1");
  env_.set("ITERM_PROFILE", "Default");
  std::filesystem::create_directories(home_ / "work");
  // Both values carry stray blanks, and the folder starts with ~: the checks below expect them
  // trimmed and the folder expanded.
  const std::uint32_t id = spawn({{"termSessionId", "  w0t1p2:ABC \t"}, {"cwd", " ~/work "}});
  // printf repeats its format for each of the nine values. ${NAME-none} gives "none" only for an
  // unset variable, so an inherited one that was merely emptied would show as <>.
  ASSERT_TRUE(type(id, "printf '<%s>' \"$TERM\" \"$COLORTERM\" \"$TERM_PROGRAM\" \"$TERM_PROGRAM_VERSION\" "
                       "\"$TERM_SESSION_ID\" \"$ITERM_SESSION_ID\" \"${CLAUDECODE-none}\" \"${ITERM_PROFILE-none}\" "
                       "\"$PWD\"; echo\n")
                  .ok);
  ASSERT_TRUE(printed(id, "/work>\r\n"));
  EXPECT_NE(output_of(id).find("<xterm-256color><truecolor><Ormavel><0.1.1><w0t1p2:ABC><w0t1p2:ABC><none><none><" +
                               (home_ / "work").string() + ">"),
            std::string::npos)
      << output_of(id);

  const std::uint32_t unnamed = spawn();
  ASSERT_TRUE(type(unnamed, "echo \"<$TERM_SESSION_ID>\"\n").ok);
  // The echoed command has a quote between > and the line end, so this matches only the printed
  // value.
  ASSERT_TRUE(printed(unnamed, ">\r\n"));
  // Without a key the shell gets a made-up one: a fixed prefix and a random version 4 UUID in
  // capitals, whose third group starts with 4 and whose fourth starts with 8, 9, A or B.
  EXPECT_TRUE(std::regex_search(output_of(unnamed),
                                std::regex("<w0t0p0:[0-9A-F]{8}-[0-9A-F]{4}-4[0-9A-F]{3}-[89AB][0-9A-F]{3}-[0-9A-F]{12}>")))
      << output_of(unnamed);
}

TEST_F(Sessions, EachShellIsPointedAtItsOwnStartupFilesAndNamed) {
  const auto runtime = home_ / "run";
  std::filesystem::create_directories(runtime);
  std::filesystem::permissions(runtime, std::filesystem::perms::owner_all);
  env_.set("XDG_RUNTIME_DIR", runtime.string());
  env_.set("ZDOTDIR", "/inherited/dots");
  const std::string integration = (runtime / "ormavel").string();
  // The bash file names itself nowhere: it unsets its variable, and bash says what it was given.
  const std::string show = "echo \"<${ZDOTDIR-none}><${ORMAVEL_ORIG_ZDOTDIR-none}><${ORMAVEL_BASH_RCFILE-none}>\"; "
                           "tr '\\0' ' ' </proc/$$/cmdline; echo\n";
  // Each expected text is two lines: the three variables as the shell sees them, then its own
  // command line. Arguments in /proc end in a zero byte, which tr turns into a blank, hence the
  // blank before \r\n.
  const struct {
    const char* shell;
    std::string shown;
  } cases[] = {
      {"/usr/bin/zsh", "<" + integration + "/ormavel-zsh></inherited/dots><none>\r\n/usr/bin/zsh -l \r\n"},
      {"/bin/bash",
       "</inherited/dots><none><none>\r\n/bin/bash --rcfile " + integration + "/ormavel-bash/bashrc -i \r\n"},
      {"/bin/sh", "</inherited/dots><none><none>\r\n/bin/sh -l \r\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.shell);
    // SHELL is set anew before each spawn, so one fixture covers all three shells while the
    // earlier ones keep running.
    env_.set("SHELL", c.shell);
    const Reply reply = call("pty_spawn", {{"rows", 24}, {"cols", 200}});
    ASSERT_TRUE(reply.ok) << reply.value;
    EXPECT_EQ(reply.value["shell"], std::filesystem::path(c.shell).filename().string());
    const std::uint32_t id = reply.value["id"];
    ASSERT_TRUE(type(id, show).ok);
    EXPECT_TRUE(printed(id, c.shown)) << output_of(id);
  }
}

TEST_F(Sessions, TellsTheFolderAShellIsIn) {
  std::filesystem::create_directories(home_ / "a dir");
  const std::uint32_t id = spawn();
  EXPECT_EQ(call("pty_folder", {{"id", id}}).value, home_.string());
  ASSERT_TRUE(type(id, "cd 'a dir'; echo mo''ved\n").ok);
  // Once the word is printed the cd before it has run, so the next query cannot still see the old
  // folder.
  ASSERT_TRUE(printed(id, "moved"));
  EXPECT_EQ(call("pty_folder", {{"id", id}}).value, (home_ / "a dir").string());
  // An unknown id and, below, an ended shell both reply "" rather than fail.
  EXPECT_EQ(call("pty_folder", {{"id", id + 1}}).value, "");
  ASSERT_TRUE(type(id, "exit\n").ok);
  ASSERT_TRUE(eventually([&] { return exited(id); }));
  EXPECT_EQ(call("pty_folder", {{"id", id}}).value, "");
}

TEST_F(Sessions, AFolderThatDoesNotExistStartsTheShellAtHome) {
  const Reply reply = call("pty_spawn", {{"rows", 24}, {"cols", 80}, {"cwd", "/no/such/folder"}});
  ASSERT_TRUE(reply.ok);
  // The reply names the folder really used, not the one asked for.
  EXPECT_EQ(reply.value["cwd"], home_.string());
  const std::uint32_t id = reply.value["id"];
  ASSERT_TRUE(type(id, "echo \"<$(pwd)>\"\n").ok);
  EXPECT_TRUE(printed(id, "<" + home_.string() + ">"));
}

TEST_F(Sessions, AShellThatCannotStartIsRefusedAndUsesNoId) {
  env_.set("SHELL", "/no/such/shell");
  const Reply reply = call("pty_spawn", {{"rows", 24}, {"cols", 80}});
  EXPECT_FALSE(reply.ok);
  EXPECT_EQ(reply.value, "シェル起動失敗: No such file or directory");
  env_.set("SHELL", "/bin/sh");
  // The refused spawn took no number, so the first shell that starts is still 1.
  EXPECT_EQ(spawn(), 1u);
}

TEST_F(Sessions, AResizeIsSeenByTheShell) {
  const std::uint32_t id = spawn({{"rows", 33}, {"cols", 101}});
  ASSERT_TRUE(type(id, "echo \"<$(stty size)>\"\n").ok);
  // stty prints rows before columns. The numbers are not in the typed command, so the match is the
  // shell's own view of its terminal.
  ASSERT_TRUE(printed(id, "<33 101>"));
  ASSERT_TRUE(call("pty_resize", {{"id", id}, {"rows", 40}, {"cols", 120}}).ok);
  ASSERT_TRUE(type(id, "echo \"<$(stty size)>\"\n").ok);
  EXPECT_TRUE(printed(id, "<40 120>"));
}

TEST_F(Sessions, UnknownSessionsAndBadInputAreRefusedWithTheirMessages) {
  const std::uint32_t id = spawn();
  // The replies are collected as the array is built. The first case decodes "" to no bytes and is
  // refused for its id alone; the third has a live id and fails on its data, three characters
  // where base64 needs a multiple of four.
  const std::pair<Reply, Json> cases[] = {
      {call("pty_write", {{"id", 99}, {"data", ""}}), "セッションが存在しません"},
      {call("pty_resize", {{"id", 99}, {"rows", 1}, {"cols", 1}}), "セッションが存在しません"},
      {call("pty_write", {{"id", id}, {"data", "aGk"}}), "base64デコード失敗: invalid length 3 (not a multiple of 4)"},
  };
  for (const auto& [reply, message] : cases) {
    EXPECT_FALSE(reply.ok);
    EXPECT_EQ(reply.value, message);
  }
  EXPECT_TRUE(call("pty_kill", {{"id", 99}}).ok);
  // Nothing to write is still a success for a session that exists.
  EXPECT_TRUE(call("pty_write", {{"id", id}, {"data", ""}}).ok);
}

/// Every day's log of the profile, one after the other; "" when it has none.
std::string profile_log(const std::filesystem::path& profile) {
  std::string text;
  if (!std::filesystem::is_directory(profile)) return text;
  // The order of a directory's entries is unspecified, so callers should look for single lines,
  // not for an order across days.
  for (const auto& day : std::filesystem::directory_iterator(profile)) {
    std::ifstream in(day.path(), std::ios::binary);
    text.append(std::istreambuf_iterator<char>(in), {});
  }
  return text;
}

TEST_F(Sessions, OutputIsLoggedUnderTheNameSetLastAndNotWithoutAName) {
  env_.set("XDG_DATA_HOME", (home_ / "data").string());
  env_.set("PS1", "");  // no prompt: nothing waits to be logged before the switch, however slow the machine
  // The three ways to name a log: a profile's name, null for no log at all, and "" for a pane that
  // logs without a profile.
  const std::uint32_t logged = spawn({{"logName", "first"}});
  const std::uint32_t unlogged = spawn({{"logName", nullptr}});
  const std::uint32_t profile_gone = spawn({{"logName", ""}});
  // The name is read when the log is written, so the switch takes what waits.
  ASSERT_TRUE(call("pty_set_log_name", {{"id", logged}, {"name", "second"}}).ok);
  EXPECT_EQ(call("pty_set_log_name", {{"id", 99}, {"name", "x"}}).value, "セッションが存在しません");
  for (const std::uint32_t id : {logged, unlogged, profile_gone}) {
    // The word is printed in red, so the log shows whether colour sequences are removed. The id in
    // each line tells the sessions apart.
    ASSERT_TRUE(type(id, "printf '\\033[31mre''d\\033[0m %s\\n' " + std::to_string(id) + "; exit\n").ok);
    ASSERT_TRUE(eventually([&] { return exited(id); }));
  }
  const auto logs = host::app_data_dir() / "logs.noindex";
  // Read right after the exit event, so the test also relies on the log being written by then.
  const std::string text = profile_log(logs / "second");
  // The log holds plain text with a bare \n, although the terminal sends colour sequences and
  // \r\n.
  EXPECT_NE(text.find("red " + std::to_string(logged) + "\n"), std::string::npos) << text;
  EXPECT_EQ(text.find("red " + std::to_string(unlogged)), std::string::npos) << text;
  EXPECT_EQ(text.find('\x1b'), std::string::npos) << text;
  // Nothing went to the first name: the folder is not even created when the switch comes before
  // the first output.
  EXPECT_FALSE(std::filesystem::exists(logs / "first"));
  // A pane whose profile is gone logs under the store's name for none.
  const std::string unnamed = profile_log(logs / "terminal");
  EXPECT_NE(unnamed.find("red " + std::to_string(profile_gone) + "\n"), std::string::npos) << unnamed;
  EXPECT_EQ(unnamed.find("red " + std::to_string(unlogged)), std::string::npos) << unnamed;
}

TEST_F(Sessions, KillEndsTheShellReapsItAndStillReportsTheExit) {
  const std::uint32_t id = spawn();
  // Taken before the kill, which removes the entry that shell_pid reads.
  const pid_t pid = shell_pid(id);
  ASSERT_TRUE(call("pty_kill", {{"id", id}}).ok);
  EXPECT_EQ(session_count(), 0u);
  EXPECT_TRUE(eventually([&] { return exited(id); }));
  // Gone and reaped: no zombie left under this process.
  EXPECT_TRUE(eventually([&] { return ::kill(pid, 0) != 0 && errno == ESRCH; }));
  EXPECT_EQ(call("pty_write", {{"id", id}, {"data", base64_of("x")}}).value, "セッションが存在しません");
}

TEST_F(Sessions, AShellThatExitsIsReportedOnceAfterItsLastOutputAndStaysUntilKilled) {
  const std::uint32_t id = spawn();
  const pid_t pid = shell_pid(id);
  ASSERT_TRUE(type(id, "echo last''words; exit\n").ok);
  ASSERT_TRUE(eventually([&] { return exited(id); }));
  const auto events = events_of(id);
  // The exit comes last, so a page that closes its pane on this event has already been sent all
  // output.
  EXPECT_EQ(events.back().event, "pty://exit");
  EXPECT_EQ(std::count_if(events.begin(), events.end(), [](const auto& e) { return e.event == "pty://exit"; }), 1);
  EXPECT_NE(output_of(id).find("lastwords"), std::string::npos);
  EXPECT_TRUE(eventually([&] { return ::kill(pid, 0) != 0 && errno == ESRCH; }));
  // Exiting alone keeps the entry; the kill below is what removes it.
  EXPECT_EQ(session_count(), 1u);
  ASSERT_TRUE(call("pty_kill", {{"id", id}}).ok);
  EXPECT_EQ(session_count(), 0u);
}

TEST_F(Sessions, ClosingAWindowEndsOnlyThatWindowsSessions) {
  const std::uint32_t a = spawn({}, "w2"), b = spawn({}, "w2"), other = spawn({}, "main");
  kill_for_window(*manager_, "w2");
  // Holds at once because kill_for_window empties the table before it returns. The exit events
  // come later from the sessions' threads and are polled for.
  EXPECT_EQ(session_count(), 1u);
  EXPECT_TRUE(eventually([&] { return exited(a) && exited(b); }));
  ASSERT_TRUE(type(other, "echo sti''ll here\n").ok);
  EXPECT_TRUE(printed(other, "still here"));
  EXPECT_FALSE(exited(other));
}

TEST_F(Sessions, ClosingAWindowWouldStopOnlyWhatItsOwnSessionsRun) {
  const auto tool = home_ / "my tool";
  // A copy of sleep under a name with a blank: the query has to answer the whole name, not its
  // first word.
  std::filesystem::copy_file("/bin/sleep", tool);
  const std::uint32_t busy = spawn({}, "w2"), other = spawn({}, "main");
  spawn({}, "w2");  // idle at its prompt: nothing to stop
  ASSERT_TRUE(type(busy, "'" + tool.string() + "' 100\n").ok);
  ASSERT_TRUE(type(other, "sleep 100\n").ok);
  using Names = std::vector<std::string>;
  // Polled, since the foreground group changes only once the shell has read the line and started
  // the program.
  EXPECT_TRUE(eventually([&] { return io::programs_of_window(*manager_, "w2") == Names{"my tool"}; }));
  EXPECT_TRUE(eventually([&] { return io::programs_of_window(*manager_, "main") == Names{"sleep"}; }));
  EXPECT_TRUE(io::programs_of_window(*manager_, "w3").empty());
}

/// Each session's row of a query's answer, by session id.
std::map<std::uint32_t, Json> rows_by_id(const Json& answer) {
  std::map<std::uint32_t, Json> rows;
  for (const Json& row : answer) rows[row["id"].get<std::uint32_t>()] = row;
  return rows;
}

TEST_F(Sessions, TheProcessQueriesSeeWhatRunsInEachLiveShell) {
  // The kernel's stat line puts the process name in parentheses, so a name that itself holds ") "
  // misleads a reader that stops at the first closing one.
  const auto odd_name = home_ / ") x";
  std::filesystem::copy_file("/bin/sleep", odd_name);
  struct Case {
    const char* name;
    std::string typed;
    bool busy;
    std::optional<std::string> command;  ///< the foreground command's row; nothing: no row
    int processes;                       ///< in the shell's tree, the shell included
  };
  // Busy and process count are separate facts: the background job leaves the shell in the
  // foreground, so it is not busy but has 2 processes. The last case overwrites perl's arguments
  // with blanks, so its session is busy but has no command row.
  const std::vector<Case> cases = {
      {"idle prompt", "", false, std::nullopt, 1},
      {"sleep", "sleep 100\n", true, "sleep 100", 2},
      {"background job", "sleep 100 &\n", false, std::nullopt, 2},
      {"spinning child", "sh -c 'while :; do :; done'\n", true, "sh -c 'while :; do :; done'", 2},
      {"100 MiB touched", "perl -e '$m = \"x\" x (100 << 20); sleep 100'\n", true, "perl -e '$m = \"x\" x (100 << 20); sleep 100'", 2},
      {"name with a parenthesis", "'" + odd_name.string() + "' 100\n", true, "'" + odd_name.string() + "' 100", 2},
      {"blank arguments", "perl -e '$0 = \"   \"; sleep 100'\n", true, std::nullopt, 2},
  };
  std::vector<std::uint32_t> ids;
  std::map<std::uint32_t, pid_t> shells;
  while (ids.size() < cases.size()) {
    ids.push_back(spawn());
    shells[ids.back()] = shell_pid(ids.back());
  }
  const std::uint32_t ended = spawn();
  const auto began = static_cast<std::uint64_t>(std::time(nullptr));
  // Taken while every shell is idle and the one about to end still counts, hence one row more than
  // there are cases. The CPU sample is shared by the whole process, so a statistics call in an
  // earlier test of the same run could turn these zeros into other numbers.
  const Json first_stats = call("pty_memory_stats", Json::object()).value;
  ASSERT_TRUE(type(ended, "exit\n").ok);
  ASSERT_TRUE(eventually([&] { return exited(ended); }));
  for (std::size_t i = 0; i < cases.size(); ++i) ASSERT_TRUE(type(ids[i], cases[i].typed).ok) << cases[i].name;

  // The first statistics call has nothing to measure from.
  ASSERT_EQ(first_stats.size(), cases.size() + 1) << first_stats;
  for (const Json& row : first_stats) EXPECT_EQ(row["cpuPercent"], 0.0) << row;

  // Built in the order the sessions were spawned. Ids rise in that order and the table is sorted
  // by id, so whole arrays can be compared.
  Json expected_busy = Json::array();
  for (std::size_t i = 0; i < cases.size(); ++i) {
    if (cases[i].busy) expected_busy.push_back(ids[i]);
  }
  EXPECT_TRUE(eventually([&] { return call("pty_busy_ids", Json::object()).value == expected_busy; }))
      << call("pty_busy_ids", Json::object()).value;
  const auto commands_match = [&] {
    const auto rows = rows_by_id(call("pty_foreground_commands", Json::object()).value);
    for (std::size_t i = 0; i < cases.size(); ++i) {
      const auto row = rows.find(ids[i]);
      // With an expected command, a missing or different row is a mismatch; without one, any row
      // is.
      if (cases[i].command ? row == rows.end() || row->second["command"] != *cases[i].command : row != rows.end()) {
        return false;
      }
    }
    // The sizes have to agree too, 4 rows for these cases, so a row for the ended session would be
    // noticed.
    return rows.size() == static_cast<std::size_t>(std::count_if(cases.begin(), cases.end(), [](const Case& c) { return c.command.has_value(); }));
  };
  EXPECT_TRUE(eventually(commands_match)) << call("pty_foreground_commands", Json::object()).value;

  const auto index_of = [&](std::string_view name) {
    // A name that is in no case gives cases.size(), which is out of range for ids, so these names
    // have to match the table above.
    return static_cast<std::size_t>(std::find_if(cases.begin(), cases.end(), [&](const Case& c) { return c.name == name; }) - cases.begin());
  };
  const std::uint32_t idle = ids[index_of("idle prompt")], spinning = ids[index_of("spinning child")],
                      heavy = ids[index_of("100 MiB touched")], sleeping = ids[index_of("sleep")];
  std::map<std::uint32_t, Json> stats;
  EXPECT_TRUE(eventually([&] {
    stats = rows_by_id(call("pty_memory_stats", Json::object()).value);
    // 100 << 20 is 104857600 bytes. Perl needs a moment to fill them, so readings repeat until the
    // sum over the tree reaches that.
    return stats.contains(heavy) && stats[heavy]["rssBytes"].get<std::uint64_t>() >= (100u << 20);
  })) << stats[heavy];
  // Each reading measures the time since the one before; a busy machine may give the spinner its
  // share only in some of those seconds.
  EXPECT_TRUE(eventually([&] {
    // The pause gives each reading about a second to measure: 0.3 s of CPU time in 1 s is 30.0
    // percent.
    std::this_thread::sleep_for(1s);
    stats = rows_by_id(call("pty_memory_stats", Json::object()).value);
    return stats.contains(spinning) && stats[spinning]["cpuPercent"].get<double>() > 30.0;
  })) << stats[spinning];
  EXPECT_EQ(stats.size(), cases.size());
  EXPECT_FALSE(stats.contains(ended));
  // From the same reading as the spinner's, so the idle shell is measured while another session is
  // using the processor.
  EXPECT_LT(stats[idle]["cpuPercent"].get<double>(), 5.0) << stats[idle];
  for (std::size_t i = 0; i < cases.size(); ++i) EXPECT_EQ(stats[ids[i]]["processCount"], cases[i].processes) << cases[i].name;
  EXPECT_GT(stats[idle]["rssBytes"].get<std::uint64_t>(), 0u);
  // The sleep's own start, in Unix seconds: typed after `began`, however long this test has taken.
  // The kernel's boot time is whole seconds, so a start read from it may fall a second either way.
  EXPECT_GE(stats[sleeping]["startedAt"].get<std::uint64_t>() + 1, began);
  EXPECT_LE(stats[sleeping]["startedAt"].get<std::uint64_t>(), static_cast<std::uint64_t>(std::time(nullptr)) + 1);

  const auto pids = io::shell_pids(*manager_);
  EXPECT_EQ(pids.size(), cases.size());
  // The reverse map has to lead each shell's pid back to the session that was spawned with it.
  for (const auto& [id, shell] : shells) EXPECT_EQ(pids.at(shell), id);
}

std::string sha256_hex(std::string_view data) {
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int size = 0;
  EVP_Digest(data.data(), data.size(), digest, &size, EVP_sha256(), nullptr);
  std::string hex;
  // High half of each byte first, so 0x0f gives "0f": the lower-case form that sha256sum prints.
  for (unsigned i = 0; i < size; ++i) hex += "0123456789abcdef"[digest[i] >> 4], hex += "0123456789abcdef"[digest[i] & 15];
  return hex;
}

TEST_F(Sessions, InputThatAFullTerminalCannotTakeIsQueuedInOrderWithoutHoldingTheCaller) {
  const std::uint32_t id = spawn();
  const auto go = home_ / "go";
  std::string input;
  // Numbered lines make the digest depend on order as well as content. The text is cut to 300000
  // bytes, exactly what head takes, so a single lost byte would leave head waiting.
  for (int i = 0; input.size() < 300000; ++i) input += "line" + std::to_string(i) + "abcdefghij\n";
  input.resize(300000);
  // The program reads nothing until the file appears, which happens only after pty_write answered.
  ASSERT_TRUE(type(id, "stty -icanon -echo; while [ ! -e " + go.string() + " ]; do sleep 0.05; done; "
                       "head -c 300000 | sha256sum\n")
                  .ok);
  // Waits until the shell is running something from that line, so the input is not sent to an idle
  // prompt.
  ASSERT_TRUE(eventually([&] { return call("pty_busy_ids", Json::object()).value == Json::array({id}); }));
  ASSERT_TRUE(type(id, input).ok);
  // An empty write behind the queued input has to succeed too, without waiting for the terminal to
  // drain.
  ASSERT_TRUE(type(id, "").ok);
  std::ofstream(go) << "";
  EXPECT_TRUE(printed(id, sha256_hex(input)));
}

TEST_F(Sessions, AWindowThatFallsBehindHoldsTheShellBackAndLosesNothing) {
  const std::uint32_t id = spawn();
  ASSERT_TRUE(type(id, "echo rea''dy\n").ok);
  // The marker has to arrive before the gate closes, or this wait would never see it.
  ASSERT_TRUE(printed(id, "ready"));
  windows_.close();
  flood(id);
  ASSERT_TRUE(eventually([&] { return pending(id) >= kPendingOutputLimit; }));
  std::this_thread::sleep_for(300ms);
  // Reading stops once the limit is reached, so the last read may start one byte below it and pass
  // it by less than one chunk. The pause before gives a reader that does not stop time to show
  // itself.
  EXPECT_LT(pending(id), kPendingOutputLimit + kReadChunkBytes);
  windows_.open();
  expect_whole_flood(id);
}

TEST_F(Sessions, APageThatParsesNothingHoldsOnlyItsOwnShellBackAndLosesNothing) {
  const std::uint32_t id = spawn(), other = spawn();
  ASSERT_TRUE(type(id, "echo rea''dy\n").ok);
  ASSERT_TRUE(printed(id, "ready"));
  windows_.hold(id);
  flood(id);
  // One window of credit goes out, then the channel fills and the reader stops.
  ASSERT_TRUE(eventually([&] { return pending(id) >= kPendingOutputLimit; }));
  std::this_thread::sleep_for(300ms);
  // The page has acknowledged nothing since the hold, so output stays near one credit; two batches
  // are allowed on top.
  EXPECT_LT(output_of(id).size(), kOutputCreditBytes + 2 * kBatchBytes);
  EXPECT_LT(pending(id), kPendingOutputLimit + kReadChunkBytes);

  // The other shell of the same window still answers, so the wait for credit belongs to one
  // session and not to a shared thread.
  ASSERT_TRUE(type(other, "echo sti''ll here\n").ok);
  EXPECT_TRUE(printed(other, "still here"));

  // Acknowledges all that was held at once; the rest of the flood then has to arrive without a
  // gap.
  windows_.release("main", id);
  expect_whole_flood(id);
}

TEST_F(Sessions, AcknowledgementsFromAnotherWindowGrantNothing) {
  const std::uint32_t id = spawn();
  windows_.hold(id);
  ASSERT_TRUE(type(id, "head -c 4000000 /dev/zero | tr '\\0' x; echo do''ne\n").ok);
  ASSERT_TRUE(eventually([&] { return output_of(id).size() >= kOutputCreditBytes; }));
  // Each call offers a full credit, so a single one accepted from the wrong window would push the
  // output past the bound below.
  for (int i = 0; i < 8; ++i) grant_output(*manager_, "w2", id, kOutputCreditBytes);
  std::this_thread::sleep_for(300ms);
  EXPECT_LT(output_of(id).size(), kOutputCreditBytes + 2 * kBatchBytes);
  windows_.release("main", id);
  // The owner's acknowledgement still works afterwards, so the refused ones left the credit
  // usable.
  EXPECT_TRUE(printed(id, "done"));
}

TEST_F(Sessions, AnEndedSessionLetsGoOfItsTerminalAndDescriptors) {
  // The runtime opens its timers' descriptors with its first timer (a session log's) and keeps them.
  { boost::asio::steady_timer first(runtime_.io()); }
  const std::size_t before = open_descriptors();
  const std::uint32_t ends = spawn(), killed = spawn();
  // Makes sure the two shells did open descriptors; otherwise the later return to the old count
  // would prove nothing.
  EXPECT_GT(open_descriptors(), before);
  ASSERT_TRUE(type(ends, "exit\n").ok);
  ASSERT_TRUE(eventually([&] { return exited(ends); }));
  ASSERT_TRUE(call("pty_kill", {{"id", killed}}).ok);
  // Polled because both releases finish on other threads: the killed shell's in its waiter, the
  // ended one's after its exit was reported.
  EXPECT_TRUE(eventually([&] { return open_descriptors() == before; })) << open_descriptors() << " vs " << before;
  // The ended session's entry stays until it is killed; typing into it goes nowhere.
  EXPECT_EQ(session_count(), 1u);
  // The entry's io and child are null by now: the bytes are dropped and the resize does nothing,
  // yet both reply success.
  EXPECT_TRUE(type(ends, "x").ok);
  EXPECT_TRUE(call("pty_resize", {{"id", ends}, {"rows", 10}, {"cols", 10}}).ok);
  EXPECT_TRUE(call("pty_busy_ids", Json::object()).value.empty());
}

TEST_F(Sessions, ASpawnForAWindowThatIsGoneEndsItsShellAtOnce) {
  // The label is not among the fixture's open windows. The refusal has to leave no table entry
  // behind either.
  const Reply reply = call("pty_spawn", {{"rows", 24}, {"cols", 80}}, "closed-window");
  EXPECT_FALSE(reply.ok);
  EXPECT_EQ(reply.value, "ウィンドウが閉じられています");
  EXPECT_EQ(session_count(), 0u);
}

TEST_F(Sessions, APageThatComesBackTakesItsOwnSessionOverWithItsRecentOutput) {
  const Json key = {{"termSessionId", "w0t0p0:K"}, {"page", "p1"}};
  const std::uint32_t id = spawn(key);
  ASSERT_TRUE(type(id, "echo bef''ore\n").ok);
  ASSERT_TRUE(printed(id, "before"));

  // Same window, key and page as before, but another size, which the running shell has to be
  // given.
  const Reply again = call("pty_spawn", {{"rows", 31}, {"cols", 97}, {"termSessionId", "w0t0p0:K"}, {"page", "p1"}});
  ASSERT_TRUE(again.ok) << again.value;
  EXPECT_EQ(again.value["id"], id);
  EXPECT_EQ(again.value["resumed"], true);
  const auto replay = codec::base64_decode(again.value["replay"].get<std::string>());
  // What was printed before the take-over comes back inside the reply, not as a new output event.
  EXPECT_NE(std::string(replay->begin(), replay->end()).find("before"), std::string::npos);
  const auto events = events_of(id);
  EXPECT_EQ(events.back().event, "pty://resumed");
  ASSERT_TRUE(type(id, "echo \"<$(stty size)>\"\n").ok);
  EXPECT_TRUE(printed(id, "<31 97>"));  // the size of the page that came back

  // Another page's pane of the same key, and a pane without a page, start shells of their own.
  const std::uint32_t other_page = spawn({{"termSessionId", "w0t0p0:K"}, {"page", "p2"}});
  const std::uint32_t no_page = spawn({{"termSessionId", "w0t0p0:K"}});
  EXPECT_NE(other_page, id);
  EXPECT_NE(no_page, id);

  kill_for_page(*manager_, "main", "p1");
  EXPECT_TRUE(eventually([&] { return exited(id); }));
  ASSERT_TRUE(type(other_page, "echo sti''ll here\n").ok);
  EXPECT_TRUE(printed(other_page, "still here"));
  // Only p1's session is gone; the one of p2 and the one without a page remain.
  EXPECT_EQ(session_count(), 2u);
}

TEST_F(Sessions, EachBatchGoesToThePageThatOwnsTheSessionOrToTheWholeWindowWithoutOne) {
  const Json key = {{"termSessionId", "w0t0p0:P"}, {"page", "p1"}};
  const std::uint32_t owned = spawn(key);
  const std::uint32_t other_page = spawn({{"page", "p2"}});
  const std::uint32_t no_page = spawn();
  for (const std::uint32_t id : {owned, other_page, no_page}) {
    ASSERT_TRUE(type(id, "echo bat''ch\n").ok);
    ASSERT_TRUE(printed(id, "batch"));
  }
  // A take-over is by the same page: the session's batches stay with it.
  ASSERT_TRUE(call("pty_spawn", {{"rows", 24}, {"cols", 80}, {"termSessionId", "w0t0p0:P"}, {"page", "p1"}}).ok);
  ASSERT_TRUE(type(owned, "echo ag''ain\n").ok);
  ASSERT_TRUE(printed(owned, "again"));

  // Sets of all the pages a session's batches went to, so one batch sent elsewhere, before or
  // after the take-over, would add a second name. "" stands for the whole window.
  EXPECT_EQ(windows_.pages_of_output(owned), std::set<std::string>{"p1"});
  EXPECT_EQ(windows_.pages_of_output(other_page), std::set<std::string>{"p2"});
  EXPECT_EQ(windows_.pages_of_output(no_page), std::set<std::string>{""});
}

}  // namespace
}  // namespace ormavel::pty
