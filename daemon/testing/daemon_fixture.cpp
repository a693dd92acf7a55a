/*
 * Runs the daemon program in a temporary folder of its own and talks to it over its Unix socket.
 * DaemonProcess forks and executes it with an environment built from scratch, tries connecting
 * until it answers, and on destruction asks for a shutdown before resorting to a kill. Client
 * writes encoded requests and buffers what it reads until a newline completes an event. Its waits
 * for particular events go through next, which also collects decoded output by key along the way.
 */
#include "daemon/testing/daemon_fixture.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <fstream>
#include <sstream>

#include "codec/base64.h"
#include "daemon-core/line_codec.h"
#include "pty-core/pty_process_env.h"

namespace ormaveld::testing {
namespace core = ormavel::daemon_core;
namespace fs = std::filesystem;

DaemonProcess::DaemonProcess(std::vector<std::string> extra_environment) {
  // mkdtemp replaces the X's in place, so the pattern has to be a writable string.
  std::string pattern = (fs::temp_directory_path() / "ormaveld-test-XXXXXX").string();
  folder_ = ::mkdtemp(pattern.data());
  socket_ = folder_ / "d.sock";
  environment_ = {"PATH=/usr/bin:/bin", "SHELL=/bin/sh", "HOME=" + folder_.string(), "ORMAVELD_SOCKET=" + socket_.string(),
                  "ENV="};
  for (const std::string& entry : extra_environment) {
    // Split at the first '=', so a value may hold more of them: "A=b=c" sets A to "b=c".
    const std::size_t equals = entry.find('=');
    ormavel::pty::set_variable(environment_, entry.substr(0, equals), entry.substr(equals + 1));
  }
  start();
}

void DaemonProcess::start() {
  pid_ = launch();
  // Each try makes a new Client, because connecting happens only in the constructor.
  eventually([&] { return Client(socket_).connected(); });
}

DaemonProcess::~DaemonProcess() {
  // Once wait_exit has collected the process, pid_ is -1 and nothing is left to stop.
  if (pid_ > 0) {
    Client(socket_).send(core::request::Shutdown{});
    if (!wait_exit()) {
      ::kill(pid_, SIGKILL);
      ::waitpid(pid_, nullptr, 0);
    }
  }
  std::error_code ignored;
  fs::remove_all(folder_, ignored);
}

// The environment pointers and the log path are made before the fork, so the child has only system
// calls to make. If execve fails, the child leaves with status 127 through _exit, which skips the
// exit handlers copied from the test program.
pid_t DaemonProcess::launch() const {
  std::vector<char*> envp;
  for (const auto& entry : environment_) envp.push_back(const_cast<char*>(entry.c_str()));
  envp.push_back(nullptr);
  const std::string log = (folder_ / "stderr.log").string();
  const pid_t pid = ::fork();
  if (pid == 0) {
    // Appending keeps the messages of all daemons started in this folder, including one from
    // run_second, in the same log.
    const int err = ::open(log.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
    const int null = ::open("/dev/null", O_RDWR);
    ::dup2(null, 0);
    ::dup2(null, 1);
    ::dup2(err, 2);
    char* argv[] = {const_cast<char*>(ORMAVELD_PROGRAM), nullptr};
    ::execve(ORMAVELD_PROGRAM, argv, envp.data());
    ::_exit(127);
  }
  return pid;
}

// Waits without a time limit, so it suits a daemon that is expected to leave by itself. The result
// is the raw wait status, to be read with WIFEXITED and its relatives.
int DaemonProcess::run_second() const {
  const pid_t second = launch();
  int status = 0;
  ::waitpid(second, &status, 0);
  return status;
}

std::optional<int> DaemonProcess::wait_exit() {
  int status = 0;
  if (!eventually([&] { return ::waitpid(pid_, &status, WNOHANG) == pid_; })) return std::nullopt;
  // The process is reaped and its number may be reused, so the destructor must not signal it any
  // more.
  pid_ = -1;
  return status;
}

std::string DaemonProcess::standard_error() const {
  std::ifstream in(folder_ / "stderr.log");
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// Tries to connect once. On failure socket_ stays unset and the local owner closes the descriptor.
// The address starts zeroed and its last byte is never written, so the path stays terminated.
Client::Client(const fs::path& socket) {
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::strncpy(address.sun_path, socket.c_str(), sizeof address.sun_path - 1);
  ormavel::pty::OwnedFd fd(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
  if (::connect(fd.get(), reinterpret_cast<sockaddr*>(&address), sizeof address) == 0) socket_ = std::move(fd);
}

// send may accept only part of the line, so the loop goes on from there. MSG_NOSIGNAL makes a
// vanished daemon an error return instead of a SIGPIPE that could end the test program.
void Client::send_line(std::string_view line) const {
  const std::string whole = std::string(line) + "\n";
  for (std::size_t sent = 0; sent < whole.size();) {
    const ssize_t n = ::send(socket_.get(), whole.data() + sent, whole.size() - sent, MSG_NOSIGNAL);
    if (n <= 0) return;
    sent += static_cast<std::size_t>(n);
  }
}

void Client::send(const core::Request& request) const {
  const auto line = core::encode_line(request);
  // The encoded line already ends in a newline and send_line adds one, so the last character is
  // cut off.
  send_line(std::string_view(line.value()).substr(0, line.value().size() - 1));
}

void Client::type(const std::string& key, std::string_view text) const {
  send(core::request::Write{key, ormavel::codec::base64_encode(
                                     {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()})});
}

// Buffered lines are served before the clock or the socket is looked at. One read may bring
// several events or a part of one: after "a\nb" this returns a and keeps b until its newline
// comes. Nothing is returned on a timeout, a closed connection or a line that does not decode.
std::optional<core::Event> Client::next(std::chrono::milliseconds within) {
  const auto deadline = std::chrono::steady_clock::now() + within;
  for (;;) {
    if (const auto end = pending_.find('\n'); end != std::string::npos) {
      const std::string line = pending_.substr(0, end);
      pending_.erase(0, end + 1);
      auto event = core::decode_line<core::Event>(line);
      if (!event.ok()) return std::nullopt;
      if (const auto* output_event = std::get_if<core::event::Output>(&event.value())) {
        const auto bytes = ormavel::codec::base64_decode(output_event->data_base64);
        if (bytes) output[output_event->key].append(bytes->begin(), bytes->end());
      }
      return std::move(event).value();
    }
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    pollfd readable{socket_.get(), POLLIN, 0};
    if (left.count() <= 0 || ::poll(&readable, 1, static_cast<int>(left.count())) <= 0) return std::nullopt;
    char buffer[65536];
    const ssize_t got = ::read(socket_.get(), buffer, sizeof buffer);
    if (got <= 0) return std::nullopt;
    pending_.append(buffer, static_cast<std::size_t>(got));
  }
}

// Events that do not match are used up, though next has already kept the output they carried.
std::optional<core::Event> Client::until(const std::function<bool(const core::Event&)>& wanted,
                                         std::chrono::milliseconds within) {
  const auto deadline = std::chrono::steady_clock::now() + within;
  while (std::chrono::steady_clock::now() < deadline) {
    auto event = next(std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now()));
    if (!event) return std::nullopt;
    if (wanted(*event)) return event;
  }
  return std::nullopt;
}

// Searches everything collected for the key, so a match may span several events. The replay inside
// "attached" is not part of that text.
bool Client::output_contains(const std::string& key, std::string_view text, std::chrono::milliseconds within) {
  if (output[key].find(text) != std::string::npos) return true;
  return until([&](const core::Event&) { return output[key].find(text) != std::string::npos; }, within).has_value();
}

// An error counts as the answer whichever request caused it. Silence becomes an error event too,
// so the caller gets an event in each case.
core::Event Client::attach(const std::string& key, std::optional<std::string> cwd,
                           std::vector<core::EnvPair> env) {
  send(core::request::Attach{key, std::move(cwd), 80, 24, std::move(env)});
  const auto answer = until([&](const core::Event& e) {
    const auto* attached = std::get_if<core::event::Attached>(&e);
    return (attached && attached->key == key) || std::holds_alternative<core::event::Error>(e);
  });
  return answer.value_or(core::Event(core::event::Error{"no answer"}));
}

std::vector<core::SessionInfo> Client::list() {
  send(core::request::List{});
  const auto answer = until([](const core::Event& e) { return std::holds_alternative<core::event::Sessions>(e); });
  return answer ? std::get<core::event::Sessions>(*answer).keys : std::vector<core::SessionInfo>{};
}

// Counts only what waits in the kernel's socket buffer, not what is already in pending_.
std::size_t Client::unread() const {
  int bytes = 0;
  return ::ioctl(socket_.get(), FIONREAD, &bytes) == 0 ? static_cast<std::size_t>(bytes) : 0;
}

// Reads and discards what arrives, because the end of the stream shows only after the data before
// it. Those bytes never reach pending_, so later calls to next miss them. Polling in steps of 50
// ms lets the deadline be checked.
bool Client::closed_by_peer(std::chrono::milliseconds within) {
  const auto deadline = std::chrono::steady_clock::now() + within;
  while (std::chrono::steady_clock::now() < deadline) {
    pollfd readable{socket_.get(), POLLIN, 0};
    if (::poll(&readable, 1, 50) < 0) return false;
    char buffer[4096];
    if (readable.revents && ::read(socket_.get(), buffer, sizeof buffer) == 0) return true;
  }
  return false;
}

}  // namespace ormaveld::testing
