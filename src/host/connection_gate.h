#pragma once
// Connections to the page's port that have not yet shown this run's token: only a few at a time,
// so a local program cannot use up the process's descriptors by opening connections and
// saying nothing. A connection leaves the count once it shows the token, or when it ends.
#include <cstddef>
#include <memory>
#include <mutex>
#include <utility>

namespace ormavel::host {

class ConnectionGate {
 public:
  class Ticket {
   public:
    Ticket() = default;
    Ticket(Ticket&& other) noexcept : gate_(std::exchange(other.gate_, nullptr)) {}
    Ticket& operator=(Ticket&& other) noexcept {
      if (this != &other) {
        release();
        gate_ = std::exchange(other.gate_, nullptr);
      }
      return *this;
    }
    ~Ticket() { release(); }
    /// The connection has shown the token: it no longer counts.
    void release();
    [[nodiscard]] explicit operator bool() const { return gate_ != nullptr; }

   private:
    friend class ConnectionGate;
    explicit Ticket(std::shared_ptr<ConnectionGate> gate) : gate_(std::move(gate)) {}
    std::shared_ptr<ConnectionGate> gate_;
  };

  /// Made shared: a ticket keeps its gate alive.
  [[nodiscard]] static std::shared_ptr<ConnectionGate> create(std::size_t limit);

  /// A place for a new connection; an empty ticket when the limit is reached (close it at once).
  [[nodiscard]] Ticket admit();
  [[nodiscard]] std::size_t waiting() const;

 private:
  explicit ConnectionGate(std::size_t limit) : limit_(limit) {}
  void leave();

  const std::size_t limit_;
  mutable std::mutex mutex_;
  std::size_t count_ = 0;
  std::weak_ptr<ConnectionGate> self_;
};

}  // namespace ormavel::host
