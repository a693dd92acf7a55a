// ormaveld as a real process on a real socket, with real shells.
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include <gtest/gtest.h>

#include "codec/base64.h"
#include "daemon-core/line_splitter.h"
#include "daemon/testing/daemon_fixture.h"
#include "daemon/replay_ring.h"

namespace ormaveld::testing {
namespace {

namespace core = ormavel::daemon_core;
namespace fs = std::filesystem;

// On a wrong kind this records a failure and returns an empty T, so the test goes on without a
// crash. The reference points into the event: copy the result when the event is a temporary.
template <class T>
const T& as(const core::Event& event) {
  static const T none{};
  const T* found = std::get_if<T>(&event);
  EXPECT_NE(found, nullptr) << "unexpected event kind " << event.index();
  return found ? *found : none;
}

bool is_exited(const core::Event& e, const std::string& key) {
  const auto* exited = std::get_if<core::event::Exited>(&e);
  return exited && exited->key == key;
}

// A process that is gone or reaped: no /proc entry, or not a zombie after half a second.
bool reaped(pid_t pid) {
  const auto began = std::chrono::steady_clock::now();
  return eventually([&] {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string text;
    if (!std::getline(stat, text)) return true;
    // In /proc the state follows the name in parentheses, as in "123 (sh) Z 1", so ") Z " marks a
    // zombie nobody has waited for.
    return text.find(") Z ") == std::string::npos && std::chrono::steady_clock::now() - began > 500ms;
  });
}

TEST(Daemon, AnswersHelloListAndBadLinesAndKeepsTheSocketPrivate) {
  DaemonProcess daemon;
  struct stat st {};
  ASSERT_EQ(::stat(daemon.socket().c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);

  Client client(daemon.socket());
  // The daemon speaks version 1, so this draws two answers in order: the error, then the hello
  // with its own version and pid.
  client.send_line(R"({"type":"hello","version":2})");
  EXPECT_EQ(as<core::event::Error>(client.next().value()).message, "取り決めの版が合いません（こちら 1）");
  EXPECT_EQ(as<core::event::Hello>(client.next().value()), (core::event::Hello{1, static_cast<std::uint32_t>(daemon.pid())}));

  // Blank lines are skipped without an answer, so the next event must belong to "not json".
  client.send_line("   ");
  client.send_line("");
  client.send_line("not json");
  EXPECT_EQ(as<core::event::Error>(client.next().value()).message.rfind("読み取りに失敗: ", 0), 0u);
  // Valid JSON with a missing field: the error has to name "env".
  client.send_line(R"({"type":"attach","key":"k","cwd":null,"cols":80,"rows":24})");
  EXPECT_NE(as<core::event::Error>(client.next().value()).message.find("env"), std::string::npos);
  // Spaces around the JSON, a trailing carriage return and an unknown field are all accepted.
  client.send_line(" {\"type\":\"list\",\"x\":1} \r");
  EXPECT_EQ(as<core::event::Sessions>(client.next().value()), core::event::Sessions{});
  EXPECT_EQ(client.next(300ms), std::nullopt);  // the blank lines got no answer
}

TEST(Daemon, RepeatsLittleOfABadLineAndDropsAConnectionPastTheLineLimit) {
  DaemonProcess daemon;
  Client client(daemon.socket());
  // The bad line is over 100,000 bytes long, yet the answer must stay below 1,000 and end in an
  // ellipsis, so errors do not send a client's data back to it.
  client.send_line(R"({"type":"write","key":"k","dataBase64":")" + std::string(100000, 'A'));  // no closing quote
  const std::string failure = as<core::event::Error>(client.next().value()).message;
  EXPECT_EQ(failure.rfind("読み取りに失敗: ", 0), 0u) << failure;
  EXPECT_TRUE(failure.ends_with("…")) << failure;
  EXPECT_LT(failure.size(), 1000u);
  client.send_line("\u65e5\u672c\u8a9e");  // the reader's description cuts a character in two
  EXPECT_EQ(as<core::event::Error>(client.next().value()).message.rfind("読み取りに失敗: ", 0), 0u);
  EXPECT_TRUE(client.list().empty());  // bad lines leave the connection open

  // One byte over the limit. Unlike a line that does not parse, this ends the connection after the
  // error.
  client.send_line(std::string(core::kMaxLineBytes + 1, ' '));
  EXPECT_EQ(as<core::event::Error>(client.next().value()).message,
            "読み取りに失敗: line longer than " + std::to_string(core::kMaxLineBytes) + " bytes");
  EXPECT_TRUE(client.closed_by_peer());
  EXPECT_TRUE(Client(daemon.socket()).list().empty());  // and the daemon serves on
}

TEST(Daemon, AttachesReplaysClosesAndRestartsUnderTheSameKey) {
  // The shell must not inherit the first two variables, while KEPT shows that others do pass
  // through.
  DaemonProcess daemon({"CLAUDECODE=1", "ITERM_PROFILE=p", "KEPT=yes"});
  Client first(daemon.socket());
  // TERM is given twice; the shell must see the later value, "second".
  const auto started = as<core::event::Attached>(
      first.attach("A", "/nonexistent", {{"TERM", "first"}, {"TERM", "second"}, {"PS1", "$ "}}));
  EXPECT_FALSE(started.resumed);
  EXPECT_EQ(started.replay_base64, "");
  EXPECT_EQ(started.cwd, daemon.folder().string());  // no such folder: HOME
  EXPECT_GT(started.pid, 0u);
  // The quotes in end''one keep the echoed command from matching "endone". The listing should show
  // 0, 1, 2 and the 3 that ls opens for the folder itself; a higher number would be a descriptor
  // leaked by the daemon.
  first.type("A", "echo \"[$CLAUDECODE|$ITERM_PROFILE|$KEPT|$TERM]\"; ls /proc/self/fd | tr '\\n' ,; echo end''one\n");
  ASSERT_TRUE(first.output_contains("A", "endone"));
  EXPECT_NE(first.output["A"].find("[||yes|second]"), std::string::npos) << first.output["A"];
  EXPECT_NE(first.output["A"].find("0,1,2,3,endone"), std::string::npos) << first.output["A"];

  Client second(daemon.socket());
  // The key is already running, so the folder asked for here is ignored and the shell keeps its
  // own.
  const auto resumed = as<core::event::Attached>(second.attach("A", "/tmp"));
  EXPECT_TRUE(resumed.resumed);
  EXPECT_EQ(resumed.cwd, daemon.folder().string());
  EXPECT_EQ(resumed.instance, started.instance);
  const auto replay = ormavel::codec::base64_decode(resumed.replay_base64).value();
  // The prompt after "endone" may still be on its way to the first client: it gets exactly the replay.
  const std::string replayed(replay.begin(), replay.end());
  // Compares once before waiting: until() looks at new events, and there may be none if the first
  // client already has it all.
  EXPECT_TRUE(first.output["A"] == replayed ||
              first.until([&](const core::Event&) { return first.output["A"] == replayed; }))
      << first.output["A"] << "\n---\n" << replayed;
  // Attaching moved the session to the second client, so this output must reach it and not the
  // first.
  second.type("A", "echo take''over\n");
  EXPECT_TRUE(second.output_contains("A", "takeover"));
  // The first no longer receives it: its answer to a list comes after any output queued for it.
  first.list();
  EXPECT_EQ(first.output["A"].find("takeover"), std::string::npos) << first.output["A"];

  const auto sessions = second.list();
  ASSERT_EQ(sessions.size(), 1u);
  EXPECT_EQ(sessions[0].key, "A");
  EXPECT_EQ(sessions[0].pid, started.pid);
  EXPECT_GT(sessions[0].started_at, 1700000000u);

  // Close ends the shell; the exit event carries the instance, which tells this run of the key
  // from a later one.
  second.send(core::request::Close{"A"});
  const auto exited = second.until([](const core::Event& e) { return is_exited(e, "A"); });
  ASSERT_TRUE(exited);
  EXPECT_EQ(as<core::event::Exited>(*exited).instance, started.instance);
  EXPECT_TRUE(reaped(static_cast<pid_t>(started.pid)));
  EXPECT_TRUE(second.list().empty());

  // After the exit the key is free again: the same name starts a new shell with a new instance.
  const auto restarted = as<core::event::Attached>(second.attach("A"));
  EXPECT_FALSE(restarted.resumed);
  EXPECT_NE(restarted.instance, started.instance);
  // Unknown keys and sizes are ignored; bad base64 writes nothing.
  second.send(core::request::Write{"nobody", "aGk="});
  second.send(core::request::Resize{"nobody", 1, 1});
  second.send(core::request::Close{"nobody"});
  // Thirteen characters cannot be valid base64, which comes in groups of four, so the shell must
  // receive nothing.
  second.send(core::request::Write{"A", "ZWNobyBiYWQK="});
  // Here the shell ends by itself, and the client must get the same exit event as after a close.
  second.type("A", "exit\n");
  ASSERT_TRUE(second.until([](const core::Event& e) { return is_exited(e, "A"); }));
  EXPECT_EQ(second.output["A"].find("bad"), std::string::npos);
  EXPECT_TRUE(reaped(static_cast<pid_t>(restarted.pid)));
  EXPECT_TRUE(second.list().empty());
}

TEST(Daemon, StartsTheShellThatTheAttachNamesNotTheOneItWasStartedWith) {
  // The daemon's own SHELL cannot be started, so a shell that does run must come from the attach
  // request.
  DaemonProcess daemon({"SHELL=/no/such/shell"});
  Client client(daemon.socket());
  struct Case {
    const char* key;
    std::vector<core::EnvPair> env;
    bool starts;
  };
  // The last case gives SHELL twice, first a bad path and then a good one, and starts because the
  // later one counts.
  for (const Case& c : {Case{"own", {{"PS1", "$ "}}, false},  // falls back to the daemon's SHELL
                        Case{"bad", {{"SHELL", "/no/such/either"}, {"PS1", "$ "}}, false},
                        Case{"good", {{"SHELL", "/no/such/either"}, {"SHELL", "/bin/sh"}, {"PS1", "$ "}}, true}}) {
    const auto answer = client.attach(c.key, std::nullopt, c.env);
    if (!c.starts) {
      EXPECT_EQ(as<core::event::Error>(answer).message.rfind("シェルを起こせません: ", 0), 0u) << c.key;
      continue;
    }
    EXPECT_FALSE(as<core::event::Attached>(answer).resumed);
    client.type(c.key, "echo \"[$SHELL]\" do''ne\n");
    EXPECT_TRUE(client.output_contains(c.key, "[/bin/sh] done")) << client.output[c.key];
  }
  // The two failed attaches must leave no session behind, so "good" stands alone.
  EXPECT_EQ(client.list().size(), 1u);
}

TEST(Daemon, AClientThatStopsReadingHoldsUpOnlyItsOwnSessions) {
  DaemonProcess daemon;
  Client stalled(daemon.socket());
  stalled.attach("flood");
  stalled.type("flood", "yes flood\n");  // and never read again
  // Waits until 64 KiB lie unread in the client's socket, a sign that the flood is running and
  // nobody takes it.
  ASSERT_TRUE(eventually([&] { return stalled.unread() >= 64u << 10; })) << stalled.unread();

  Client other(daemon.socket());
  other.attach("calm");
  for (int round = 0; round < 3; ++round) {
    const std::string mark = "round" + std::to_string(round);
    // For round 0 this types echo rou''nd0, so "round0" can match the command's output but not its
    // echo.
    other.type("calm", "echo " + mark.substr(0, 3) + "''" + mark.substr(3) + "\n");
    EXPECT_TRUE(other.output_contains("calm", mark)) << mark;
    // The stalled session is still listed, and the list is answered while it is stuck.
    EXPECT_EQ(other.list().size(), 2u);
  }
  // Taking the flooding session over lets it run on, now to the reader.
  const auto taken = as<core::event::Attached>(other.attach("flood"));
  EXPECT_TRUE(taken.resumed);
  // Drops what has arrived so far, so the 4 MiB below must be counted from fresh output.
  other.output["flood"].clear();
  EXPECT_TRUE(other.until([&](const core::Event&) { return other.output["flood"].size() > 4 << 20; }));
  // Ctrl-C, which the terminal turns into an interrupt for yes.
  other.type("flood", "\x03");
  other.send(core::request::Close{"flood"});
  EXPECT_TRUE(other.until([](const core::Event& e) { return is_exited(e, "flood"); }));
}

// The daemon's resident memory in KiB, from /proc.
long resident_kib(pid_t pid) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  for (std::string line; std::getline(status, line);) {
    // Skips the six characters of "VmRSS:"; stol then passes over the blanks and stops at the
    // unit. The result is -1 if there is no such line.
    if (line.starts_with("VmRSS:")) return std::stol(line.substr(6));
  }
  return -1;
}

// The process group in the foreground of the shell's terminal once its leader runs `command`.
std::optional<pid_t> foreground_job(pid_t shell, std::string_view command) {
  std::optional<pid_t> job;
  eventually([&] {
    std::ifstream stat("/proc/" + std::to_string(shell) + "/stat");
    std::string text;
    std::getline(stat, text);
    // Starts after the last parenthesis, because the process name before it may itself contain
    // spaces or parentheses.
    std::istringstream fields(text.substr(text.rfind(')') + 1));
    std::string state;
    long parent = 0, group = 0, session = 0, terminal = 0, foreground = 0;
    fields >> state >> parent >> group >> session >> terminal >> foreground;
    std::ifstream comm("/proc/" + std::to_string(foreground) + "/comm");
    std::string name;
    // A group's id is the pid of its leader, so its comm entry names the leader. At the prompt the
    // shell is its own foreground group and is passed over.
    if (foreground > 0 && foreground != shell && std::getline(comm, name) && name == command) {
      job = static_cast<pid_t>(foreground);
    }
    return job.has_value();
  });
  return job;
}

TEST(Daemon, InputForAShellThatDoesNotReadWaitsInTheClientAndAllOfItArrives) {
  DaemonProcess daemon;
  Client client(daemon.socket());
  const auto deaf = as<core::event::Attached>(client.attach("deaf"));
  constexpr std::size_t kFlood = 8u << 20;
  // Raw mode without echo stops the terminal from changing, echoing or line-buffering the flood.
  // The shell reads nothing while sleep runs; after that, head takes exactly 8 MiB and wc reports
  // the count.
  client.type("deaf", "stty raw -echo; sleep 1000; echo got$(head -c " + std::to_string(kFlood) + " | wc -c)\n");
  const auto sleeper = foreground_job(static_cast<pid_t>(deaf.pid), "sleep");
  ASSERT_TRUE(sleeper);

  const long resident_before = resident_kib(daemon.pid());
  std::atomic<std::size_t> sent{0};
  // Sends 128 chunks of 64 KiB. This thread alone uses the client until the join; the main thread
  // works through another one.
  std::thread flood([&] {
    const std::string chunk(64u << 10, 'x');
    for (; sent < kFlood; sent += chunk.size()) client.type("deaf", chunk);
  });
  // The daemon takes what its bound allows and then leaves the rest in this client's socket.
  long resident_peak = resident_before;
  // Ends when three samples in a row, 100 ms apart, show no progress, or when all is sent.
  // Requiring sent > 0 keeps a slow start from passing for a stall.
  for (std::size_t seen = 0, still = 0; still < 3 && sent < kFlood; std::this_thread::sleep_for(100ms)) {
    still = sent == seen && sent > 0 ? still + 1 : 0;
    seen = sent;
    resident_peak = std::max(resident_peak, resident_kib(daemon.pid()));
  }
  // Some of the flood must still be unsent, which shows that the daemon stopped reading from this
  // client.
  EXPECT_LT(sent, kFlood);
  // The figures are in KiB, so 48 << 10 allows a growth of 48 MiB.
  EXPECT_LT(resident_peak - resident_before, 48 << 10) << resident_before << " KiB before";

  // A second client must still get a shell, its output and a list while the first one is held
  // back.
  Client other(daemon.socket());
  other.attach("hearing");
  other.type("hearing", "echo he''ard\n");
  EXPECT_TRUE(other.output_contains("hearing", "heard"));
  EXPECT_EQ(other.list().size(), 2u);

  // Once the shell reads again, every byte reaches it.
  ::kill(*sleeper, SIGKILL);
  // Can finish only after sleep is killed, since the shell has to read before the rest of the
  // flood can leave.
  flood.join();
  EXPECT_TRUE(client.output_contains("deaf", "got" + std::to_string(kFlood))) << client.output["deaf"];
  // Closed by the other client, yet the exit event must go to the one attached to the session.
  other.send(core::request::Close{"deaf"});
  EXPECT_TRUE(client.until([](const core::Event& e) { return is_exited(e, "deaf"); }));
}

// Numbered lines "N<i>" from a shell loop: checks that a text holds a run with no gap and no repeat.
std::pair<long, long> consecutive_run(const std::string& text) {
  // Stays -1 when no whole line is found; a gap or repeat also returns {-1, -1}, so first >= 0
  // means an unbroken run.
  long first = -1;
  long last = -1;
  for (std::size_t at = text.find('N'); at != std::string::npos; at = text.find('N', at + 1)) {
    std::size_t end = at + 1;
    while (end < text.size() && std::isdigit(static_cast<unsigned char>(text[end]))) ++end;
    // Skips the echoed "N$i" and a number cut off at the end: "5\r\nN6\r\nN7\r\nN8" gives {6, 7},
    // as the leading 5 has no N and N8 has no line end.
    if (end == at + 1 || text.compare(end, 2, "\r\n") != 0) continue;
    const long number = std::stol(text.substr(at + 1, end - at - 1));
    if (first >= 0 && number != last + 1) return {-1, -1};
    if (first < 0) first = number;
    last = number;
  }
  return {first, last};
}

TEST(Daemon, AKilledClientLosesNothingOfAReplayOrOfTheOutputAfterIt) {
  DaemonProcess daemon;
  // The child reports through this pipe that it has read more than one replay's worth.
  int filled[2];
  ASSERT_EQ(::pipe(filled), 0);
  const pid_t doomed = ::fork();
  // The child never leaves this block; it reads on until killed, so the connection breaks in the
  // middle of the output.
  if (doomed == 0) {
    Client client(daemon.socket());
    client.attach("K");
    client.type("K", "i=0; while :; do echo N$i; i=$((i+1)); done\n");
    // Once more than the replay holds has come, the ring is full: say so and read on until killed.
    while (client.output["K"].size() <= kReplayCapacity) client.next(100ms);
    (void)!::write(filled[1], "", 1);
    for (;;) client.next(100ms);
  }
  ::close(filled[1]);
  pollfd told{filled[0], POLLIN, 0};
  // The time limit turns a stuck child into a failed test instead of a hang.
  const bool full = ::poll(&told, 1, static_cast<int>(kHungAfter.count())) == 1;
  ::close(filled[0]);
  ::kill(doomed, SIGKILL);
  ::waitpid(doomed, nullptr, 0);
  // Checked after the kill and the wait, so a failure here does not leave the child running.
  ASSERT_TRUE(full) << "the first client never got a replay's worth";

  Client client(daemon.socket());
  const auto resumed = as<core::event::Attached>(client.attach("K"));
  ASSERT_TRUE(resumed.resumed);
  const auto replay = ormavel::codec::base64_decode(resumed.replay_base64).value();
  // The ring was full, so the replay must be exactly its capacity.
  EXPECT_EQ(replay.size(), kReplayCapacity);
  ASSERT_TRUE(client.until([&](const core::Event&) { return client.output["K"].size() > 1 << 20; }));
  // The replay and the output after it join without a gap or a repeat.
  const auto [first, last] = consecutive_run(std::string(replay.begin(), replay.end()) + client.output["K"]);
  EXPECT_GE(first, 0);
  // A line such as N123456 takes nine bytes with its line end, so 1 MiB alone holds about 116,000
  // of them.
  EXPECT_GT(last - first, 100000);
  client.send(core::request::Close{"K"});
  EXPECT_TRUE(client.until([](const core::Event& e) { return is_exited(e, "K"); }));
}

TEST(Daemon, AReattachOnTheSameConnectionSplitsTheOutputExactlyAtAttached) {
  DaemonProcess daemon;
  Client client(daemon.socket());
  client.attach("K");
  client.type("K", "i=0; while :; do echo N$i; i=$((i+1)); done\n");
  // Reads beyond the capacity, so the ring has already dropped the first lines and the replay is
  // just the latest part.
  ASSERT_TRUE(client.until([&](const core::Event&) { return client.output["K"].size() > kReplayCapacity + 65536; }));

  // Output keeps coming while the same connection attaches again, as a reloaded page does.
  const auto again = as<core::event::Attached>(client.attach("K"));
  ASSERT_TRUE(again.resumed);
  // Copied before the clear, so the output on either side of the new attach can be compared with
  // the replay separately.
  const std::string before = client.output["K"];  // every output event ahead of "attached"
  client.output["K"].clear();
  ASSERT_TRUE(client.until([&](const core::Event&) { return client.output["K"].size() > 65536; }));
  const auto replay_bytes = ormavel::codec::base64_decode(again.replay_base64).value();
  const std::string replay(replay_bytes.begin(), replay_bytes.end());

  // Everything sent before "attached" ends exactly where the replay ends; what follows continues it.
  EXPECT_TRUE(before.ends_with(replay));
  const auto [first, last] = consecutive_run(before + client.output["K"]);
  // This client saw the shell from its start, so the joined run begins at N0; -1 would mean lost
  // or repeated output at the split.
  EXPECT_EQ(first, 0);
  EXPECT_GT(last, 0);
  // The replay followed by the new output must also join, as this is all that a reloaded page has
  // to show.
  EXPECT_GE(consecutive_run(replay + client.output["K"]).first, 0);
  client.send(core::request::Close{"K"});
  EXPECT_TRUE(client.until([](const core::Event& e) { return is_exited(e, "K"); }));
}

TEST(Daemon, RefusesAPeerOfAnotherUser) {
  DaemonProcess daemon;
  ::chmod(daemon.folder().c_str(), 0755);
  ::chmod(daemon.socket().c_str(), 0666);  // even a socket file open to all lets no stranger in
  // With the file modes opened up, the daemon's own check of the peer's user is what must turn the
  // child away.
  const pid_t stranger = ::fork();
  if (stranger == 0) {
    // The group is changed first, because after giving up root the process may no longer do so.
    // Status 2 means the switch failed, as it does when the test does not run as root.
    if (::setgid(65534) != 0 || ::setuid(65534) != 0) ::_exit(2);
    Client client(daemon.socket());
    // Connecting must work, since the refusal comes after the accept, as a close. Status 3 means
    // no connection, and 4 one that was not closed.
    if (!client.connected()) ::_exit(3);
    client.send(core::request::List{});
    ::_exit(client.closed_by_peer() ? 0 : 4);
  }
  int status = 0;
  ::waitpid(stranger, &status, 0);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_TRUE(Client(daemon.socket()).list().empty());  // and the owner is still served
}

TEST(Daemon, RunsOncePerSocketReplacesAStaleOneAndShutsDown) {
  DaemonProcess daemon;
  // A second daemon on the same path must find the first, report it and exit with 0 without
  // disturbing it.
  const int second = daemon.run_second();
  ASSERT_TRUE(WIFEXITED(second));
  EXPECT_EQ(WEXITSTATUS(second), 0);
  const std::string path = daemon.socket().string();
  EXPECT_NE(daemon.standard_error().find("[ormaveld] 待ち受けています: " + path + "\n"), std::string::npos);
  EXPECT_NE(daemon.standard_error().find("[ormaveld] すでに動いています: " + path + "\n"), std::string::npos);

  Client client(daemon.socket());
  const auto shell = as<core::event::Attached>(client.attach("S"));
  // The shutdown must exit with status 0, drop this client and end the shell started above.
  client.send(core::request::Shutdown{});
  const auto status = daemon.wait_exit();
  ASSERT_TRUE(status && WIFEXITED(*status));
  EXPECT_EQ(WEXITSTATUS(*status), 0);
  EXPECT_TRUE(client.closed_by_peer());
  // The socket file still exists, but nothing listens behind it, so connecting fails.
  EXPECT_FALSE(Client(daemon.socket()).connected());
  EXPECT_TRUE(reaped(static_cast<pid_t>(shell.pid))) << shell.pid;
  EXPECT_TRUE(fs::exists(daemon.socket()));  // left behind, replaced by the next start

  // Starts on the stale file, which must be replaced; the new process knows no sessions from the
  // old one.
  daemon.start();
  Client again(daemon.socket());
  EXPECT_TRUE(again.list().empty());
}

}  // namespace
}  // namespace ormaveld::testing
