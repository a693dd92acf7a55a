#pragma once
// Test helpers: a real ormaveld process on a private socket, and a client speaking its protocol.
#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "base/testing/eventually.h"
#include "daemon-core/messages.h"
#include "pty-core/pty_process.h"

namespace ormaveld::testing {

using namespace std::chrono_literals;
using ormavel::base::testing::eventually;
using ormavel::base::testing::kHungAfter;

/// ormaveld started on a socket in a fresh temporary folder, with a plain login shell.
class DaemonProcess {
 public:
  /// `extra_environment`: NAME=VALUE entries added to the daemon's environment, replacing the
  /// defaults of the same name.
  explicit DaemonProcess(std::vector<std::string> extra_environment = {});
  ~DaemonProcess();
  DaemonProcess(const DaemonProcess&) = delete;
  DaemonProcess& operator=(const DaemonProcess&) = delete;

  [[nodiscard]] const std::filesystem::path& socket() const { return socket_; }
  [[nodiscard]] const std::filesystem::path& folder() const { return folder_; }
  [[nodiscard]] pid_t pid() const { return pid_; }
  /// Launches the daemon and waits until it answers on the socket.
  void start();
  /// Starts another ormaveld on the same socket and returns its exit status.
  [[nodiscard]] int run_second() const;
  /// Waits for the daemon to end; its wait status, or nothing when it hangs.
  [[nodiscard]] std::optional<int> wait_exit();
  [[nodiscard]] std::string standard_error() const;

 private:
  pid_t launch() const;
  std::filesystem::path folder_;
  std::filesystem::path socket_;
  std::vector<std::string> environment_;
  pid_t pid_ = -1;
};

/// One connection to the daemon.
class Client {
 public:
  explicit Client(const std::filesystem::path& socket);
  [[nodiscard]] bool connected() const { return static_cast<bool>(socket_); }

  void send_line(std::string_view line) const;
  void send(const ormavel::daemon_core::Request& request) const;
  /// Writes bytes to a session as the application does.
  void type(const std::string& key, std::string_view text) const;

  /// The next event, or nothing when none comes within the time or the connection ends.
  std::optional<ormavel::daemon_core::Event> next(std::chrono::milliseconds within = kHungAfter);
  /// Reads events until one satisfies `wanted`; decoded output is collected per key meanwhile.
  std::optional<ormavel::daemon_core::Event> until(
      const std::function<bool(const ormavel::daemon_core::Event&)>& wanted, std::chrono::milliseconds within = kHungAfter);
  /// Reads until the key's collected output contains `text`; true when it did in time.
  bool output_contains(const std::string& key, std::string_view text, std::chrono::milliseconds within = kHungAfter);
  /// Attaches and waits for the answer ("attached" or "error").
  ormavel::daemon_core::Event attach(const std::string& key, std::optional<std::string> cwd = {},
                                     std::vector<ormavel::daemon_core::EnvPair> env = {{"PS1", "$ "}});
  std::vector<ormavel::daemon_core::SessionInfo> list();
  /// True when the daemon closed the connection (end of stream) within the time.
  bool closed_by_peer(std::chrono::milliseconds within = kHungAfter);
  /// Bytes the daemon has sent that this client has not read yet.
  [[nodiscard]] std::size_t unread() const;

  std::map<std::string, std::string> output;  ///< decoded output so far, per key

 private:
  ormavel::pty::OwnedFd socket_;
  std::string pending_;
};

}  // namespace ormaveld::testing
