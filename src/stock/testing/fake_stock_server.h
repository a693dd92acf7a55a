#pragma once
// Runs tests/support/fake_stock_server.mjs as a child process and speaks its line protocol. The
// child ends when this object closes its standard input.
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <nlohmann/json.hpp>

#include <stdexcept>
#include <string>

#include "stock/stock_config.h"

extern char** environ;

namespace ormavel::stock::testing {

class FakeStockServer {
 public:
  FakeStockServer() {
    int to_child[2];
    int from_child[2];
    if (::pipe2(to_child, O_CLOEXEC) != 0 || ::pipe2(from_child, O_CLOEXEC) != 0) throw std::runtime_error("pipe");
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, to_child[0], 0);
    posix_spawn_file_actions_adddup2(&actions, from_child[1], 1);
    char* argv[] = {const_cast<char*>("node"), const_cast<char*>(ORMAVEL_FAKE_STOCK_SERVER), nullptr};
    const int spawned = posix_spawnp(&pid_, "node", &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(to_child[0]);
    ::close(from_child[1]);
    to_ = to_child[1];
    from_ = from_child[0];
    if (spawned != 0) throw std::runtime_error("cannot start node");
    const auto hello = nlohmann::json::parse(read_line());
    port_ = hello.at("port").get<int>();
    ca_ = hello.at("ca").get<std::string>();
  }
  ~FakeStockServer() {
    ::close(to_);
    ::close(from_);
    int status = 0;
    ::waitpid(pid_, &status, 0);
  }
  FakeStockServer(const FakeStockServer&) = delete;
  FakeStockServer& operator=(const FakeStockServer&) = delete;

  [[nodiscard]] int port() const { return port_; }

  /// The shipped addresses, sent here, with the run's CA and short limits.
  [[nodiscard]] StockConfig config() const {
    StockConfig config = shipped_stock_config();
    config.connect_to = {"::127.0.0.1:" + std::to_string(port_)};
    config.ca_file = ca_;
    config.search_limit = std::chrono::seconds(3);
    config.fetch_limit = std::chrono::seconds(3);
    return config;
  }

  /// Queues a reply (see the script's header for its fields).
  void script(const nlohmann::json& reply) { command({{"op", "script"}, {"reply", reply}}); }
  void clear() { command({{"op", "clear"}}); }
  /// Every request so far: host, hostHeader, path, query (raw), authorization.
  [[nodiscard]] nlohmann::json requests() { return command({{"op", "requests"}}).at("requests"); }

 private:
  nlohmann::json command(const nlohmann::json& line) {
    const std::string text = line.dump() + "\n";
    for (std::size_t sent = 0; sent < text.size();) {
      const ssize_t n = ::write(to_, text.data() + sent, text.size() - sent);
      if (n <= 0) throw std::runtime_error("fake server gone");
      sent += static_cast<std::size_t>(n);
    }
    return nlohmann::json::parse(read_line());
  }

  std::string read_line() {
    for (;;) {
      if (const auto end = buffered_.find('\n'); end != std::string::npos) {
        std::string line = buffered_.substr(0, end);
        buffered_.erase(0, end + 1);
        return line;
      }
      char chunk[65536];
      const ssize_t n = ::read(from_, chunk, sizeof chunk);
      if (n <= 0) throw std::runtime_error("fake server gone");
      buffered_.append(chunk, static_cast<std::size_t>(n));
    }
  }

  pid_t pid_ = -1;
  int to_ = -1;
  int from_ = -1;
  int port_ = 0;
  std::string ca_;
  std::string buffered_;
};

}  // namespace ormavel::stock::testing
