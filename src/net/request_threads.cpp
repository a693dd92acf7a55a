#include "net/request_threads.h"

namespace ormavel::net {

void RequestThreads::run(std::function<void()> work) {
  std::unique_lock lock(mutex_);
  if (stopping_) {
    lock.unlock();
    work();
    return;
  }
  join_finished();
  auto done = std::make_shared<std::atomic<bool>>(false);
  running_.push_back({std::thread([work = std::move(work), done] {
                        work();
                        *done = true;
                      }),
                      done});
}

void RequestThreads::join_finished() {
  for (auto it = running_.begin(); it != running_.end();) {
    if (!*it->done) {
      ++it;
      continue;
    }
    it->thread.join();
    it = running_.erase(it);
  }
}

void RequestThreads::shut_down() {
  std::list<Running> all;
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
    all.swap(running_);
  }
  for (auto& r : all) r.thread.join();
}

}  // namespace ormavel::net
