#include "host/connection_gate.h"

namespace ormavel::host {

std::shared_ptr<ConnectionGate> ConnectionGate::create(std::size_t limit) {
  std::shared_ptr<ConnectionGate> gate(new ConnectionGate(limit));
  gate->self_ = gate;
  return gate;
}

ConnectionGate::Ticket ConnectionGate::admit() {
  std::lock_guard lock(mutex_);
  if (count_ >= limit_) return {};
  ++count_;
  return Ticket(self_.lock());
}

std::size_t ConnectionGate::waiting() const {
  std::lock_guard lock(mutex_);
  return count_;
}

void ConnectionGate::leave() {
  std::lock_guard lock(mutex_);
  --count_;
}

void ConnectionGate::Ticket::release() {
  if (auto gate = std::exchange(gate_, nullptr)) gate->leave();
}

}  // namespace ormavel::host
