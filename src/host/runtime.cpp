/*
 * Runs posted tasks on two sets of threads, so blocking work cannot hold up the io_context
 * workers; the work guard keeps those workers running while idle.
 */
#include "host/runtime.h"

#include <boost/asio/post.hpp>

namespace ormavel::host {

Runtime::Runtime(unsigned workers) : guard_(boost::asio::make_work_guard(io_)), blocking_(4) {
  // hardware_concurrency may return 0, which would leave io_ without a thread.
  if (workers == 0) workers = 1;
  for (unsigned i = 0; i < workers; ++i) workers_.emplace_back([this] { io_.run(); });
}

Runtime::~Runtime() { stop(); }

void Runtime::spawn(std::function<void()> task) { boost::asio::post(io_, std::move(task)); }

void Runtime::spawn_blocking(std::function<void()> task) { boost::asio::post(blocking_, std::move(task)); }

void Runtime::stop() {
  // The guard doubles as the running flag, so the destructor may follow an explicit stop.
  if (!guard_) return;
  guard_.reset();
  // Tasks still queued on io_ are abandoned, while blocking_.join() below waits for the blocking
  // ones to finish.
  io_.stop();
  for (auto& t : workers_) t.join();
  workers_.clear();
  blocking_.join();
}

}  // namespace ormavel::host
