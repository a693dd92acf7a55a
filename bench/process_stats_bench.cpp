// The process queries the page polls (pty_memory_stats, pty_foreground_commands) with 20 direct
// sessions, each running a program, among about 1,000 processes, beside `ps -e -o pid,ppid,rss,time`
// on the same process table in the same run. Run without arguments.
#include <signal.h>
#include <spawn.h>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <future>
#include <string>
#include <thread>
#include <vector>

#include "codec/base64.h"
#include "core/dispatcher.h"
#include "host/testing/fake_window_host.h"
#include "pty/daemon_link.h"
#include "pty/proc.h"
#include "pty/pty_commands.h"
#include "pty/pty_manager.h"

// POSIX leaves the declaration of environ to the program. Filler hands it to posix_spawn, so the
// sleepers get this process's environment.
extern char** environ;

namespace {

using namespace ormavel;
using Clock = std::chrono::steady_clock;
using host::Json;

constexpr int kSessions = 20;
constexpr std::size_t kProcesses = 1000;
constexpr int kRounds = 30;

/// Sleepers that fill the process table up to about kProcesses; ended when dropped.
class Filler {
 public:
  Filler() {
    const char* argv[] = {"sleep", "600", nullptr};
    posix_spawn_file_actions_t quiet;
    posix_spawn_file_actions_init(&quiet);
    // Without this the sleepers would hold the benchmark's own standard output open, and a program
    // reading it through a pipe would not see its end while one of them lived.
    posix_spawn_file_actions_addopen(&quiet, 1, "/dev/null", O_WRONLY, 0);
    // The processes already running are counted once and sleepers are added up to kProcesses: with
    // 400 running, 600 are started. A failed spawn ends the filling early, which leaves a smaller
    // table.
    for (std::size_t have = ormavel::proc::all_pids().size(); have < kProcesses; ++have) {
      pid_t pid = 0;
      if (posix_spawn(&pid, "/bin/sleep", &quiet, nullptr, const_cast<char**>(argv), environ) != 0) break;
      pids_.push_back(pid);
    }
    posix_spawn_file_actions_destroy(&quiet);
  }
  ~Filler() {
    // All signals go out before the first wait, so the sleepers end side by side. The waits then
    // reap them; until that happens their pids cannot be reused by other processes.
    for (const pid_t pid : pids_) ::kill(pid, SIGKILL);
    for (const pid_t pid : pids_) ::waitpid(pid, nullptr, 0);
  }

 private:
  std::vector<pid_t> pids_;
};

class Commands {
 public:
  Commands() {
    state_.manage("DaemonLink", std::make_shared<pty::DaemonLink>());
    state_.manage("PtyManager", manager_);
    pty::register_pty_commands(dispatcher_, runtime_);
  }
  ~Commands() { manager_->shut_down(); }

  // Turns a dispatched command into a blocking call: the responder fulfils the promise and the
  // future hands the value back. The success flag is dropped, so a failure comes back as an
  // ordinary value that the caller must recognise by its shape. A command that never answers
  // blocks here for good.
  Json call(std::string command, Json args) {
    auto settled = std::make_shared<std::promise<Json>>();
    host::Invoke invoke{std::move(command), std::move(args), "main",
                        host::Responder([settled](bool, Json value) { settled->set_value(std::move(value)); })};
    dispatcher_.dispatch(invoke, windows_);
    return settled->get_future().get();
  }

 private:
  host::testing::FakeWindowHost windows_;
  core::ManagedState state_;
  std::shared_ptr<pty::PtyManager> manager_ = std::make_shared<pty::PtyManager>();
  host::Runtime runtime_{2};
  // Built from state_ and runtime_, so it has to stay declared after them; members are destroyed
  // in reverse order, which makes it the first to go.
  core::Dispatcher dispatcher_{state_, runtime_};
};

struct Timing {
  double median_ms;
  double mean_ms;
};

Timing time_of(const std::function<void()>& run) {
  std::vector<double> ms;
  for (int round = 0; round < kRounds; ++round) {
    const auto start = Clock::now();
    run();
    ms.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
  }
  std::sort(ms.begin(), ms.end());
  double sum = 0;
  for (const double m : ms) sum += m;
  // With 30 rounds this takes index 15 of the sorted times, the upper of the two middle values. A
  // mean well above it points to a few slow rounds.
  return {ms[ms.size() / 2], sum / static_cast<double>(ms.size())};
}

void ps_once() {
  FILE* ps = ::popen("ps -e -o pid,ppid,rss,time", "r");
  if (!ps) return;
  char buffer[65536];
  // Reading to the end lets ps finish its whole listing; left unread, it could block on a full
  // pipe. The time includes starting the shell that popen uses.
  while (std::fread(buffer, 1, sizeof buffer, ps) > 0) {
  }
  ::pclose(ps);
}

void print(const char* name, const Timing& t) {
  std::printf("%-26s median %7.2f ms   mean %7.2f ms\n", name, t.median_ms, t.mean_ms);
}

}  // namespace

int main() {
  ::setenv("SHELL", "/bin/sh", 1);
  ::unsetenv("ENV");
  Commands commands;
  std::vector<std::uint32_t> ids;
  for (int i = 0; i < kSessions; ++i) {
    const Json reply = commands.call("pty_spawn", {{"rows", 24}, {"cols", 80}});
    // call() drops the success flag, so a reply that is not an object is how a failed spawn shows.
    if (!reply.is_object()) {
      std::fprintf(stderr, "pty_spawn failed: %s\n", reply.dump().c_str());
      return 1;
    }
    ids.push_back(reply["id"].get<std::uint32_t>());
  }
  const std::string sleep_100 = "sleep 100\n";
  for (const std::uint32_t id : ids) {
    commands.call("pty_write", {{"id", id},
                                {"data", codec::base64_encode({reinterpret_cast<const std::uint8_t*>(sleep_100.data()),
                                                               sleep_100.size()})}});
  }
  // Created after the sessions, so their processes count towards kProcesses. It is also destroyed
  // before commands, so the sleepers are gone when the manager shuts down.
  const Filler filler;
  const auto deadline = Clock::now() + std::chrono::seconds(10);
  // The shells need time to start their programs. After ten seconds the run goes on with whatever
  // is there, and the row counts printed below show whether all 20 sessions made it.
  while (commands.call("pty_foreground_commands", Json::object()).size() < kSessions && Clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  const std::size_t rows = commands.call("pty_memory_stats", Json::object()).size();
  const std::size_t foreground = commands.call("pty_foreground_commands", Json::object()).size();
  std::printf("%d sessions (%zu memory rows, %zu foreground rows) among %zu processes; %d rounds each\n", kSessions,
              rows, foreground, ormavel::proc::all_pids().size(), kRounds);

  // ps is timed before and after the two queries; a gap between its two results means the
  // machine's load changed during the run.
  const Timing ps = time_of(ps_once);
  const Timing stats = time_of([&] { commands.call("pty_memory_stats", Json::object()); });
  const Timing fg = time_of([&] { commands.call("pty_foreground_commands", Json::object()); });
  const Timing ps_again = time_of(ps_once);
  print("pty_memory_stats", stats);
  print("pty_foreground_commands", fg);
  print("ps -e -o pid,ppid,rss,time", ps);
  print("ps (again, after)", ps_again);
  return 0;
}
