#pragma once
// Connections to the page's port that have not yet shown this run's token: only a few at a time,
// so a local program cannot use up the process's descriptors by opening connections and
// saying nothing. When all places are taken, the connection that has waited longest is closed
// for the new one, so idle connections can never keep out a page that holds the token.
// A connection leaves the count once it shows the token, or when it ends.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <list>
#include <memory>
#include <mutex>
#include <utility>

namespace ormavel::host {

class ConnectionGate {
 public:
  class Ticket {
   public:
    Ticket() = default;
    Ticket(Ticket&& other) noexcept
        : gate_(std::exchange(other.gate_, nullptr)), id_(other.id_) {}
    Ticket& operator=(Ticket&& other) noexcept {
      if (this != &other) {
        release();
        gate_ = std::exchange(other.gate_, nullptr);
        id_ = other.id_;
      }
      return *this;
    }
    ~Ticket() { release(); }
    /// The connection has shown the token: it no longer counts.
    void release();
    [[nodiscard]] explicit operator bool() const { return gate_ != nullptr; }

   private:
    friend class ConnectionGate;
    Ticket(std::shared_ptr<ConnectionGate> gate, std::uint64_t id) : gate_(std::move(gate)), id_(id) {}
    std::shared_ptr<ConnectionGate> gate_;
    std::uint64_t id_ = 0;
  };

  /// Made shared: a ticket keeps its gate alive.
  [[nodiscard]] static std::shared_ptr<ConnectionGate> create(std::size_t limit);

  /// A place for a new connection. When the limit is reached, the longest-waiting connection's
  /// close is called (from this call, outside the gate's lock) and its place goes to this one.
  [[nodiscard]] Ticket admit(std::function<void()> close);
  [[nodiscard]] std::size_t waiting() const;

 private:
  explicit ConnectionGate(std::size_t limit) : limit_(limit) {}
  void leave(std::uint64_t id);

  struct Waiting {
    std::uint64_t id;
    std::function<void()> close;
  };

  const std::size_t limit_;
  mutable std::mutex mutex_;
  std::list<Waiting> waiting_;  // oldest first
  std::uint64_t next_id_ = 0;
  std::weak_ptr<ConnectionGate> self_;
};

}  // namespace ormavel::host
