#pragma once
// Wakes a session thread out of poll(): new input, a new receiver, room in the receiver, or a close.
#include "pty-core/pty_process.h"

namespace ormaveld {

class Waker {
 public:
  /// Check `valid()`: creating the event descriptor can fail.
  Waker();
  [[nodiscard]] bool valid() const { return static_cast<bool>(fd_); }
  [[nodiscard]] int fd() const { return fd_.get(); }
  void wake() const;
  /// Clears pending wake-ups after poll() reported them.
  void clear() const;

 private:
  ormavel::pty::OwnedFd fd_;
};

}  // namespace ormaveld
