/*
 * A non-blocking eventfd counter makes poll() return: wakes add up in it until one clear() resets
 * them to zero.
 */
#include "daemon/waker.h"

#include <sys/eventfd.h>
#include <unistd.h>

#include <cstdint>

namespace ormaveld {

Waker::Waker() : fd_(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {}

void Waker::wake() const {
  const std::uint64_t one = 1;
  [[maybe_unused]] const ssize_t ignored = ::write(fd_.get(), &one, sizeof one);
}

void Waker::clear() const {
  std::uint64_t count;
  // With no wake pending the read fails at once instead of blocking.
  [[maybe_unused]] const ssize_t ignored = ::read(fd_.get(), &count, sizeof count);
}

}  // namespace ormaveld
