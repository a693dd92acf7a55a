#pragma once
// A real shell on a real pseudo-terminal for tests of our start-up files, and readers of what it
// reports.
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

namespace ormavel::shell::testing {

/// A plain environment with that home, then `more`.
inline std::vector<std::string> shell_environment(const std::filesystem::path& home, std::vector<std::string> more) {
  std::vector<std::string> env = {"HOME=" + home.string(), "TERM=xterm-256color", "PATH=/usr/bin:/bin", "LANG=C.UTF-8"};
  env.insert(env.end(), more.begin(), more.end());
  return env;
}

/// Started with exactly env, in cwd, 200 columns wide.
class ShellSession {
 public:
  ShellSession(const std::vector<std::string>& argv, std::vector<std::string> env, const std::filesystem::path& cwd) {
    struct winsize size {};
    size.ws_row = 24;
    size.ws_col = 200;
    pid_ = ::forkpty(&master_, nullptr, nullptr, &size);
    if (pid_ == 0) {
      std::vector<char*> args, envp;
      for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
      args.push_back(nullptr);
      for (auto& e : env) envp.push_back(e.data());
      envp.push_back(nullptr);
      if (::chdir(cwd.c_str()) != 0) ::_exit(126);
      ::execve(args[0], args.data(), envp.data());
      ::_exit(127);
    }
  }
  ~ShellSession() {
    if (pid_ > 0) {
      ::kill(pid_, SIGKILL);
      ::waitpid(pid_, nullptr, 0);
    }
    if (master_ >= 0) ::close(master_);
  }
  ShellSession(const ShellSession&) = delete;
  ShellSession& operator=(const ShellSession&) = delete;

  [[nodiscard]] bool started() const { return pid_ > 0 && master_ >= 0; }

  void type(const std::string& line) { ASSERT_EQ(::write(master_, line.data(), line.size()), ssize_t(line.size())); }

  /// Output up to and including the next prompt "READY> "; empty when none comes (the shell is stuck).
  std::string until_prompt() {
    static const std::string kPrompt = "READY> ";
    const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (std::chrono::steady_clock::now() < give_up) {
      if (auto at = pending_.find(kPrompt); at != std::string::npos) {
        std::string chunk = pending_.substr(0, at + kPrompt.size());
        pending_.erase(0, at + kPrompt.size());
        return chunk;
      }
      struct pollfd p {master_, POLLIN, 0};
      if (::poll(&p, 1, 200) <= 0) continue;
      char buffer[4096];
      const ssize_t n = ::read(master_, buffer, sizeof buffer);
      if (n <= 0) break;
      pending_.append(buffer, static_cast<std::size_t>(n));
    }
    ADD_FAILURE() << "no prompt; output so far: " << pending_;
    return {};
  }

 private:
  pid_t pid_ = -1;
  int master_ = -1;
  std::string pending_;
};

/// The payloads of the operating-system commands (ESC ] ... BEL) in order; a sequence ended any
/// other way would show up as missing.
inline std::vector<std::string> osc_payloads(const std::string& output) {
  std::vector<std::string> payloads;
  for (std::size_t at = output.find("\x1b]"); at != std::string::npos; at = output.find("\x1b]", at + 2)) {
    const auto end = output.find('\a', at);
    if (end == std::string::npos) break;
    payloads.push_back(output.substr(at + 2, end - at - 2));
  }
  return payloads;
}

inline std::string host_name() {
  char name[256] = {};
  ::gethostname(name, sizeof name - 1);
  return name;
}

/// The folder report for a path given already encoded; the host must need no encoding.
inline std::string folder_report(const std::string& path_encoded) {
  EXPECT_EQ(host_name().find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789.-"),
            std::string::npos)
      << "host name needs encoding; the tests compare it verbatim";
  return "7;file://" + host_name() + path_encoded;
}

}  // namespace ormavel::shell::testing
