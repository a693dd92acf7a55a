#pragma once
// The asynchronous runtime: one io_context with a worker per core for async commands and
// network work, and a separate pool for blocking work (file scans, process statistics, speech).
#include <boost/asio/io_context.hpp>
#include <boost/asio/thread_pool.hpp>

#include <functional>
#include <optional>
#include <thread>
#include <vector>

namespace ormavel::host {

class Runtime {
 public:
  explicit Runtime(unsigned workers = std::thread::hardware_concurrency());
  ~Runtime();
  Runtime(const Runtime&) = delete;
  Runtime& operator=(const Runtime&) = delete;

  [[nodiscard]] boost::asio::io_context& io() { return io_; }
  void spawn(std::function<void()> task);
  void spawn_blocking(std::function<void()> task);
  /// Stops accepting work and joins every thread.
  void stop();

 private:
  boost::asio::io_context io_;
  std::optional<boost::asio::executor_work_guard<boost::asio::io_context::executor_type>> guard_;
  boost::asio::thread_pool blocking_;
  std::vector<std::thread> workers_;
};

}  // namespace ormavel::host
