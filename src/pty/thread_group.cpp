/*
 * Runs each body on its own thread, listed with its stop call and a flag set once the body
 * returns; later starts reap the finished ones.
 */
#include "pty/thread_group.h"

namespace ormavel::pty {

void ThreadGroup::start(std::function<void()> body, std::function<void()> stop) {
  auto done = std::make_shared<std::atomic<bool>>(false);
  std::thread thread([body = std::move(body), done] {
    body();
    *done = true;
  });
  std::list<Member> finished;
  {
    std::lock_guard lock(mutex_);
    // Finished threads are joined here, so a long run does not collect them.
    for (auto it = members_.begin(); it != members_.end();) {
      const auto next = std::next(it);
      if (*it->done) finished.splice(finished.end(), members_, it);
      it = next;
    }
    members_.push_back({std::move(thread), std::move(stop), std::move(done)});
  }
  // These have set done, so the joins wait just for thread exit, with the lock free.
  for (auto& member : finished) member.thread.join();
}

void ThreadGroup::stop_and_join() {
  // A body may start another thread while it is being joined, so this repeats until the list is
  // found empty.
  for (;;) {
    std::list<Member> members;
    {
      std::lock_guard lock(mutex_);
      members.swap(members_);
    }
    if (members.empty()) return;
    for (auto& member : members) {
      if (member.stop) member.stop();
    }
    for (auto& member : members) member.thread.join();
  }
}

}  // namespace ormavel::pty
