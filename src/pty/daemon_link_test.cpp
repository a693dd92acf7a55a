// The daemon road against a real ormaveld over its real socket, started by the link itself as the
// application starts it, with real shells.
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <future>
#include <set>
#include <sstream>

#include <gtest/gtest.h>

#include "daemon-core/socket_path.h"
#include "host/runtime.h"
#include "pty/daemon_session.h"
#include "pty/output_credit.h"
#include "pty/output_pump.h"
#include "pty/process_queries.h"
#include "pty/pty_commands.h"
#include "pty/pty_spawn.h"
#include "pty/scoped_env_for_test.h"
#include "pty/session_driver_for_test.h"

namespace ormavel::pty {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using host::Json;
using testing::eventually;
using testing::Reply;

constexpr uid_t kOtherUser = 65534;

sockaddr_un address_of(const fs::path& path) {
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
  return address;
}

OwnedFd connected_to(const fs::path& path) {
  const sockaddr_un address = address_of(path);
  OwnedFd fd(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
  if (::connect(fd.get(), reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) return {};
  return fd;
}

/// The process that serves the socket, or nothing when nobody does.
std::optional<pid_t> serving_pid(const fs::path& socket) {
  const OwnedFd fd = connected_to(socket);
  ucred peer{};
  socklen_t size = sizeof peer;
  if (!fd || ::getsockopt(fd.get(), SOL_SOCKET, SO_PEERCRED, &peer, &size) != 0) return std::nullopt;
  return peer.pid;
}

/// The fields of /proc/PID/stat after the command name: state, parent, group, session...
std::vector<std::string> stat_fields(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
  std::string line;
  std::getline(in, line);
  std::vector<std::string> fields;
  std::istringstream rest(line.substr(line.rfind(')') + 1));
  for (std::string field; rest >> field;) fields.push_back(field);
  return fields;
}

/// Ended (a zombie counts: it is not ours to reap).
bool process_gone(pid_t pid) {
  const auto fields = stat_fields(pid);
  return fields.empty() || fields[0] == "Z";
}

std::span<const std::uint8_t> bytes_of(std::string_view text) {
  return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

/// The numbers of the lines "N" that follow the first line feed of text, up to the marker line.
std::vector<long> numbered_lines(const std::string& text, const std::string& marker) {
  std::vector<long> numbers;
  std::istringstream lines(text.substr(text.find('\n') + 1));
  for (std::string line; std::getline(lines, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line == marker) break;
    numbers.push_back(std::stol(line));
  }
  return numbers;
}

class DaemonRoad : public ::testing::Test {
 protected:
  DaemonRoad() {
    std::string pattern = (fs::temp_directory_path() / "daemon-road-XXXXXX").string();
    root_ = ::mkdtemp(pattern.data());
    home_ = root_ / "home";
    fs::create_directories(root_ / "run");
    fs::permissions(root_ / "run", fs::perms::owner_all);
    fs::create_directories(home_);
    env_.set("XDG_RUNTIME_DIR", (root_ / "run").string());
    env_.set("HOME", home_.string());
    env_.set("SHELL", "/bin/sh");
    env_.set("ENV", std::nullopt);
    env_.set("ORMAVELD_SOCKET", std::nullopt);
    state_.manage("DaemonLink", link_);
    state_.manage("PtyManager", manager_);
    register_pty_commands(dispatcher_, runtime_);
  }
  ~DaemonRoad() override {
    link_->shut_down();
    manager_->shut_down();
    stop_daemon();
    fs::remove_all(root_);
  }

  [[nodiscard]] static fs::path socket() { return daemon_core::socket_path(daemon_core::runtime_folder(), ::getuid()); }

  /// The daemon outlives every link by design: the test ends it.
  static void stop_daemon() {
    const auto pid = serving_pid(socket());
    if (!pid) return;
    const OwnedFd fd = connected_to(socket());
    const std::string_view shutdown = "{\"type\":\"shutdown\"}\n";
    if (!fd || ::send(fd.get(), shutdown.data(), shutdown.size(), MSG_NOSIGNAL) < 0 ||
        !eventually([&] { return process_gone(*pid); }, 5s)) {
      ::kill(*pid, SIGKILL);
    }
  }

  Reply spawn(const std::string& key, const std::string& window = "main", const std::string& page = "") {
    return driver_.call(
        "pty_spawn",
        {{"rows", 24}, {"cols", 80}, {"termSessionId", "w0t1p1:" + key}, {"persistent", true}, {"page", page}}, window);
  }
  std::uint32_t spawn_id(const std::string& key) {
    const Reply reply = spawn(key);
    EXPECT_TRUE(reply.ok && !reply.value["resumed"]) << reply.value;
    return reply.ok ? reply.value["id"].get<std::uint32_t>() : 0;
  }
  /// As pty_write does for a daemon-hosted id.
  bool type(std::uint32_t id, std::string_view text) { return !daemon::write(*link_, id, bytes_of(text)); }

  /// As the page does: gives back the credit of everything it was sent, until the session has printed text.
  bool read_until(std::uint32_t id, const std::string& text, const std::string& window = "main") {
    return eventually([&] {
      link_->grant_output(window, id, kOutputCreditBytes);
      return driver_.output_of(id).find(text) != std::string::npos;
    }, 60s);
  }
  std::size_t output_events(std::uint32_t id) {
    const auto events = driver_.events_of(id);
    return static_cast<std::size_t>(
        std::count_if(events.begin(), events.end(), [](const auto& e) { return e.event == "pty://output"; }));
  }

  std::uint32_t shell_of(std::uint32_t id) {
    for (const auto& [session, pid] : link_->pids()) {
      if (session == id) return pid;
    }
    return 0;
  }

  fs::path root_;
  fs::path home_;
  testing::ScopedEnv env_;
  host::testing::FakeWindowHost windows_;
  std::shared_ptr<DaemonLink> link_ = std::make_shared<DaemonLink>();
  std::shared_ptr<PtyManager> manager_ = std::make_shared<PtyManager>();
  core::ManagedState state_;
  host::Runtime runtime_{2};
  core::Dispatcher dispatcher_{state_, runtime_};
  testing::SessionDriver driver_{dispatcher_, windows_};
};

TEST_F(DaemonRoad, APersistentPaneIsHostedByTheDaemonItStartsAndDrivenByThePageCommands) {
  daemon::LINK.set(link_);  // where the session commands find daemon-hosted ids
  ::testing::internal::CaptureStderr();
  const Reply reply = spawn("KEY-A", "main", "tab-1");
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
  ASSERT_TRUE(reply.ok) << reply.value;
  EXPECT_EQ(reply.value,
            (Json{{"id", 1}, {"cwd", home_.string()}, {"resumed", false}, {"replay", ""}, {"note", ""}, {"shell", "sh"}}));
  const std::uint32_t id = 1;
  EXPECT_EQ(link_->key_of(id), "KEY-A");
  EXPECT_EQ(manager_->with_sessions([](SessionTable& sessions) { return sessions.size(); }), 0u);

  ASSERT_TRUE(driver_.type(id, "echo mark''er-$((6*7))\n").ok);
  EXPECT_TRUE(driver_.printed(id, "marker-42"));
  for (const auto& e : driver_.events_of(id)) EXPECT_EQ(e.target, "main");  // the window that spawned it
  EXPECT_EQ(windows_.pages_of_output(id), std::set<std::string>{"tab-1"});   // and its page alone

  ASSERT_TRUE(driver_.call("pty_resize", {{"id", id}, {"rows", 33}, {"cols", 101}}).ok);
  ASSERT_TRUE(driver_.type(id, "echo \"<$(stty size)>\"\n").ok);
  EXPECT_TRUE(driver_.printed(id, "<33 101>"));

  const auto busy = [&] { return driver_.call("pty_busy_ids", Json::object()).value; };
  ASSERT_TRUE(driver_.type(id, "sleep 30\n").ok);
  EXPECT_TRUE(eventually([&] { return busy() == Json::array({id}); })) << busy();
  ASSERT_TRUE(driver_.type(id, "\x03").ok);
  EXPECT_TRUE(eventually([&] { return busy() == Json::array(); })) << busy();

  const std::uint32_t ending = spawn_id("KEY-B");
  ASSERT_TRUE(driver_.type(ending, "exit\n").ok);
  ASSERT_TRUE(eventually([&] { return driver_.exited(ending); }));
  EXPECT_EQ(driver_.exits_of(ending), 1u);
  EXPECT_EQ(link_->key_of(ending), std::nullopt);

  const pid_t shell = static_cast<pid_t>(shell_of(id));
  ASSERT_NE(shell, 0);
  EXPECT_EQ(driver_.call("pty_kill", {{"id", id}}).value, nullptr);
  EXPECT_TRUE(eventually([&] { return process_gone(shell); }));
  EXPECT_EQ(driver_.type(id, "x").value, "セッションが存在しません");
}

TEST_F(DaemonRoad, TheProcessQueriesSeeTheDaemonHostedShellsAndTheirForegroundProgram) {
  daemon::LINK.set(link_);
  const std::uint32_t id = spawn_id("KEY-Q"), ended = spawn_id("KEY-E");
  const auto busy = [&] { return driver_.call("pty_busy_ids", Json::object()).value; };
  const auto command_of = [&] {
    const Json rows = driver_.call("pty_foreground_commands", Json::object()).value;
    return rows.size() == 1 && rows[0]["id"] == id ? rows[0]["command"] : Json(rows);
  };
  ASSERT_TRUE(type(ended, "exit\n"));
  ASSERT_TRUE(eventually([&] { return driver_.exited(ended); }));

  // The daemon holds the terminal, yet the rule is a direct session's: the foreground program
  // counts and is shown; a background job does not count.
  ASSERT_TRUE(type(id, "sleep 100 &\n"));
  ASSERT_TRUE(type(id, "sleep 101\n"));
  EXPECT_TRUE(eventually([&] { return command_of() == "sleep 101"; })) << command_of();
  EXPECT_EQ(busy(), Json::array({id}));

  const Json stats = driver_.call("pty_memory_stats", Json::object()).value;
  ASSERT_EQ(stats.size(), 1u) << stats;
  EXPECT_EQ(stats[0]["id"], id);
  EXPECT_EQ(stats[0]["processCount"], 3);
  EXPECT_GT(stats[0]["rssBytes"].get<std::uint64_t>(), 0u);

  ASSERT_TRUE(type(id, "\x03"));
  EXPECT_TRUE(eventually([&] { return busy() == Json::array() && command_of() == Json::array(); })) << busy();

  const auto pids = io::shell_pids(*manager_);
  ASSERT_EQ(pids.size(), 1u);
  EXPECT_EQ(pids.begin()->first, static_cast<pid_t>(shell_of(id)));
  EXPECT_EQ(pids.begin()->second, id);
}

TEST_F(DaemonRoad, TheNextRunOfTheApplicationResumesTheSessionWithItsOutput) {
  const std::uint32_t id = spawn_id("KEY-R");
  ASSERT_TRUE(type(id, "echo mark''er-$((6*7))\n"));
  ASSERT_TRUE(driver_.printed(id, "marker-42"));
  const auto daemon = serving_pid(socket());
  link_->shut_down();  // the application ends; the daemon keeps the session

  host::testing::FakeWindowHost later_windows;
  DaemonLink later_link;
  PtyManager later_manager;
  SpawnRequest request;
  request.term_session_id = "w0t2p5:KEY-R";
  request.persistent = true;
  auto resumed = spawn::pty_spawn(later_manager, later_link, later_windows, "main", request);
  ASSERT_TRUE(std::holds_alternative<SpawnResult>(resumed)) << std::get<std::string>(resumed);
  const auto& result = std::get<SpawnResult>(resumed);
  EXPECT_EQ(result.id, 1u);
  EXPECT_TRUE(result.resumed);
  const auto replay = codec::base64_decode(result.replay);
  ASSERT_TRUE(replay);
  EXPECT_NE(std::string(replay->begin(), replay->end()).find("marker-42"), std::string::npos);
  EXPECT_EQ(serving_pid(socket()), daemon);
  later_link.shut_down();
}

TEST_F(DaemonRoad, TheLateEndOfAnEarlierShellUnderTheSameKeyLeavesTheNewSessionAlone) {
  const std::uint32_t old_id = spawn_id("KEY-L");
  // Slow to end: the daemon's hang-up is ignored, so its kill comes only after a pause.
  ASSERT_TRUE(type(old_id, "trap '' HUP; echo tra''pped\n"));
  ASSERT_TRUE(driver_.printed(old_id, "trapped"));
  const pid_t old_shell = static_cast<pid_t>(shell_of(old_id));
  ASSERT_NE(old_shell, 0);

  // The pane restarts under the same key.
  ASSERT_EQ(daemon::close(*link_, old_id), std::nullopt);
  const std::uint32_t new_id = spawn_id("KEY-L");
  ASSERT_TRUE(eventually([&] { return process_gone(old_shell); }));
  // The old shell's "exited" went out before anything the new shell prints from now on.
  ASSERT_TRUE(type(new_id, "echo sti''ll here\n"));
  EXPECT_TRUE(driver_.printed(new_id, "still here"));
  EXPECT_FALSE(driver_.exited(new_id));
  EXPECT_EQ(link_->key_of(new_id), "KEY-L");
}

TEST_F(DaemonRoad, ASessionTheDaemonRefusesOpensHereWithANoteAndTheNextPaneUsesTheShellOfNow) {
  env_.set("SHELL", "/no/such/shell");
  ASSERT_EQ(link_->connect(windows_), std::nullopt);  // the daemon keeps this environment
  // Without a SHELL of the application's own the daemon falls back on its bad one; a direct
  // shell is /bin/zsh.
  env_.set("SHELL", std::nullopt);

  const auto refused = daemon::attach(*link_, 7, "KEY-X", "main", "", std::nullopt, 80, 24, {});
  ASSERT_TRUE(std::holds_alternative<Refused>(refused));
  EXPECT_EQ(std::get<Refused>(refused).message, "シェルを起こせません: No such file or directory");
  EXPECT_EQ(link_->key_of(7), std::nullopt);

  ::testing::internal::CaptureStderr();
  const Reply reply = spawn("KEY-X");
  EXPECT_EQ(::testing::internal::GetCapturedStderr(),
            "[ormaveld] シェルを起こせません: No such file or directory\n"
            "[ormavel] 常駐にできないので、この場で開きます: シェルを起こせません: No such file or directory\n");
  ASSERT_TRUE(reply.ok) << reply.value;
  EXPECT_EQ(reply.value["note"], "常駐にできないので、この場で開きます: シェルを起こせません: No such file or directory");
  const std::uint32_t direct = reply.value["id"];
  EXPECT_EQ(link_->key_of(direct), std::nullopt);
  EXPECT_EQ(manager_->with_sessions([](SessionTable& sessions) { return sessions.size(); }), 1u);
  ASSERT_TRUE(driver_.type(direct, "echo here''-$((6*7))\n").ok);
  EXPECT_TRUE(driver_.printed(direct, "here-42"));

  // The user fixes SHELL: the same daemon starts the next pane's shell from it.
  env_.set("SHELL", "/bin/sh");
  const Reply hosted = spawn("KEY-Y");
  ASSERT_TRUE(hosted.ok) << hosted.value;
  EXPECT_EQ(hosted.value["note"], "");
  EXPECT_EQ(link_->key_of(hosted.value["id"]), "KEY-Y");
}

TEST_F(DaemonRoad, WhenTheDaemonDiesItsPanesEndAndTheNextPersistentPaneStartsANewDaemon) {
  const std::uint32_t a = spawn_id("KEY-1"), b = spawn_id("KEY-2");
  const auto killed = serving_pid(socket());
  ASSERT_TRUE(killed);
  ::kill(*killed, SIGKILL);
  EXPECT_TRUE(eventually([&] { return driver_.exited(a) && driver_.exited(b); }));
  EXPECT_EQ(link_->key_of(a), std::nullopt);
  EXPECT_EQ(daemon::write(*link_, b, bytes_of("x")), "その端末は裏方にありません");

  ::testing::internal::CaptureStderr();
  const Reply next = spawn("KEY-3");
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
  ASSERT_TRUE(next.ok && !next.value["resumed"]) << next.value;
  const auto started = serving_pid(socket());
  ASSERT_TRUE(started);
  EXPECT_NE(*started, *killed);
  const std::uint32_t id = next.value["id"];
  ASSERT_TRUE(type(id, "echo ag''ain\n"));
  EXPECT_TRUE(driver_.printed(id, "again"));
}

TEST_F(DaemonRoad, TheDaemonRunsDetachedWithNothingOfTheApplication) {
  int inheritable[2];
  ASSERT_EQ(::pipe(inheritable), 0);  // no close-on-exec: a careless start would hand it on
  ASSERT_EQ(link_->connect(windows_), std::nullopt);
  const auto pid = serving_pid(socket());
  ASSERT_TRUE(pid);

  struct stat ours {};
  ASSERT_EQ(::fstat(inheritable[1], &ours), 0);
  const std::string our_pipe = "pipe:[" + std::to_string(ours.st_ino) + "]";
  const fs::path fds = "/proc/" + std::to_string(*pid) + "/fd";
  for (const char* standard : {"0", "1", "2"}) EXPECT_EQ(fs::read_symlink(fds / standard), "/dev/null");
  // The daemon opens and closes descriptors of its own meanwhile: one gone since the listing is skipped.
  for (const auto& fd : fs::directory_iterator(fds)) {
    std::error_code gone;
    const fs::path target = fs::read_symlink(fd.path(), gone);
    if (!gone) {
      EXPECT_NE(target, our_pipe);
    }
  }
  ::close(inheritable[0]);
  ::close(inheritable[1]);

  const auto fields = stat_fields(*pid);  // state, parent, group, session
  ASSERT_GE(fields.size(), 4u);
  EXPECT_NE(fields[1], std::to_string(::getpid()));
  EXPECT_NE(fields[3], std::to_string(::getsid(0)));
  // The child that started it has been reaped.
  EXPECT_LE(::waitpid(-1, nullptr, WNOHANG), 0);
}

TEST_F(DaemonRoad, ASocketOfAnotherUserIsNeverUsed) {
  struct Case {
    const char* what;
    bool file_of_other;
    bool served_by_other;
  };
  const Case cases[] = {{"socket file of another user", true, false},
                        {"served by a process of another user", false, true}};
  const fs::path path = socket();
  fs::create_directories(path.parent_path());
  fs::permissions(path.parent_path(), fs::perms::owner_all);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove(path);
    OwnedFd listener(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
    const sockaddr_un address = address_of(path);
    ASSERT_EQ(::bind(listener.get(), reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
    if (c.file_of_other) {
      ASSERT_EQ(::chown(path.c_str(), kOtherUser, kOtherUser), 0);
    }
    pid_t server = -1;
    if (c.served_by_other) {
      // The peer's credentials are those it listened with.
      server = ::fork();
      if (server == 0) {
        if (::setgid(kOtherUser) == 0 && ::setuid(kOtherUser) == 0 && ::listen(listener.get(), 16) == 0) ::pause();
        ::_exit(1);
      }
      ASSERT_TRUE(eventually([&] { return serving_pid(path).has_value(); }));
    } else {
      ASSERT_EQ(::listen(listener.get(), 16), 0);
    }

    DaemonLink link;
    EXPECT_EQ(link.connect(windows_), "裏方につながりません");
    if (server > 0) {
      ::kill(server, SIGKILL);
      ::waitpid(server, nullptr, 0);
    } else {
      // Whoever connected (the daemon that found the path taken) sent nothing.
      for (OwnedFd peer; (peer = OwnedFd(::accept(listener.get(), nullptr, nullptr)));) {
        char byte;
        EXPECT_EQ(::recv(peer.get(), &byte, 1, MSG_DONTWAIT), 0);
      }
    }
  }
  fs::remove(path);
}

TEST_F(DaemonRoad, OneSessionHeldByItsPageSlowsNoOtherAndItsFloodComesInBatches) {
  constexpr std::size_t kFlood = 8'000'000;
  const std::uint32_t held = spawn_id("KEY-HELD"), free = spawn_id("KEY-FREE");
  // '\132' is Z, so the command's echo holds none.
  ASSERT_TRUE(
      type(held, "head -c " + std::to_string(kFlood) + " /dev/zero | tr '\\0' '\\132'; echo; echo flo''od-done\n"));
  // Nobody gives back the held session's credit: it stops after about one window.
  ASSERT_TRUE(eventually([&] { return driver_.output_of(held).size() >= kOutputCreditBytes; }));
  ASSERT_TRUE(type(free, "echo fr''ee-$((6*7))\n"));
  EXPECT_TRUE(driver_.printed(free, "free-42"));
  EXPECT_LT(driver_.output_of(held).size(), kOutputCreditBytes + 2 * kBatchBytes);

  // Only the session's own window gives credit back.
  EXPECT_FALSE(link_->grant_output("w2", held, kOutputCreditBytes));
  EXPECT_FALSE(link_->grant_output("main", 999, kOutputCreditBytes));
  ASSERT_TRUE(read_until(held, "flood-done"));
  const std::string output = driver_.output_of(held);
  EXPECT_EQ(std::count(output.begin(), output.end(), 'Z'), static_cast<std::ptrdiff_t>(kFlood));
  // The daemon sends it in lines of at most 8 KiB; the page gets far fewer, larger batches.
  const std::size_t daemon_lines = kFlood / 8192;
  EXPECT_LT(output_events(held), daemon_lines / 2);
  for (const auto& e : driver_.events_of(held)) {
    if (e.event != "pty://output") continue;
    EXPECT_LE(codec::base64_decode(e.payload["data"].get<std::string>())->size(), kBatchBytes + 8192);
  }
}

TEST_F(DaemonRoad, AStoppedDaemonHoldsNoWriterAndEndsItsSessionsAfterTheLimit) {
  const std::uint32_t id = spawn_id("KEY-STOP");
  const auto daemon = serving_pid(socket());
  ASSERT_TRUE(daemon);
  ASSERT_EQ(::kill(*daemon, SIGSTOP), 0);
  // Five times what the socket holds: the rest waits in the connection's queue. No more than that,
  // so that even a starved test thread has typed it all long before the limit.
  const std::string line(64 * 1024, 'x');
  auto writes = std::async(std::launch::async, [&] {
    int failed = 0;
    for (int i = 0; i < 16; ++i) failed += type(id, line) ? 0 : 1;
    return failed;
  });
  // A writer that waited on the daemon would still be waiting when the daemon has been given up on.
  ASSERT_EQ(writes.wait_for(daemon::kStallLimit), std::future_status::ready);
  EXPECT_EQ(writes.get(), 0);
  EXPECT_TRUE(eventually([&] { return driver_.exited(id); }));
  EXPECT_EQ(driver_.exits_of(id), 1u);
  EXPECT_EQ(link_->key_of(id), std::nullopt);
  ::kill(*daemon, SIGCONT);
}

/// Four writes of 1 MB lines: more than the terminal, the daemon's input queue and the socket
/// hold for a shell that reads nothing, so the last waits in the application.
void fill_input_of(const std::function<bool(std::string_view)>& type) {
  std::string lines;
  for (int i = 0; i < 10'000; ++i) lines += std::string(99, 'x') + '\n';
  for (int i = 0; i < 4; ++i) ASSERT_TRUE(type(lines));
}

TEST_F(DaemonRoad, PastesThatAShellTakesOnlyAfterTheStallLimitKeepTheirConnectionAndArriveWhole) {
  const std::uint32_t id = spawn_id("KEY-SLOW");
  ASSERT_TRUE(type(id, "stty -echo; sleep 7; head -c 4000000 | wc -l; echo read''-all\n"));
  fill_input_of([&](std::string_view text) { return type(id, text); });
  ASSERT_TRUE(read_until(id, "read-all"));
  EXPECT_NE(driver_.output_of(id).find("40000"), std::string::npos) << driver_.output_of(id);
  EXPECT_FALSE(driver_.exited(id));
}

TEST_F(DaemonRoad, ClosingAPaneWhoseProgramReadsNothingEndsItsShellAllTheSame) {
  const std::uint32_t id = spawn_id("KEY-SHUT");
  ASSERT_TRUE(type(id, "stty -echo; sleep 60\n"));
  ASSERT_TRUE(eventually([&] { return shell_of(id) != 0; }));
  const auto shell = static_cast<pid_t>(shell_of(id));
  fill_input_of([&](std::string_view text) { return type(id, text); });
  // As pty_kill does for it. The close waits behind the input until the stall limit, then goes on
  // a connection of its own.
  ASSERT_EQ(daemon::close(*link_, id), std::nullopt);
  EXPECT_TRUE(eventually([&] { return process_gone(shell); }));
}

TEST_F(DaemonRoad, AttachingABusySessionAgainShowsEveryLineOnceBetweenReplayAndLiveOutput) {
  const std::uint32_t old_id = spawn_id("KEY-AGAIN");
  // More than the unread page, the link and the daemon hold for it: the shell waits mid-flood.
  ASSERT_TRUE(type(old_id, "seq 1 600000; echo flo''od-done\n"));
  ASSERT_TRUE(eventually([&] { return driver_.output_of(old_id).size() >= kOutputCreditBytes; }));

  // The page is loaded again and attaches under the same key.
  const Reply again = spawn("KEY-AGAIN", "w2");
  ASSERT_TRUE(again.ok && again.value["resumed"]) << again.value;
  const std::uint32_t new_id = again.value["id"];
  const auto replay = codec::base64_decode(again.value["replay"].get<std::string>());
  ASSERT_TRUE(replay);
  // The flood may have ended before the daemon took the session over; then its end is in the replay.
  const auto seen = [&] { return std::string(replay->begin(), replay->end()) + driver_.output_of(new_id); };
  ASSERT_TRUE(eventually([&] {
    link_->grant_output("w2", new_id, kOutputCreditBytes);
    return seen().find("flood-done") != std::string::npos;
  }, 60s));
  const auto numbers = numbered_lines(seen(), "flood-done");
  ASSERT_FALSE(numbers.empty());
  EXPECT_EQ(numbers.back(), 600000);
  for (std::size_t i = 1; i < numbers.size(); ++i) {
    if (numbers[i] != numbers[i - 1] + 1) {
      ADD_FAILURE() << "after " << numbers[i - 1] << " comes " << numbers[i];
      break;
    }
  }
  // The old id has quietly left: its shell lives on under the new one.
  EXPECT_EQ(driver_.exits_of(old_id), 0u);
  EXPECT_EQ(link_->key_of(old_id), std::nullopt);
  EXPECT_EQ(link_->id_of("KEY-AGAIN"), new_id);
}

TEST_F(DaemonRoad, TheSessionsOfAClosedWindowRunOnInTheDaemonUnheld) {
  const std::uint32_t id = spawn_id("KEY-GONE");
  const fs::path done = root_ / "flood-done";
  // Far more than the unread page, the link and the daemon hold (about 20 MB): the shell waits mid-flood.
  ASSERT_TRUE(type(id, "seq 1 3000000; touch " + done.string() + "\n"));
  ASSERT_TRUE(eventually([&] { return driver_.output_of(id).size() >= kOutputCreditBytes; }));
  EXPECT_FALSE(fs::exists(done));

  link_->drop_window("main");
  EXPECT_TRUE(eventually([&] { return fs::exists(done); }));
  EXPECT_EQ(link_->key_of(id), std::nullopt);
  EXPECT_EQ(driver_.exits_of(id), 0u);
  const Reply again = spawn("KEY-GONE");
  EXPECT_TRUE(again.ok && again.value["resumed"]) << again.value;
}

}  // namespace
}  // namespace ormavel::pty
