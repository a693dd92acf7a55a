/*
 * Keeps an oldest-first list of close callbacks under one mutex: admit() adds an entry and returns
 * a ticket with its id, and releasing that ticket removes the entry through leave().
 */
#include "host/connection_gate.h"

#include <algorithm>

namespace ormavel::host {

std::shared_ptr<ConnectionGate> ConnectionGate::create(std::size_t limit) {
  std::shared_ptr<ConnectionGate> gate(new ConnectionGate(limit));
  gate->self_ = gate;
  return gate;
}

ConnectionGate::Ticket ConnectionGate::admit(std::function<void()> close) {
  std::function<void()> close_oldest;
  std::uint64_t id = 0;
  {
    std::lock_guard lock(mutex_);
    // With a limit of 0 the list can be empty here, and front() needs an entry; one connection is
    // then still admitted.
    if (waiting_.size() >= limit_ && !waiting_.empty()) {
      close_oldest = std::move(waiting_.front().close);
      waiting_.pop_front();
    }
    id = ++next_id_;
    waiting_.push_back({id, std::move(close)});
  }
  // Runs after the lock has ended, because a close that releases its own ticket enters leave(),
  // which takes the same non-recursive mutex.
  if (close_oldest) close_oldest();
  return Ticket(self_.lock(), id);
}

std::size_t ConnectionGate::waiting() const {
  std::lock_guard lock(mutex_);
  return waiting_.size();
}

void ConnectionGate::leave(std::uint64_t id) {
  std::lock_guard lock(mutex_);
  const auto at = std::find_if(waiting_.begin(), waiting_.end(), [id](const Waiting& w) { return w.id == id; });
  // An entry that admit() already pushed out is not found, so its ticket's later release changes
  // nothing.
  if (at != waiting_.end()) waiting_.erase(at);
}

void ConnectionGate::Ticket::release() {
  if (auto gate = std::exchange(gate_, nullptr)) gate->leave(id_);
}

}  // namespace ormavel::host
