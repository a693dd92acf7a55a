/*
 * Finds the address and the name under which this computer can be shown to a phone, and the
 * address its server binds to. lan_ip asks the system which local address it would use for an
 * outside route. computer_name tries an environment variable, then two system programs, each run
 * under a time limit. In builds with test hooks, environment settings can replace both addresses.
 */
#include "remote/lan_address.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <boost/asio/ip/udp.hpp>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <vector>

#include "codec/utf8.h"
#include "logs/utf8.h"

// POSIX leaves this declaration to the program; the child is given the same environment.
extern char** environ;

namespace ormavel::remote {
namespace {

// Counts for each program separately, so two that hang can hold computer_name for about four
// seconds.
constexpr auto kChildLimit = std::chrono::seconds(2);

// Without ORMAVEL_TEST_HOOKS this gives none whatever the environment holds, so callers use their
// normal values.
[[maybe_unused]] std::optional<std::string> test_setting(const char* name) {
#ifdef ORMAVEL_TEST_HOOKS
  if (const char* value = std::getenv(name)) return std::string(value);
#endif
  return std::nullopt;
}

/// Standard output of a program run without a shell, when it exits with status 0 within the
/// limit; its standard error is swallowed.
std::optional<std::string> output_of(std::vector<std::string> argv) {
  int out[2];
  // Close-on-exec keeps both pipe ends out of the child; the copy that adddup2 makes on standard
  // output stays open there.
  if (::pipe2(out, O_CLOEXEC) != 0) return std::nullopt;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  std::vector<char*> args;
  // The pointers lead into argv, taken by value so that its strings are writable and live through
  // the spawn.
  for (auto& a : argv) args.push_back(a.data());
  args.push_back(nullptr);
  pid_t pid = 0;
  // Searches PATH and returns the error number itself instead of setting errno.
  const int spawned = posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ);
  // The parent's write end is closed next; while it stayed open, read would not reach the end of
  // the output.
  posix_spawn_file_actions_destroy(&actions);
  ::close(out[1]);
  if (spawned != 0) {
    ::close(out[0]);
    return std::nullopt;
  }
  std::string text;
  const auto deadline = std::chrono::steady_clock::now() + kChildLimit;
  bool finished = false;
  while (!finished) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) break;
    pollfd p{out[0], POLLIN, 0};
    // On a timeout or an interruption the loop goes back to the deadline check, so the remaining
    // time is worked out anew.
    if (::poll(&p, 1, static_cast<int>(left.count())) <= 0) continue;
    char buffer[512];
    const ssize_t n = ::read(out[0], buffer, sizeof buffer);
    if (n > 0) text.append(buffer, static_cast<std::size_t>(n));
    // Ends at end of output or on a real read error; an interrupted read is tried again.
    finished = n == 0 || (n < 0 && errno != EINTR);
  }
  ::close(out[0]);
  // Still running past the limit: killed so that the wait below can end. The wait also collects
  // the child, which would otherwise remain as a zombie.
  if (!finished) ::kill(pid, SIGKILL);
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  if (!finished || !WIFEXITED(status) || WEXITSTATUS(status) != 0) return std::nullopt;
  return text;
}

std::string trimmed(std::string_view text) { return std::string(codec::trim_white_space(text)); }

}  // namespace

bool usable_lan_address(const std::string& address) {
  boost::system::error_code error;
  const auto ip = boost::asio::ip::make_address(address, error);
  return !error && !ip.is_unspecified() && !ip.is_loopback();
}

std::optional<std::string> lan_ip() {
  // Tests listen on loopback and say so; empty stands for a machine without a route.
  if (auto forced = test_setting("ORMAVEL_TEST_REMOTE_LAN_ADDRESS")) {
    if (forced->empty()) return std::nullopt;
    return forced;
  }
  namespace ip = boost::asio::ip;
  boost::asio::io_context io;
  ip::udp::socket socket(io);
  boost::system::error_code error;
  socket.open(ip::udp::v4(), error);
  // Port 0 lets the system choose a free one.
  if (!error) socket.bind({ip::address_v4::any(), 0}, error);
  // A documentation address and the discard port: connecting only picks the route.
  if (!error) socket.connect({ip::make_address_v4("192.0.2.1"), 9}, error);
  if (error) return std::nullopt;
  // Once connected, the socket's local address is the one the system chose for that route.
  // Connecting a UDP socket sends no packet.
  const auto local = socket.local_endpoint(error);
  if (error) return std::nullopt;
  const std::string address = local.address().to_string();
  if (!usable_lan_address(address)) return std::nullopt;
  return address;
}

std::string computer_name() {
  if (const char* named = std::getenv("ORMAVEL_MAC_NAME"); named && codec::is_valid_utf8(named)) {
    if (auto name = trimmed(named); !name.empty()) return name;
  }
  // Tried in order; a program that is missing, fails, runs too long or prints only white space
  // hands over to the next.
  for (auto argv : {std::vector<std::string>{"hostnamectl", "--pretty"}, std::vector<std::string>{"hostname"}}) {
    if (const auto out = output_of(std::move(argv))) {
      // Output that is not valid UTF-8 is converted rather than refused, unlike the environment
      // variable above.
      if (auto name = trimmed(logs::utf8::lossy(*out)); !name.empty()) return name;
    }
  }
  return "";
}

std::string bind_address() { return test_setting("ORMAVEL_TEST_REMOTE_BIND").value_or("0.0.0.0"); }

}  // namespace ormavel::remote
