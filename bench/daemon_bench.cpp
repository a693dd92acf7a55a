// ormaveld beside dtach and tmux, measured in one run: throughput to an attached client, many
// sessions at once with every byte checked, memory per session, and attach with a full replay.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "daemon-core/messages.h"
#include "daemon/testing/daemon_fixture.h"
#include "daemon/replay_ring.h"

namespace {

namespace fs = std::filesystem;
namespace core = ormavel::daemon_core;
using ormaveld::testing::Client;
using ormaveld::testing::DaemonProcess;
using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

// Runs the same shell script in sessions of three terminal hosts and compares what an attached
// client receives with the expected text held in memory. Sessions are started and attached first
// and released by typed input afterwards, so the clock covers the output and not the setup.
// Received bytes go through one Verifier per session: drain feeds it from file descriptors for
// dtach and tmux, while the ormaveld run feeds it from client events. summarize stops the clock,
// and main runs the stages one after another on a shared temporary folder that holds the data
// files and the dtach and tmux sockets.
constexpr std::size_t kDataBytes = 10'000'000;

// Printable lines, different in every run of bytes, so a lost or repeated piece shows.
std::string make_data(std::size_t size) {
  std::string data;
  data.reserve(size);
  // The fixed seed makes the bytes the same on every run of the bench, so results stay comparable.
  std::uint32_t state = 12345;
  while (data.size() < size) {
    state = state * 1103515245u + 12345u;
    // Bytes 0 to 78 of a line are printable, from '!' to 'z', and byte 79 is the newline. The
    // backslash lies in that range, so tmux has to escape it and pane_bytes has to undo that.
    data.push_back(data.size() % 80 == 79 ? '\n' : static_cast<char>('!' + (state >> 16) % 90));
  }
  // Makes the last line whole when size is no multiple of 80, so that "END" starts a line of its
  // own. The size must not be 0, as back() needs a byte to refer to.
  data.back() = '\n';
  return data;
}

// Checks one session's stream: after "START\n" it must be exactly `body` (the data, then "END\n").
class Verifier {
 public:
  // Keeps only the pointer: the body must outlive the verifier, and a hundred verifiers can share
  // one 10 MB string.
  explicit Verifier(const std::string* body) : body_(body) {}
  void feed(std::string_view bytes) {
    if (done_ || bad_) return;
    if (!started_) {
      // "START\n" may arrive split over two reads, so the bytes before it are gathered until the
      // whole marker can be found.
      head_.append(bytes);
      const auto at = head_.find("START\n");
      if (at == std::string::npos) return;
      started_ = true;
      // Skips the six bytes of the marker: for "ab START\nxy", at is 3 and the rest is "xy". The
      // copy is taken before head_ is cleared, and started_ is already set, so the call below goes
      // only one level deep.
      const std::string rest = head_.substr(at + 6);
      head_.clear();
      feed(rest);
      return;
    }
    // Limits the comparison to what the body still lacks. Bytes after "END\n", such as the next
    // shell prompt, are ignored and do not count as damage.
    const std::size_t take = std::min(bytes.size(), body_->size() - matched_);
    if (body_->compare(matched_, take, bytes.data(), take) != 0) bad_ = true;
    // A piece that differs is still counted here, so matched() can include wrong bytes; only
    // intact() vouches for the content.
    matched_ += take;
    done_ = matched_ == body_->size();
  }
  [[nodiscard]] bool finished() const { return done_ || bad_; }
  [[nodiscard]] bool intact() const { return done_ && !bad_; }
  [[nodiscard]] std::size_t matched() const { return matched_; }

 private:
  const std::string* body_;
  std::string head_;
  std::size_t matched_ = 0;
  bool started_ = false, done_ = false, bad_ = false;
};

// The outcome of one run over its sessions; print_streams needs both intact and server_ran before
// it shows a rate.
struct Figures {
  double seconds = 0;
  std::size_t intact = 0;
  std::size_t bytes = 0;
  bool server_ran = true;  ///< the hosting server was still running when the streams had finished
};

// Appending piece by piece; GCC 12 warns falsely on "literal" + std::string at -O2.
std::string joined(std::initializer_list<std::string_view> pieces) {
  std::string text;
  for (std::string_view piece : pieces) text.append(piece);
  return text;
}

std::string numbered(std::string_view prefix, int i) { return joined({prefix, std::to_string(i)}); }

// Reads the clock itself, so it has to be called as soon as the streams end; any work put before
// it would count as transfer time. server_ran keeps its default of true until the caller sets it.
Figures summarize(Clock::time_point start, const std::vector<Verifier>& verifiers) {
  Figures figures{std::chrono::duration<double>(Clock::now() - start).count(), 0, 0};
  for (const auto& v : verifiers) figures.intact += v.intact(), figures.bytes += v.matched();
  return figures;
}

std::string script_for(const fs::path& data, int copies) {
  // Turning onlcr off stops the terminal from sending "\r\n" for each "\n", which would make the
  // stream differ from the body at the first line end.
  std::string script = "stty -onlcr; echo START; cat";
  for (int i = 0; i < copies; ++i) script.append(" ").append(data.string());
  return script.append("; echo END");
}

/// Running, not ended and waiting to be reaped.
bool process_runs(pid_t pid) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string text((std::istreambuf_iterator<char>(stat)), {});
  // The program's name stands in parentheses and may itself hold spaces or ")", so the last ") "
  // is the one before the state letter. A process that is gone gives an empty text and counts as
  // not running.
  const auto state = text.rfind(") ");
  return state != std::string::npos && state + 2 < text.size() && text[state + 2] != 'Z';
}

long rss_kib(pid_t pid) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  for (std::string line; std::getline(status, line);) {
    // The line reads like "VmRSS:    5120 kB"; stol skips the blanks and stops at the unit, giving
    // 5120. A process that is gone, or has no such line, yields 0.
    if (line.rfind("VmRSS:", 0) == 0) return std::stol(line.substr(6));
  }
  return 0;
}

int run(const std::string& command) { return std::system(command.c_str()); }

// ---- ormaveld ----

Figures ormaveld_streams(const fs::path& data, int sessions, int copies, const std::string& body) {
  DaemonProcess daemon;
  Client client(daemon.socket());
  std::vector<Verifier> verifiers(static_cast<std::size_t>(sessions), Verifier(&body));
  // The keys are "s" and the index, which lets the event loop find the verifier from the key
  // alone.
  for (int i = 0; i < sessions; ++i) client.attach(numbered("s", i));
  // The typed line echoes as "echo S''TART", so only the command's own output matches "START\n".
  std::string line = script_for(data, copies);
  line.replace(line.find("echo START"), 10, "echo S''TART");
  const auto start = Clock::now();
  for (int i = 0; i < sessions; ++i) client.type(numbered("s", i), joined({line, "\n"}));
  std::size_t finished = 0;
  while (finished < verifiers.size()) {
    // The 30 seconds apply to each wait, not to the whole run. If they pass in silence, the
    // unfinished verifiers stay not intact and the row is printed as INVALID.
    const auto event = client.next(30s);
    if (!event) break;
    const auto* output = std::get_if<core::event::Output>(&*event);
    if (!output) continue;
    // Key "s42" gives index 42.
    auto& verifier = verifiers[std::stoul(output->key.substr(1))];
    std::string& bytes = client.output[output->key];
    const bool was_finished = verifier.finished();
    verifier.feed(bytes);
    // Emptied after each feed, as the verifier keeps its own position and would otherwise see the
    // same bytes twice.
    bytes.clear();
    // Counts a session only at the moment it finishes; later output of the same session, such as
    // its prompt, must not raise the count again.
    finished += !was_finished && verifier.finished();
  }
  Figures figures = summarize(start, verifiers);
  // Has to be asked while daemon is still in scope, before its destructor runs.
  figures.server_ran = process_runs(daemon.pid());
  return figures;
}

// ---- dtach: its own socket protocol, a 10-byte packet of type, length and payload ----

struct DtachPacket {
  // All fields are single bytes, so there is no padding and sizeof gives exactly the 10 bytes that
  // go over the socket.
  unsigned char type;
  unsigned char len;
  unsigned char buf[8];
};
// A push carries len typed bytes in buf; an attach has no payload, so its len is 0.
constexpr unsigned char kDtachPush = 0, kDtachAttach = 1;

ormavel::pty::OwnedFd connect_unix(const fs::path& path) {
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::snprintf(address.sun_path, sizeof address.sun_path, "%s", path.c_str());
  ormavel::pty::OwnedFd fd(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
  // dtach makes its socket in the background, so connecting is tried up to 200 times, 10 ms apart,
  // for about two seconds. After that an empty descriptor is returned.
  for (int tries = 0; tries < 200; ++tries) {
    if (::connect(fd.get(), reinterpret_cast<sockaddr*>(&address), sizeof address) == 0) return fd;
    std::this_thread::sleep_for(10ms);
  }
  return {};
}

void start_dtach(const fs::path& socket, const std::string& script) {
  // The "read x" holds the script back until a newline is pushed, so no output is lost before the
  // client is attached. The script stands in single quotes and must therefore contain none. -n
  // starts without attaching, while -E and -z turn off dtach's detach and suspend keys.
  run("dtach -n " + socket.string() + " -E -z sh -c 'read x; " + script + "'");
}

// Reads every stream until each has shown its whole body (or ended); `to_bytes` turns what
// stream i gave into the session's bytes.
Figures drain(const std::vector<int>& streams, const std::string& body, const std::function<void()>& trigger,
              const std::function<std::string(std::size_t, std::string_view)>& to_bytes) {
  std::vector<Verifier> verifiers(streams.size(), Verifier(&body));
  std::vector<pollfd> fds;
  for (int fd : streams) fds.push_back({fd, POLLIN, 0});
  // The clock starts before the trigger, so the time needed to release the sessions is part of the
  // result.
  const auto start = Clock::now();
  trigger();
  std::size_t finished = 0;
  std::vector<char> buffer(1 << 16);
  // poll returns 0 after 30 seconds without data on any stream, which ends the loop with the
  // remaining sessions unfinished.
  while (finished < verifiers.size() && ::poll(fds.data(), fds.size(), 30000) > 0) {
    for (std::size_t i = 0; i < fds.size(); ++i) {
      if (!fds[i].revents) continue;
      const ssize_t got = ::read(fds[i].fd, buffer.data(), buffer.size());
      const bool was_finished = verifiers[i].finished();
      if (got > 0) verifiers[i].feed(to_bytes(i, {buffer.data(), static_cast<std::size_t>(got)}));
      // poll skips negative descriptors, so an ended stream no longer wakes the loop.
      if (got <= 0) fds[i].fd = -1;
      // A stream counts once, either when its verifier finishes or when it ends early. An end of
      // file after a finished body adds nothing, because was_finished is then true.
      finished += !was_finished && (verifiers[i].finished() || got <= 0);
    }
  }
  return summarize(start, verifiers);
}

Figures dtach_streams(const fs::path& folder, const fs::path& data, int sessions, int copies, const std::string& body) {
  std::vector<ormavel::pty::OwnedFd> sockets;
  for (int i = 0; i < sessions; ++i) {
    const fs::path socket = folder / ("dtach-" + std::to_string(i));
    start_dtach(socket, script_for(data, copies));
    sockets.push_back(connect_unix(socket));
    const DtachPacket attach{kDtachAttach, 0, {}};
    [[maybe_unused]] auto sent = ::write(sockets.back().get(), &attach, sizeof attach);
  }
  // Gives the masters time to take the attach packets before the newline starts the output.
  std::this_thread::sleep_for(200ms);
  std::vector<int> streams;
  for (const auto& s : sockets) streams.push_back(s.get());
  auto figures = drain(
      streams, body,
      [&] {
        // One pushed newline completes the "read x" in the session's shell.
        const DtachPacket enter{kDtachPush, 1, {'\n'}};
        for (int s : streams) [[maybe_unused]] auto sent = ::write(s, &enter, sizeof enter);
      },
      [](std::size_t, std::string_view chunk) { return std::string(chunk); });
  // A dtach master ends with its program, so only the bytes tell whether it held out.
  run("pkill -f 'dtach -n " + folder.string() + "/' 2>/dev/null");
  return figures;
}

// ---- tmux: a control-mode client per session, whose %output lines carry the pane's bytes ----

std::string tmux(const fs::path& socket) { return "tmux -f /dev/null -S " + socket.string() + " "; }

// The pipes are named from the child's side: in is written to send tmux commands, out is read for
// its notifications. pending holds the part of a line that has not ended yet.
struct ControlClient {
  pid_t pid = -1;
  ormavel::pty::OwnedFd in, out;
  std::string pending;
};

ControlClient control_client(const fs::path& socket, const std::string& session) {
  int to_child[2], from_child[2];
  // Close-on-exec keeps these pipe ends out of programs started later, which would otherwise hold
  // them open. The copies dup2 makes on 0 and 1 do not carry the flag and so survive the exec.
  [[maybe_unused]] int a = ::pipe2(to_child, O_CLOEXEC), b = ::pipe2(from_child, O_CLOEXEC);
  ControlClient client;
  client.pid = ::fork();
  if (client.pid == 0) {
    ::dup2(to_child[0], 0);
    ::dup2(from_child[1], 1);
    ::execlp("tmux", "tmux", "-f", "/dev/null", "-S", socket.c_str(), "-C", "attach", "-t", session.c_str(), nullptr);
    ::_exit(127);
  }
  ::close(to_child[0]);
  ::close(from_child[1]);
  client.in.reset(to_child[1]);
  client.out.reset(from_child[0]);
  return client;
}

// Unescapes the %output lines of a control client's stream into pane bytes.
std::string pane_bytes(std::string& pending) {
  std::string bytes;
  std::size_t start = 0;
  for (std::size_t end; (end = pending.find('\n', start)) != std::string::npos; start = end + 1) {
    const std::string_view line(pending.data() + start, end - start);
    // Control mode mixes in other notifications, such as "%begin" and "%end", which carry no pane
    // bytes.
    if (line.rfind("%output ", 0) != 0) continue;
    // Eight is the length of "%output ", so the search finds the blank after the pane's id: from
    // "%output %3 abc" the text is "abc".
    const auto text = line.substr(line.find(' ', 8) + 1);
    for (std::size_t i = 0; i < text.size(); ++i) {
      if (text[i] == '\\' && i + 3 < text.size()) {
        // tmux writes control characters and the backslash as three octal digits: "\134" gives 1 *
        // 64 + 3 * 8 + 4 = 92, the backslash itself.
        bytes.push_back(static_cast<char>((text[i + 1] - '0') * 64 + (text[i + 2] - '0') * 8 + (text[i + 3] - '0')));
        i += 3;
      } else {
        bytes.push_back(text[i]);
      }
    }
  }
  // Drops only the whole lines; a line cut by the end of a read waits for the next chunk.
  pending.erase(0, start);
  return bytes;
}

Figures tmux_streams(const fs::path& folder, const fs::path& data, int sessions, int copies, const std::string& body) {
  // The session count in the name gives the runs with 1 and with 100 sessions separate servers.
  const fs::path socket = folder / numbered("tmux-", sessions);
  std::vector<ControlClient> clients;
  for (int i = 0; i < sessions; ++i) {
    run(tmux(socket) + "new-session -d -s t" + std::to_string(i) + " -x 80 -y 24 \"sh -c 'read x; " +
        script_for(data, copies) + "; sleep 100'\"");
    clients.push_back(control_client(socket, numbered("t", i)));
  }
  // Lets the control clients finish attaching, as output made before that would not reach them as
  // %output lines.
  std::this_thread::sleep_for(500ms);
  std::vector<int> streams;
  for (const auto& c : clients) streams.push_back(c.out.get());
  auto figures = drain(
      streams, body,
      [&] {
        for (int i = 0; i < sessions; ++i) {
          const std::string keys = joined({"send-keys -t ", numbered("t", i), " Enter\n"});
          [[maybe_unused]] auto sent = ::write(clients[static_cast<std::size_t>(i)].in.get(), keys.data(), keys.size());
        }
      },
      [&](std::size_t i, std::string_view chunk) {
        clients[i].pending.append(chunk);
        return pane_bytes(clients[i].pending);
      });
  // Every pane ends in a sleep, so the server has no reason to have gone.
  figures.server_ran = run(tmux(socket) + "has-session 2>/dev/null") == 0;
  // Must come before the waits below: the panes are still sleeping, so the control clients would
  // stay attached and waitpid would block.
  run(tmux(socket) + "kill-server 2>/dev/null");
  for (auto& c : clients) ::waitpid(c.pid, nullptr, 0);
  return figures;
}

/// A rate only for a run where every stream arrived whole and the server lived through it.
void print_streams(const char* tool, const Figures& f, int sessions) {
  // One damaged or unfinished session is enough to withhold the rate.
  const bool whole = f.intact == static_cast<std::size_t>(sessions);
  if (whole && f.server_ran) {
    std::printf("  %-9s %8.1f MB/s  %6.2f s  intact %zu/%d  bytes %zu\n", tool, f.bytes / 1e6 / f.seconds, f.seconds,
                f.intact, sessions, f.bytes);
    return;
  }
  std::printf("  %-9s INVALID: intact %zu/%d, bytes %zu, after %.2f s%s\n", tool, f.intact, sessions, f.bytes, f.seconds,
              f.server_ran ? "" : ", the server exited");
}

// ---- memory and attach ----

void memory_and_attach(const fs::path& folder, const fs::path& ring_filler) {
  constexpr int kSessions = 100;
  const std::string fill = "cat " + ring_filler.string();
  std::printf("memory per session, %d sessions (hosting processes only, shells excluded)\n", kSessions);
  {
    DaemonProcess daemon;
    Client client(daemon.socket());
    // The daemon's size without sessions, taken off both figures below so that they show only what
    // the sessions add.
    const long before = rss_kib(daemon.pid());
    for (int i = 0; i < kSessions; ++i) client.attach(numbered("m", i));
    std::this_thread::sleep_for(1s);
    const long idle = rss_kib(daemon.pid());
    for (int i = 0; i < kSessions; ++i) client.type(numbered("m", i), fill + "\n");
    std::this_thread::sleep_for(3s);
    while (client.next(500ms)) client.output.clear();
    const long full = rss_kib(daemon.pid());
    std::printf("  ormaveld  idle %6.1f KiB  full replay %6.1f KiB\n", double(idle - before) / kSessions,
                double(full - before) / kSessions);

    std::vector<double> waits;
    for (int i = 0; i < kSessions; ++i) {
      // A new client for each attach, connected before the clock starts, so the time covers the
      // request and its answer only.
      Client again(daemon.socket());
      const auto start = Clock::now();
      const auto answer = again.attach(numbered("m", i));
      waits.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
      const auto* attached = std::get_if<core::event::Attached>(&answer);
      // Base64 turns each started group of 3 bytes into 4 characters, so 4 bytes give (4 + 2) / 3
      // * 4 = 8. A shorter replay would make the attach look faster than a full one.
      if (!attached || attached->replay_base64.size() != (ormaveld::kReplayCapacity + 2) / 3 * 4) {
        std::printf("  (attach %d: replay not full)\n", i);
      }
    }
    std::sort(waits.begin(), waits.end());
    // With 100 waits the median shown is the element at index 50, the upper of the two middle
    // ones.
    std::printf("attach to attached with a full %zu-byte replay: median %.2f ms, max %.2f ms (dtach and tmux keep no replay to send)\n",
                ormaveld::kReplayCapacity, waits[waits.size() / 2], waits.back());
  }
  {
    long total_idle = 0, total_full = 0;
    std::vector<pid_t> masters;
    for (int i = 0; i < kSessions; ++i) {
      const fs::path socket = folder / ("m-dtach-" + std::to_string(i));
      run("dtach -n " + socket.string() + " -E -z sh -c 'read x; " + fill + "; sleep 100'");
    }
    std::this_thread::sleep_for(1s);
    for (const auto& entry : fs::directory_iterator("/proc")) {
      std::ifstream cmdline(entry.path() / "cmdline");
      std::string text((std::istreambuf_iterator<char>(cmdline)), {});
      // Arguments in cmdline are separated by zero bytes, and the socket path is one argument, so
      // it can be searched for whole. Requiring "dtach" at the front leaves out other processes
      // that mention the path, and entries that are no process give an empty text.
      if (text.rfind("dtach", 0) == 0 && text.find(folder.string() + "/m-dtach-") != std::string::npos) {
        masters.push_back(std::stoi(entry.path().filename().string()));
      }
    }
    // Each session has a master process of its own, so the whole resident size is counted, with no
    // baseline taken off as for the shared servers.
    for (pid_t pid : masters) total_idle += rss_kib(pid);
    std::vector<ormavel::pty::OwnedFd> sockets;
    for (int i = 0; i < kSessions; ++i) {
      sockets.push_back(connect_unix(folder / ("m-dtach-" + std::to_string(i))));
      const DtachPacket attach{kDtachAttach, 0, {}}, enter{kDtachPush, 1, {'\n'}};
      [[maybe_unused]] auto a = ::write(sockets.back().get(), &attach, sizeof attach);
      [[maybe_unused]] auto b = ::write(sockets.back().get(), &enter, sizeof enter);
    }
    std::this_thread::sleep_for(3s);
    for (pid_t pid : masters) total_full += rss_kib(pid);
    std::printf("  dtach     idle %6.1f KiB  after output %6.1f KiB  (%zu masters)\n", double(total_idle) / kSessions,
                double(total_full) / kSessions, masters.size());
    run("pkill -f 'dtach -n " + folder.string() + "/m-dtach-' 2>/dev/null");
  }
  {
    const fs::path socket = folder / "m-tmux";
    // The base session starts the server and keeps it up, so that its size can be measured before
    // the hundred sessions are added.
    run(tmux(socket) + "new-session -d -s base -x 80 -y 24 'sleep 1000'");
    std::string pid_text;
    if (FILE* p = ::popen((tmux(socket) + "display -p '#{pid}'").c_str(), "r")) {
      char line[64] = {};
      if (std::fgets(line, sizeof line, p)) pid_text = line;
      ::pclose(p);
    }
    // Without an answer the pid is 0, for which rss_kib finds no entry and returns 0.
    const pid_t server = pid_text.empty() ? 0 : std::stoi(pid_text);
    const long before = rss_kib(server);
    for (int i = 0; i < kSessions; ++i) {
      run(tmux(socket) + "new-session -d -s m" + std::to_string(i) + " -x 80 -y 24 \"sh -c 'read x; " + fill +
          "; sleep 1000'\"");
    }
    std::this_thread::sleep_for(1s);
    const long idle = rss_kib(server);
    for (int i = 0; i < kSessions; ++i) run(tmux(socket) + "send-keys -t m" + std::to_string(i) + " Enter");
    std::this_thread::sleep_for(3s);
    const long full = rss_kib(server);
    std::printf("  tmux      idle %6.1f KiB  after output %6.1f KiB  (history of its default 2,000 lines)\n",
                double(idle - before) / kSessions, double(full - before) / kSessions);
    run(tmux(socket) + "kill-server 2>/dev/null");
  }
}

}  // namespace

int main() {
  // A write to a dtach socket or tmux pipe whose other end has gone then fails with an error and
  // does not end the bench.
  std::signal(SIGPIPE, SIG_IGN);
  std::string pattern = (fs::temp_directory_path() / "ormavel-daemon-bench-XXXXXX").string();
  // mkdtemp replaces the X's in place, which is why pattern is a string that can be changed.
  const fs::path folder = ::mkdtemp(pattern.data());
  const std::string data = make_data(kDataBytes);
  const fs::path data_file = folder / "data";
  // The temporary stream is flushed and closed at the end of the statement, so the file is
  // complete before a session reads it.
  std::ofstream(data_file) << data;
  const fs::path ring_filler = folder / "ring";
  std::ofstream(ring_filler) << make_data(300'000);

  std::string hundred;
  for (int i = 0; i < 10; ++i) hundred += data;
  // Must match script_for with 10 copies: ten times the data, then "END\n", 100,000,004 bytes in
  // all.
  const std::string body_hundred = hundred + "END\n";
  std::printf("one session, 100 MB to an attached client, every byte checked\n");
  print_streams("ormaveld", ormaveld_streams(data_file, 1, 10, body_hundred), 1);
  print_streams("dtach", dtach_streams(folder, data_file, 1, 10, body_hundred), 1);
  print_streams("tmux", tmux_streams(folder, data_file, 1, 10, body_hundred), 1);
  hundred.clear();

  const std::string body_ten = data + "END\n";
  std::printf("100 sessions x 10 MB at once, every byte checked\n");
  print_streams("ormaveld", ormaveld_streams(data_file, 100, 1, body_ten), 100);
  print_streams("dtach", dtach_streams(folder, data_file, 100, 1, body_ten), 100);
  print_streams("tmux", tmux_streams(folder, data_file, 100, 1, body_ten), 100);

  memory_and_attach(folder, ring_filler);
  std::error_code ignored;
  // The overload with an error code does not throw, so a failed cleanup does not spoil a finished
  // run.
  fs::remove_all(folder, ignored);
  return 0;
}
